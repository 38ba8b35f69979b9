#pragma once
/// One change of input state, as an input source delivers it to the Input service. Events of a
/// frame are applied in the order given.

#include <glm/vec2.hpp>
#include <string>

#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace Engine {

enum class CursorLockMode { None, Locked, Confined };

const char* CursorLockModeName(CursorLockMode mode);

struct InputEvent {
    enum class Kind {
        KeyDown,        ///< `key` goes down (mouse buttons are keys Mouse0..Mouse6)
        KeyUp,          ///< `key` goes up
        MouseMoveTo,    ///< the pointer moves to `vector` (pixels, origin bottom-left)
        MouseMoveBy,    ///< the pointer moves by `vector` pixels
        Scroll,         ///< the wheel turns by `vector` (notches; y is the usual wheel)
        Touch,          ///< finger `finger` enters `phase`, at `vector` when `hasPosition`
        CursorLock,     ///< the cursor lock state becomes `lock`
        CursorVisible,  ///< the cursor becomes visible (`flag`) or hidden
        Focus,          ///< the application gains (`flag`) or loses the focus
        Pause,          ///< the application is paused (`flag`) or resumed
        Text,           ///< the characters of `text` (UTF-8) are typed
    };

    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    glm::vec2 vector{0.0f};
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    bool hasPosition = false;
    CursorLockMode lock = CursorLockMode::None;
    bool flag = false;
    std::string text{};

    static InputEvent KeyDown(KeyCode k) { return Of(Kind::KeyDown, k); }
    static InputEvent KeyUp(KeyCode k) { return Of(Kind::KeyUp, k); }
    static InputEvent MouseMoveTo(glm::vec2 p) { return Of(Kind::MouseMoveTo, KeyCode::None, p); }
    static InputEvent MouseMoveBy(glm::vec2 d) { return Of(Kind::MouseMoveBy, KeyCode::None, d); }
    static InputEvent Scroll(glm::vec2 d) { return Of(Kind::Scroll, KeyCode::None, d); }
    static InputEvent TouchAt(int finger, TouchPhase phase, glm::vec2 p) {
        InputEvent e = Of(Kind::Touch, KeyCode::None, p);
        e.finger = finger;
        e.phase = phase;
        e.hasPosition = true;
        return e;
    }
    /// A touch change that keeps the finger where it is (an end or cancel without a position).
    static InputEvent TouchHere(int finger, TouchPhase phase) {
        InputEvent e = TouchAt(finger, phase, {});
        e.hasPosition = false;
        return e;
    }
    static InputEvent Lock(CursorLockMode m) {
        InputEvent e = Of(Kind::CursorLock);
        e.lock = m;
        return e;
    }
    static InputEvent Visible(bool visible) {
        InputEvent e = Of(Kind::CursorVisible);
        e.flag = visible;
        return e;
    }
    static InputEvent Focused(bool focused) {
        InputEvent e = Of(Kind::Focus);
        e.flag = focused;
        return e;
    }
    static InputEvent Paused(bool paused) {
        InputEvent e = Of(Kind::Pause);
        e.flag = paused;
        return e;
    }
    /// Characters typed (UTF-8); keys alone type nothing.
    static InputEvent Typed(std::string characters) {
        InputEvent e = Of(Kind::Text);
        e.text = std::move(characters);
        return e;
    }

private:
    static InputEvent Of(Kind kind, KeyCode key = KeyCode::None, glm::vec2 vector = {}) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        e.vector = vector;
        return e;
    }
};

}  // namespace Engine
