/*
 * Finds the methods registered under a message name and calls them on the components of one object
 * or of its whole subtree, counting the receivers. The public functions all end in Deliver, which
 * looks up each component's type in the registry and then the message on that type; DeliverTree
 * repeats this child by child. A called method may change or destroy what is being walked, so the
 * loops run over weak handles taken beforehand.
 */
#include "platform/reflect/Messages.h"

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {

// `only`, when given, limits delivery to components of that type or of a type derived from it.
int Deliver(SceneObject& object, std::string_view message, const Value& argument,
            const TypeInfo* only = nullptr) {
    // A receiver may add, remove or destroy components: work on a snapshot of weak handles, kept
    // on the stack for the usual handful of components so that a message allocates nothing.
    constexpr size_t kOnStack = 16;
    Ref<Component> onStack[kOnStack];
    std::vector<Ref<Component>> onHeap;
    const size_t n = object.ComponentCount();
    Ref<Component>* receivers = onStack;
    // 16 components just fill the stack array; with 17 the whole snapshot goes to the heap
    // instead.
    if (n > kOnStack) {
        onHeap.resize(n);
        receivers = onHeap.data();
    }
    for (size_t i = 0; i < n; ++i) receivers[i] = Ref<Component>(object.ComponentAt(i));
    int count = 0;
    for (size_t i = 0; i < n; ++i) {
        Component* c = receivers[i].Get();
        // An earlier receiver may have destroyed this component, which empties the handle, or only
        // marked it for destruction.
        if (!c || c->IsDestroying()) continue;
        const TypeInfo* type = TypeRegistry::TypeOf(*c);
        if (type && only && !TypeRegistry::IsA(*type, *only)) continue;
        const MessageInfo* m = type ? type->FindMessage(message) : nullptr;
        if (!m) continue;
        m->call(type->Cast(c), argument);
        ++count;
    }
    return count;
}

int DeliverTree(SceneObject& object, std::string_view message, const Value& argument) {
    Ref<SceneObject> self(&object);
    int count = Deliver(object, message, argument);
    // A receiver may have destroyed the object itself, so `object` must not be touched again
    // before this test.
    if (!self) return count;
    // Taken after the object's own delivery: children its receivers added are included, those
    // added later by a sibling's receivers are not.
    std::vector<Ref<SceneObject>> children;
    for (Transform* child : object.GetTransform().Children()) children.emplace_back(&child->GetSceneObject());
    for (const Ref<SceneObject>& child : children)
        if (SceneObject* c = child.Get()) count += DeliverTree(*c, message, argument);
    return count;
}

void ReportUnanswered(SceneObject& object, std::string_view message, int count, MessageOptions options) {
    // A count of 0 means that no receiver ran, so nothing here has destroyed the object the
    // warning names.
    if (count == 0 && options == MessageOptions::RequireReceiver)
        Log::Warning("SendMessage: no component answers the message '" + std::string(message) + "'", &object);
}

}  // namespace

int SendMessage(SceneObject& object, std::string_view message, const Value& argument,
                MessageOptions options) {
    int count = Deliver(object, message, argument);
    ReportUnanswered(object, message, count, options);
    return count;
}

int SendMessage(SceneObject& object, const TypeInfo& receivers, std::string_view message,
                const Value& argument) {
    return Deliver(object, message, argument, &receivers);
}

int BroadcastMessage(SceneObject& object, std::string_view message, const Value& argument,
                     MessageOptions options) {
    int count = DeliverTree(object, message, argument);
    ReportUnanswered(object, message, count, options);
    return count;
}

}  // namespace Engine
