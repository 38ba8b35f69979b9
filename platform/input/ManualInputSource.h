#pragma once
/// An input source driven by code (tests, tools): each call queues an event that the Input
/// service applies at the start of the next frame, in call order.
///   auto* in = Input::Of(world).SetSource(std::make_unique<ManualInputSource>());
///   in->Press(KeyCode::E); world.Step(dt);   // GetKeyDown(E) this frame

#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/input/IInputSource.h"

namespace Engine {

class ManualInputSource : public IInputSource {
public:
    void Press(KeyCode key) { Push(InputEvent::KeyDown(key)); }
    void Release(KeyCode key) { Push(InputEvent::KeyUp(key)); }
    /// Mouse button 0..6.
    void PressMouse(int button) { Press(MouseButtonKey(button)); }
    void ReleaseMouse(int button) { Release(MouseButtonKey(button)); }
    /// Pixels, origin bottom-left.
    void MoveMouse(glm::vec2 position) { Push(InputEvent::MouseMoveTo(position)); }
    void MoveMouseBy(glm::vec2 delta) { Push(InputEvent::MouseMoveBy(delta)); }
    void Scroll(glm::vec2 notches) { Push(InputEvent::Scroll(notches)); }
    void TouchBegin(int finger, glm::vec2 position) {
        Push(InputEvent::TouchAt(finger, TouchPhase::Began, position));
    }
    void TouchMove(int finger, glm::vec2 position) {
        Push(InputEvent::TouchAt(finger, TouchPhase::Moved, position));
    }
    void TouchEnd(int finger) { Push(InputEvent::TouchHere(finger, TouchPhase::Ended)); }
    void TouchCancel(int finger) { Push(InputEvent::TouchHere(finger, TouchPhase::Canceled)); }
    /// Types UTF-8 characters ("\b" a backspace, "\n" Return).
    void Type(std::string characters) { Push(InputEvent::Typed(std::move(characters))); }
    void SetCursorLock(CursorLockMode mode) { Push(InputEvent::Lock(mode)); }
    void Push(const InputEvent& e) { queued_.push_back(e); }

    void Poll(const Time&, std::vector<InputEvent>& out) override {
        out.insert(out.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }

private:
    std::vector<InputEvent> queued_;
};

}  // namespace Engine
