#pragma once
/// Pointer and selection event handler interfaces. Implement them on a component; the event system calls
/// every active and enabled component of the receiving object that implements the interface,
/// in component order. The receiver of down, click and drag is the first object, from the one
/// under the pointer up through its ancestors, that has a handler for the event; enter and exit
/// go to the object under the pointer and to each ancestor it newly entered or left.

#include "platform/ui/PointerEventData.h"

namespace Engine {

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    /// Sent to the object that took the press, wherever the pointer is now.
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    /// Press and release over the same click handler, without a drag in between.
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    /// Every frame the pointer moves while dragging.
    virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

/// Selection handlers: the event system's selected element changed to (or away from) the object.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect() = 0;
};

/// The submit button (Return or the keypad's Enter) went down while the object is selected.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
};

/// Sending events to objects.
namespace ExecuteEvents {

/// Calls `call(handler)` on every active and enabled component of `object` implementing H.
/// Returns whether there was one. Handlers may destroy objects: components are re-checked.
template <class H, class Fn>
bool Execute(SceneObject* object, Fn&& call) {
    if (!object || object->IsDestroying() || !object->ActiveInHierarchy()) return false;
    std::vector<Ref<Component>> targets;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (c && c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) targets.emplace_back(c);
    }
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
    }
    return !targets.empty();
}

/// Whether `object` has an active and enabled component implementing H.
template <class H>
bool HasHandler(const SceneObject* object) {
    if (!object || object->IsDestroying() || !object->ActiveInHierarchy()) return false;
    for (size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (c && c->IsActiveAndEnabled() && dynamic_cast<H*>(c)) return true;
    }
    return false;
}

/// `object` or its nearest ancestor with a handler H, or null.
template <class H>
SceneObject* GetEventHandler(SceneObject* object) {
    for (SceneObject* o = object; o;
         o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->GetSceneObject() : nullptr)
        if (HasHandler<H>(o)) return o;
    return nullptr;
}

/// Sends to GetEventHandler<H>(object); returns the object that received it, or null.
template <class H, class Fn>
SceneObject* ExecuteHierarchy(SceneObject* object, Fn&& call) {
    SceneObject* target = GetEventHandler<H>(object);
    if (target) Execute<H>(target, call);
    return target;
}

}  // namespace ExecuteEvents

}  // namespace Engine
