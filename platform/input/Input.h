#pragma once
/// The input state of one World: keys and mouse buttons (held, down this frame, up this frame),
/// the pointer, the wheel, named axes, touches and the cursor lock. `Input::Of(world)` creates it
/// on first use and registers it as a world system: at the start of every frame it polls its
/// source (an IInputSource) and applies the events, so every Update of a frame sees one state.
/// "Down" and "up" states last exactly the frame they happened in.
/// Every applied event is also written to the World's trace ("input.key_down" ...).

#include <bitset>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/input/IInputSource.h"
#include "platform/input/InputAxis.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class World;

class Input : public IWorldSystem {
public:
    /// The World's input, created and registered on first use.
    static Input& Of(World& world);
    /// The input of World::Current(), or null without a World.
    static Input* Current();

    explicit Input(World& world);

    /// Replaces the source (null: no input). The Input owns it.
    void SetSource(std::unique_ptr<IInputSource> source);
    template <class T>
    T* SetSource(std::unique_ptr<T> source) {
        T* raw = source.get();
        SetSource(std::unique_ptr<IInputSource>(std::move(source)));
        return raw;
    }
    IInputSource* Source() const { return source_.get(); }

    // Keys and mouse buttons (mouse button b is key Mouse0 + b).
    bool GetKey(KeyCode key) const { return Test(held_, key); }
    bool GetKeyDown(KeyCode key) const { return Test(down_, key); }
    bool GetKeyUp(KeyCode key) const { return Test(up_, key); }
    /// Button 0 left, 1 right, 2 middle, up to 6.
    bool GetMouseButton(int button) const { return GetKey(MouseButtonKey(button)); }
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseButtonKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseButtonKey(button)); }
    /// Any key or button held / gone down this frame.
    bool AnyKey() const { return held_.any(); }
    bool AnyKeyDown() const { return down_.any(); }

    /// Pointer position in pixels, origin bottom-left.
    glm::vec2 mousePosition() const { return mousePosition_; }
    /// Pointer movement of this frame, in pixels.
    glm::vec2 mouseDelta() const { return mouseDelta_; }
    /// Wheel turn of this frame, in notches (y is the usual wheel).
    glm::vec2 mouseScrollDelta() const { return scrollDelta_; }
    /// The characters typed this frame (UTF-8, in order; empty when none). Keys alone type
    /// nothing: an input source sends text. A backspace is "\b", Return "\n".
    const std::string& inputString() const { return inputString_; }
    /// The mouse has been used (moved, scrolled or a button pressed) in this World: until then
    /// pointer processing leaves it out, so a touch-only run has no mouse hovering at (0, 0).
    bool mousePresent() const { return mouseUsed_; }

    // Named axes. Defaults: "Horizontal" (left/right arrows, a/d), "Vertical" (down/up arrows,
    // s/w), both gravity 3, sensitivity 3, dead 0.001, snap; "Mouse X", "Mouse Y" (pointer pixels
    // × 0.1), "Mouse ScrollWheel" (notches × 0.1); "Jump" (space); "Fire1" (left control, mouse
    // 0), "Fire2" (left alt, mouse 1), "Fire3" (left shift, mouse 2), the last four gravity and
    // sensitivity 1000.
    /// Smoothed value; 0 with a warning (once per name) for an unknown axis.
    float GetAxis(std::string_view name);
    /// Unsmoothed value (-1, 0 or 1 for key axes); 0 with a warning for an unknown axis.
    float GetAxisRaw(std::string_view name);
    /// Adds or replaces the axis of that name.
    void SetAxis(InputAxisSettings settings);
    bool HasAxis(std::string_view name) const;
    /// True while the axis's positive or negative key is held (its "button").
    bool GetButton(std::string_view name);
    bool GetButtonDown(std::string_view name);
    bool GetButtonUp(std::string_view name);

    /// The most fingers down at once; a finger touching down past it is ignored (warned once).
    static constexpr size_t kMaxTouches = 32;
    // Touches, ordered by when each finger touched down.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// The touch at `index` (0..touchCount-1); a default Touch with a warning outside.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches_; }

    // Cursor.
    CursorLockMode cursorLockState() const { return lockState_; }
    void SetCursorLockState(CursorLockMode mode);
    bool cursorVisible() const { return cursorVisible_; }
    void SetCursorVisible(bool visible);

    /// Releases every key and button, lifts every finger and stops the axes (no events sent).
    void ResetInputAxes();

    // IWorldSystem
    void BeginFrame(World& world) override;

private:
    static bool Test(const std::bitset<kKeyCodeCount>& bits, KeyCode key) {
        int c = static_cast<int>(key);
        return c > 0 && c < kKeyCodeCount && bits.test(static_cast<size_t>(c));
    }
    void Apply(const InputEvent& e);
    void ApplyTouch(const InputEvent& e);
    void AdvanceAxes(float dt);
    InputAxis* FindAxis(std::string_view name, const char* caller);
    bool ButtonState(std::string_view name, const std::bitset<kKeyCodeCount>& bits, const char* caller);

    World& world_;
    std::unique_ptr<IInputSource> source_;
    std::vector<InputEvent> events_;
    std::vector<InputEvent> deferred_;  ///< touch ends that arrived in the frame their touch began
    std::bitset<kKeyCodeCount> held_, down_, up_;
    glm::vec2 mousePosition_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    glm::vec2 scrollDelta_{0.0f};
    std::string inputString_;
    std::vector<Touch> touches_;
    std::vector<float> touchChangedAt_;       ///< real time each touch last changed, by index
    std::unordered_set<int> ignoredFingers_;  ///< down past kMaxTouches, until they lift
    bool warnedTouchLimit_ = false;
    std::vector<InputAxis> axes_;
    std::set<std::string, std::less<>> warnedAxes_;
    CursorLockMode lockState_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    bool mouseUsed_ = false;
};

}  // namespace Engine
