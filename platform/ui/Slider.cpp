/*
 * Keeps a number in a range and mirrors it in the anchors of a fill and a handle rectangle.
 * Pointer presses and drags are projected onto the track's plane and become a fraction of its
 * length, while arrow keys add steps; both end in Set, which clamps, stores, lays out and then
 * notifies. The stored `value` is a public field that may be out of range, so reads go through
 * ClampValue.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

// Where the pointer at `screen` meets the plane of `rt`, in its local space: along the pointer
// ray of `camera` when the canvas is seen through one, else along +Z (overlay pixels).
bool ScreenToLocal(RectTransform& rt, glm::vec2 screen, const Camera* camera, glm::vec2& local) {
    // The pose read below is only current once the ancestors have been laid out.
    rt.ApplyLayoutChain();
    const Transform& t = rt.GetTransform();
    const glm::vec3 normal = t.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    glm::vec3 origin{screen.x, screen.y, 0.0f}, dir{0.0f, 0.0f, 1.0f};
    if (camera) {
        const Ray ray = camera->ScreenPointToRay(screen);
        origin = ray.origin;
        dir = ray.direction;
    }
    const float facing = glm::dot(dir, normal);
    if (std::fabs(facing) < 1e-6f) return false;  // seen edge-on
    // Ray and plane intersection: the distance along `dir` is the plane's offset from the origin
    // measured on the normal, divided by `facing`. An overlay pointer starting at z 0 meets an
    // unrotated rectangle at z 5 after 5 units. A negative distance is accepted as well.
    const glm::vec3 p =
        t.InverseTransformPoint(origin + dir * (glm::dot(t.Position() - origin, normal) / facing));
    local = {p.x, p.y};
    return true;
}

// Anchors `rt` along one axis from `from` to `to` (fractions of its parent), keeping the other.
void SetAnchorsOnAxis(RectTransform* rt, int axis, float from, float to) {
    if (!rt) return;
    // Unchanged anchors skip the layout of the whole subtree, as UpdateVisuals also runs when the
    // value stayed the same.
    if (rt->anchorMin[axis] == from && rt->anchorMax[axis] == to) return;
    rt->anchorMin[axis] = from;
    rt->anchorMax[axis] = to;
    rt->ApplyLayout();
}

}  // namespace

float Slider::ClampValue(float v) const {
    // std::clamp requires its low bound not to exceed the high one, so the two are ordered first.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN fails every comparison and would pass through the clamp unchanged.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    if (wholeNumbers) v = std::nearbyint(v);  // halves to even, as the engine rounds
    return v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below.
    if (minValue == maxValue) return 0.0f;
    return std::clamp((GetValue() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

// The value is stored and laid out before the event, so subscribers see the new state. One that
// sets the same value again ends at the `changed` test instead of recursing.
void Slider::Set(float v, bool notify) {
    const float next = ClampValue(v);
    const bool changed = next != value;
    value = next;
    // Runs even without a change, since the range or direction may have been edited since the last
    // layout.
    UpdateVisuals();
    if (!changed) return;
    GetWorld().GetTrace().Emit("ui.slider", this, {{"value", Value(next)}});
    if (notify) onValueChanged.Invoke(next);
}

void Slider::UpdateVisuals() {
    const int axis = IsHorizontal() ? 0 : 1;
    // At a fraction of 0.25 the fill spans 0 to 0.25 and both handle anchors sit at 0.25;
    // reversed, the fill spans 0.75 to 1 and the handle sits at 0.75.
    const float f = normalizedValue();
    if (IsReversed()) {
        SetAnchorsOnAxis(fillRect.Get(), axis, 1.0f - f, 1.0f);
        SetAnchorsOnAxis(handleRect.Get(), axis, 1.0f - f, 1.0f - f);
    } else {
        SetAnchorsOnAxis(fillRect.Get(), axis, 0.0f, f);
        SetAnchorsOnAxis(handleRect.Get(), axis, f, f);
    }
}

void Slider::OnEnable() {
    UpdateVisuals();
}

void Slider::Start() {
    // A designed value outside the range (or not whole) is brought into it, without an event.
    value = ClampValue(value);
    UpdateVisuals();
}

RectTransform* Slider::Track() const {
    if (RectTransform* h = handleRect.Get(); h && h->Parent()) return h->Parent();
    if (RectTransform* f = fillRect.Get(); f && f->Parent()) return f->Parent();
    return GetSceneObject()->GetComponent<RectTransform>();
}

void Slider::UpdateDrag(const PointerEventData& data) {
    RectTransform* track = Track();
    glm::vec2 local;
    if (!track || !ScreenToLocal(*track, data.position, data.pressEventCamera(), local)) return;
    const Rect r = track->rect();
    const int axis = IsHorizontal() ? 0 : 1;
    const float length = r.size()[axis];
    // Written as a negation so that a NaN length is refused along with zero and negative ones.
    if (!(length > 0.0f)) return;
    // On a track 200 wide with its pivot in the middle, min is -100, so a local x of 50 gives 150
    // / 200 = 0.75, or 0.25 when reversed.
    float f = std::clamp((local[axis] - r.min()[axis]) / length, 0.0f, 1.0f);
    if (IsReversed()) f = 1.0f - f;
    SetNormalizedValue(f);
}

void Slider::OnPointerDown(PointerEventData& data) {
    // The base runs first, so the pressed look is updated even for a press that does not move the
    // value.
    Selectable::OnPointerDown(data);
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    // Selecting the slider is what lets Update answer the arrow keys afterwards.
    if (EventSystem* es = EventSystem::current(GetWorld())) es->SetSelectedGameObject(GetSceneObject());
    UpdateDrag(data);
}

void Slider::OnBeginDrag(PointerEventData&) {}

void Slider::OnDrag(PointerEventData& data) {
    // Checked on every drag event, so a slider disabled in mid-drag stops following the pointer.
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    UpdateDrag(data);
}

void Slider::OnEndDrag(PointerEventData&) {}

void Slider::Update() {
    // The arrow keys along the slider's direction step the selected slider: a tenth of the range,
    // or one for whole numbers.
    if (!IsInteractable()) return;
    EventSystem* es = EventSystem::current(GetWorld());
    if (!es || es->currentSelectedGameObject() != GetSceneObject()) return;
    const Input& in = Input::Of(GetWorld());
    const bool horizontal = IsHorizontal();
    int steps = 0;
    if (in.GetKeyDown(horizontal ? KeyCode::RightArrow : KeyCode::UpArrow)) ++steps;
    if (in.GetKeyDown(horizontal ? KeyCode::LeftArrow : KeyCode::DownArrow)) --steps;
    if (steps == 0) return;
    // Keys follow the screen, not the number: on a RightToLeft slider from 0 to 1, the right arrow
    // takes 0.5 to 0.4.
    if (IsReversed()) steps = -steps;
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(GetValue() + static_cast<float>(steps) * step);
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const EnumRegistrar<Slider::Direction> kDirection("Engine.Slider.Direction",
                                                  {{"LeftToRight", Slider::Direction::LeftToRight},
                                                   {"RightToLeft", Slider::Direction::RightToLeft},
                                                   {"BottomToTop", Slider::Direction::BottomToTop},
                                                   {"TopToBottom", Slider::Direction::TopToBottom}});
const TypeRegistrar<Slider, Selectable> kSlider("Engine.Slider", [](auto& t) {
    t.Summary("A slider: a number between a minimum and a maximum, set by pointer or arrow keys.");
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    t.Field("minValue", &Slider::minValue);
    t.Field("maxValue", &Slider::maxValue);
    t.Field("wholeNumbers", &Slider::wholeNumbers);
    t.Field("value", &Slider::value);
    t.Check([](const Slider& s, Problems& out) {
        // The negated test also catches a NaN bound. The value is checked only once the range
        // itself is in order.
        if (!(s.minValue <= s.maxValue))
            out.push_back("maxValue: below minValue; the value stays between the two");
        else if (s.value < s.minValue || s.value > s.maxValue)
            out.push_back("value: outside minValue..maxValue; it is clamped into the range");
    });
});

}  // namespace
}  // namespace Engine
