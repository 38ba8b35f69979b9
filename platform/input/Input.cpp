/*
 * Turns the events of a World's input source into per-frame state that other code can query.
 * BeginFrame clears the previous frame's edges, movement and text, ages the touches, applies touch
 * ends held over from the last frame followed by freshly polled events, and then advances the axes
 * from the result. Held keys, the pointer position and surviving touches carry over between
 * frames. touches_ and touchChangedAt_ are parallel vectors, so an entry added, moved or removed
 * in one must be treated the same way in the other.
 */
#include "platform/input/Input.h"

#include "platform/world/Application.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

std::vector<InputAxis> DefaultAxes() {
    using S = InputAxisSettings::Source;
    auto keys = [](const char* name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos) {
        InputAxisSettings s;
        s.name = name;
        s.negative = neg;
        s.positive = pos;
        s.altNegative = altNeg;
        s.altPositive = altPos;
        return s;
    };
    // The negative keys stay None, so a button axis rests at 0 and rises to 1. At a rate of 1000 a
    // 0.016 s frame allows a step of 16, so the smoothed value gets there within a single frame.
    auto button = [&](const char* name, KeyCode key, KeyCode alt) {
        InputAxisSettings s = keys(name, KeyCode::None, key, KeyCode::None, alt);
        s.gravity = s.sensitivity = 1000.0f;
        return s;
    };
    // Sensitivity is a plain scale here: 25 pixels of movement in a frame read as 2.5.
    auto movement = [](const char* name, S source) {
        InputAxisSettings s;
        s.name = name;
        s.source = source;
        s.sensitivity = 0.1f;
        s.dead = 0.0f;
        return s;
    };
    std::vector<InputAxis> axes;
    axes.emplace_back(keys("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D));
    axes.emplace_back(keys("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W));
    axes.emplace_back(movement("Mouse X", S::MouseX));
    axes.emplace_back(movement("Mouse Y", S::MouseY));
    axes.emplace_back(movement("Mouse ScrollWheel", S::ScrollWheel));
    axes.emplace_back(button("Jump", KeyCode::Space, KeyCode::None));
    axes.emplace_back(button("Fire1", KeyCode::LeftControl, KeyCode::Mouse0));
    axes.emplace_back(button("Fire2", KeyCode::LeftAlt, KeyCode::Mouse1));
    axes.emplace_back(button("Fire3", KeyCode::LeftShift, KeyCode::Mouse2));
    return axes;
}

}  // namespace

Input& Input::Of(World& world) {
    if (Input* input = world.GetSystem<Input>()) return *input;
    return *world.AddSystem(std::make_unique<Input>(world));
}

// Goes through Of, so asking for the current input can create and register it as a side effect.
Input* Input::Current() {
    World* w = World::Current();
    return w ? &Of(*w) : nullptr;
}

Input::Input(World& world) : world_(world), axes_(DefaultAxes()) {}

void Input::SetSource(std::unique_ptr<IInputSource> source) {
    source_ = std::move(source);
}

void Input::BeginFrame(World& world) {
    // Last frame's edges and movement end; fingers that lifted last frame are gone.
    down_.reset();
    up_.reset();
    mouseDelta_ = {0.0f, 0.0f};
    scrollDelta_ = {0.0f, 0.0f};
    inputString_.clear();
    // Compacts both vectors in place, keeping touch-down order. With phases Began, Ended, Moved,
    // entries 0 and 2 move to slots 0 and 1, and kept ends at 2.
    size_t kept = 0;
    for (size_t i = 0; i < touches_.size(); ++i) {
        TouchPhase p = touches_[i].phase;
        if (p == TouchPhase::Ended || p == TouchPhase::Canceled) continue;
        touches_[kept] = touches_[i];
        touchChangedAt_[kept] = touchChangedAt_[i];
        touches_[kept].phase = TouchPhase::Stationary;
        touches_[kept].deltaPosition = {0.0f, 0.0f};
        ++kept;
    }
    touches_.resize(kept);
    touchChangedAt_.resize(kept);

    // Clearing before the swap leaves deferred_ empty, ready for ends that ApplyTouch postpones
    // during this frame. The carried-over ends go into events_ ahead of the poll.
    events_.clear();
    events_.swap(deferred_);
    if (source_) source_->Poll(world.GetTime(), events_);
    for (const InputEvent& e : events_) Apply(e);
    // Has to come after the events, because the axes read held_, mouseDelta_ and scrollDelta_.
    // Unscaled time keeps their smoothing independent of the time scale.
    AdvanceAxes(world.GetTime().UnscaledDeltaTime());
}

void Input::Apply(const InputEvent& e) {
    Trace& trace = world_.GetTrace();
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp: {
            int c = static_cast<int>(e.key);
            // The code becomes a bitset index below, so it must lie in 1..kKeyCodeCount-1; None
            // (0) is refused as well.
            SL_CHECK(c > 0 && c < kKeyCodeCount, "Input: ignored an event for key code " + std::to_string(c),
                     nullptr);
            bool press = e.kind == InputEvent::Kind::KeyDown;
            // A press of a held key (or a release of a free one) changes nothing.
            if (held_.test(static_cast<size_t>(c)) == press) return;
            // held_ keeps the latest state while down_ and up_ collect edges. A press and release
            // within one frame leave held_ clear but set both edge bits, so a quick tap is still
            // seen.
            held_.set(static_cast<size_t>(c), press);
            // The mouse buttons are the highest key codes, so one lower bound is enough to
            // recognise them.
            if (c >= static_cast<int>(KeyCode::Mouse0)) mouseUsed_ = true;
            (press ? down_ : up_).set(static_cast<size_t>(c));
            trace.Emit(press ? "input.key_down" : "input.key_up", nullptr, {{"key", KeyCodeName(e.key)}});
            return;
        }
        case InputEvent::Kind::MouseMoveTo:
        case InputEvent::Kind::MouseMoveBy: {
            glm::vec2 to = e.kind == InputEvent::Kind::MouseMoveTo ? e.vector : mousePosition_ + e.vector;
            // Must run before mousePosition_ changes. Deltas add up over the frame: from (10, 10),
            // a move to (15, 10) and then one by (2, 0) give (7, 0).
            mouseDelta_ += to - mousePosition_;
            mouseUsed_ = true;
            mousePosition_ = to;
            trace.Emit("input.mouse_move", nullptr, {{"x", to.x}, {"y", to.y}});
            return;
        }
        case InputEvent::Kind::Scroll:
            scrollDelta_ += e.vector;
            mouseUsed_ = true;
            trace.Emit("input.scroll", nullptr, {{"x", e.vector.x}, {"y", e.vector.y}});
            return;
        case InputEvent::Kind::Touch:
            ApplyTouch(e);
            return;
        case InputEvent::Kind::CursorLock:
            SetCursorLockState(e.lock);
            return;
        case InputEvent::Kind::CursorVisible:
            SetCursorVisible(e.flag);
            return;
        case InputEvent::Kind::Focus:
            // Focus and pause are kept by the Application, not here; the events are just passed on
            // in their order within the frame.
            Application::Of(world_).SetFocused(e.flag);
            return;
        case InputEvent::Kind::Pause:
            Application::Of(world_).SetPaused(e.flag);
            return;
        case InputEvent::Kind::Text:
            inputString_ += e.text;
            trace.Emit("input.text", nullptr, {{"text", Value(e.text)}});
            return;
    }
}

void Input::ApplyTouch(const InputEvent& e) {
    const float now = world_.GetTime().RealTime();
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.finger; });
    TouchPhase phase = e.phase;
    if (phase == TouchPhase::Stationary) return;  // the default state of a finger that is down
    if (it == touches_.end()) {
        // Checked before the "is not down" test below, so that moves of a refused finger raise no
        // message. Its end or cancel removes the id, after which the finger can touch down again
        // normally.
        if (ignoredFingers_.count(e.finger)) {
            // A finger refused for being one too many: its later phases go with it, unreported.
            if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) ignoredFingers_.erase(e.finger);
            return;
        }
        if (phase == TouchPhase::Began && touches_.size() >= kMaxTouches) {
            ignoredFingers_.insert(e.finger);
            if (!warnedTouchLimit_)
                Log::Warning("Input: finger " + std::to_string(e.finger) + " touched down while " +
                             std::to_string(kMaxTouches) +
                             " fingers are down, the most at once; it is ignored (and so are further ones, "
                             "without a warning)");
            warnedTouchLimit_ = true;
            return;
        }
        SL_CHECK(phase == TouchPhase::Began,
                 "Input: finger " + std::to_string(e.finger) + " is not down; '" + TouchPhaseName(phase) +
                     "' ignored",
                 nullptr);
        Touch t;
        t.fingerId = e.finger;
        t.position = e.hasPosition ? e.vector : glm::vec2(0.0f);
        t.phase = TouchPhase::Began;
        touches_.push_back(t);
        touchChangedAt_.push_back(now);
        world_.GetTrace().Emit(
            "input.touch", nullptr,
            {{"finger", e.finger}, {"phase", "Began"}, {"x", t.position.x}, {"y", t.position.y}});
        return;
    }
    Touch& t = *it;
    // The iterator's offset finds the matching timestamp. Both references stay valid because
    // nothing below resizes either vector.
    float& changedAt = touchChangedAt_[static_cast<size_t>(it - touches_.begin())];
    // A finished touch stays listed until the next BeginFrame so that it can be read; further
    // events for that finger are dropped until then.
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) return;
    if (phase == TouchPhase::Began) {
        Log::Warning("Input: finger " + std::to_string(e.finger) + " is already down; treated as a move");
        phase = TouchPhase::Moved;
    }
    // By the time the postponed event is applied, BeginFrame has turned Began into Stationary, so
    // the same event passes this test and ends the touch.
    if ((phase == TouchPhase::Ended || phase == TouchPhase::Canceled) && t.phase == TouchPhase::Began) {
        // Keep the Began visible for its frame; the finger lifts on the next one.
        deferred_.push_back(e);
        return;
    }
    glm::vec2 to = e.hasPosition ? e.vector : t.position;
    // Sums the moves of a frame: (0, 0) to (3, 0) to (5, 0) gives (5, 0). deltaTime below is
    // overwritten instead, so it covers just the time since the touch's previous change.
    t.deltaPosition += to - t.position;
    t.position = to;
    t.deltaTime = now - changedAt;
    changedAt = now;
    // A move in the frame the finger touched down keeps the Began phase for that frame.
    if (!(phase == TouchPhase::Moved && t.phase == TouchPhase::Began)) t.phase = phase;
    world_.GetTrace().Emit(
        "input.touch", nullptr,
        {{"finger", e.finger}, {"phase", TouchPhaseName(phase)}, {"x", to.x}, {"y", to.y}});
}

void Input::AdvanceAxes(float dt) {
    using S = InputAxisSettings::Source;
    for (InputAxis& axis : axes_) {
        const InputAxisSettings& s = axis.Settings();
        switch (s.source) {
            case S::Keys: {
                // Main and alternative keys count as one, so holding both still gives 1. Opposite
                // directions held together give 1 - 1 = 0, and the axis falls back by its gravity.
                bool pos = GetKey(s.positive) || GetKey(s.altPositive);
                bool neg = GetKey(s.negative) || GetKey(s.altNegative);
                axis.Advance(static_cast<float>(pos) - static_cast<float>(neg), 0.0f, dt);
                break;
            }
            case S::MouseX:
                axis.Advance(0.0f, mouseDelta_.x, dt);
                break;
            case S::MouseY:
                axis.Advance(0.0f, mouseDelta_.y, dt);
                break;
            case S::ScrollWheel:
                axis.Advance(0.0f, scrollDelta_.y, dt);
                break;
        }
    }
}

// Matches the name exactly, including case. insert().second is true just the first time a name
// goes in, and the set is shared by the callers, so a name reported through GetAxis stays quiet in
// GetButton. The returned pointer is for immediate use, since SetAxis may reallocate axes_.
InputAxis* Input::FindAxis(std::string_view name, const char* caller) {
    for (InputAxis& a : axes_)
        if (a.Settings().name == name) return &a;
    if (warnedAxes_.insert(std::string(name)).second)
        Log::Warning(std::string("Input.") + caller + ": there is no axis named '" + std::string(name) + "'");
    return nullptr;
}

float Input::GetAxis(std::string_view name) {
    InputAxis* a = FindAxis(name, "GetAxis");
    return a ? a->Value() : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) {
    InputAxis* a = FindAxis(name, "GetAxisRaw");
    return a ? a->RawValue() : 0.0f;
}

void Input::SetAxis(InputAxisSettings settings) {
    for (InputAxis& a : axes_) {
        if (a.Settings().name == settings.name) {
            // Building a new InputAxis also drops the old smoothing state, so a replaced axis
            // starts again from 0.
            a = InputAxis(std::move(settings));
            return;
        }
    }
    axes_.emplace_back(std::move(settings));
}

bool Input::HasAxis(std::string_view name) const {
    return std::any_of(axes_.begin(), axes_.end(),
                       [&](const InputAxis& a) { return a.Settings().name == name; });
}

bool Input::ButtonState(std::string_view name, const std::bitset<kKeyCodeCount>& bits, const char* caller) {
    InputAxis* a = FindAxis(name, caller);
    if (!a) return false;
    const InputAxisSettings& s = a->Settings();
    // Either direction counts: holding A makes GetButton("Horizontal") true. Unassigned keys are
    // None, which Test reports as false, so the default mouse and wheel axes never act as buttons.
    for (KeyCode k : {s.positive, s.altPositive, s.negative, s.altNegative})
        if (Test(bits, k)) return true;
    return false;
}

bool Input::GetButton(std::string_view name) {
    return ButtonState(name, held_, "GetButton");
}
bool Input::GetButtonDown(std::string_view name) {
    return ButtonState(name, down_, "GetButtonDown");
}
bool Input::GetButtonUp(std::string_view name) {
    return ButtonState(name, up_, "GetButtonUp");
}

// Returns a copy, so a caller's Touch does not follow later frames. An index is good for the
// current frame at most, as BeginFrame closes the gaps left by lifted fingers.
Touch Input::GetTouch(int index) const {
    SL_CHECK_V(index >= 0 && index < touchCount(), Touch{},
               "Input.GetTouch: index " + std::to_string(index) + " is out of range (" +
                   std::to_string(touchCount()) + " touches)",
               nullptr);
    return touches_[static_cast<size_t>(index)];
}

void Input::SetCursorLockState(CursorLockMode mode) {
    // Setting the current mode again leaves no trace entry, so the trace records real changes.
    if (mode == lockState_) return;
    lockState_ = mode;
    world_.GetTrace().Emit("input.cursor_lock", nullptr, {{"mode", CursorLockModeName(mode)}});
}

void Input::SetCursorVisible(bool visible) {
    if (visible == cursorVisible_) return;
    cursorVisible_ = visible;
    world_.GetTrace().Emit("input.cursor_visible", nullptr, {{"visible", visible}});
}

// Pointer position, mousePresent, typed text and cursor settings are left as they are. With held_
// cleared, a later KeyDown for a key counts as a new press and a KeyUp is ignored. Dropping
// deferred_ keeps a postponed end from reaching a finger that is no longer listed.
void Input::ResetInputAxes() {
    held_.reset();
    down_.reset();
    up_.reset();
    mouseDelta_ = scrollDelta_ = {0.0f, 0.0f};
    touches_.clear();
    touchChangedAt_.clear();
    ignoredFingers_.clear();
    deferred_.clear();
    for (InputAxis& a : axes_) a.Reset();
}

}  // namespace Engine
