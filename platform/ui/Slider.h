#pragma once
/// A slider: a Selectable that holds a number between `minValue` and `maxValue` and lets the
/// player set it with the pointer (a press jumps to the pointer, a drag follows it) or, while it
/// is the selected element, with the arrow keys along its direction. `fillRect` grows from the
/// start of the track up to the value; `handleRect` sits at the value (both are laid out by their
/// anchors inside their parent rectangle, which is also the track the pointer is measured on).
///
///   slider->onValueChanged.Subscribe([](float v) { ... });
///   slider->SetValue(0.5f);               // clamps, lays out, notifies when it changed
///   slider->SetValueWithoutNotify(0.5f);  // the same without the event (bindings use it)
///
/// A change of value is traced as "ui.slider" (`value`).

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class RectTransform;

class Slider : public Selectable, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    /// Which end of the track is the minimum.
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    /// Shows the part of the track from the minimum up to the value (may be none).
    Ref<RectTransform> fillRect;
    /// Sits at the value (may be none).
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    /// Values are rounded to whole numbers.
    bool wholeNumbers = false;
    /// The designed value; at run time read `GetValue()` and write with `SetValue`.
    float value = 0.0f;

    /// Called with the new value whenever it changes (by the pointer, the keys or SetValue).
    Event<float> onValueChanged;

    /// The value, clamped to the range (and whole when `wholeNumbers`).
    float GetValue() const { return ClampValue(value); }
    /// Sets the value (clamped, rounded when `wholeNumbers`), lays out the fill and the handle,
    /// and calls `onValueChanged` when it changed.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    /// The value as a fraction 0..1 of the range (0 when the range is empty).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    /// The range given by `minValue` and `maxValue` applied to `v`.
    float ClampValue(float v) const;

    void OnEnable() override;
    /// Brings a value set before the first frame into the range and lays it out.
    void Start() override;
    void Update() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Set(float v, bool notify);
    /// Places the fill and the handle for the current value.
    void UpdateVisuals();

private:
    /// Moves the value to where the pointer is along the track.
    void UpdateDrag(const PointerEventData& data);
    bool IsHorizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool IsReversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    /// The rectangle the pointer is measured against: the handle's parent, else the fill's parent,
    /// else the slider's own rectangle.
    RectTransform* Track() const;
};

}  // namespace Engine
