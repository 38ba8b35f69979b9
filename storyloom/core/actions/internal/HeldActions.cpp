#include "storyloom/core/actions/internal/HeldActions.h"

#include <cstring>
#include <type_traits>

#include "platform/core/ObjectTable.h"
#include "platform/scene/SceneObject.h"

namespace Storyloom::Core::internal {

// The view is checked against the list's entries byte for byte: an entry is exactly its handle.
static_assert(sizeof(Engine::Ref<IAction>) == sizeof(Engine::ObjectHandle) &&
              std::is_trivially_copyable_v<Engine::Ref<IAction>> &&
              std::has_unique_object_representations_v<Engine::ObjectHandle>);

void HeldActions::Refresh(const ActionArray& actions, const Engine::Object& list) {
    if (!IsCurrent(actions)) Rebuild(actions, list);
}

bool HeldActions::IsCurrent(const ActionArray& actions) const {
    const size_t count = actions.size();
    if (raw_.size() != count) return false;
    if (count == 0) return true;
    if (std::memcmp(actions.data(), builtFrom_.data(), count * sizeof(actions[0])) != 0) return false;
    // Same handles: an entry still resolves to the action it held unless that action has been
    // destroyed since (a handle that resolved to nothing keeps resolving to nothing).
    const Engine::ObjectTable& table = Engine::ObjectTable::Current();
    if (table.Id() == provenInTable_ && table.ReleaseCount() == provenAtRelease_) return true;
    bool current = true;
    if (unheld_ == 0) {
        // Held actions are in memory, so they are asked directly (a destroyed list, standing in
        // for null entries, only costs a rebuild).
        for (const Engine::Object* probe : probes_) current &= probe->IsAlive();
    } else {
        // The others (rare) go through the object table.
        for (size_t i = 0; current && i < count; ++i) {
            if (IAction* a = raw_[i]; a && (held_[i] ? !a->IsAlive() : actions[i].Get() != a))
                current = false;
        }
    }
    if (current) {
        provenInTable_ = table.Id();
        provenAtRelease_ = table.ReleaseCount();
    }
    return current;
}

void HeldActions::Rebuild(const ActionArray& actions, const Engine::Object& list) {
    held_.clear();
    raw_.clear();
    probes_.clear();
    unheld_ = 0;
    builtFrom_ = actions;
    // Resolved now, so current as of the table's releases now.
    const Engine::ObjectTable& table = Engine::ObjectTable::Current();
    provenInTable_ = table.Id();
    provenAtRelease_ = table.ReleaseCount();
    for (const auto& ref : actions) {
        IAction* a = ref.Get();
        Engine::SceneObject* owner = a ? a->GetSceneObject() : nullptr;
        raw_.push_back(a);
        probes_.push_back(a ? static_cast<const Engine::Object*>(a) : &list);
        held_.emplace_back();
        if (owner) held_.back() = owner->KeepAlive(a);
        if (a && !held_.back()) ++unheld_;
    }
}

}  // namespace Storyloom::Core::internal
