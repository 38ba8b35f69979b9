/*
 * Hangs objects on a model's bones and keeps a record of each under its bone. Both Attach forms
 * end in Place, which takes an object off its old bone, parents and poses it, records it and then
 * raises onAttach. Detach and Remove drop the record first and then go through LetGo, which
 * unparents, raises onDetach and destroys if asked. Listeners run in the middle of these steps, so
 * the records are brought up to date before each event.
 */
#include "storyloom/characters/CharacterAttachments.h"

#include "platform/animation/Animator.h"
#include "platform/assets/Instantiate.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Storyloom::Characters {

Engine::Transform* CharacterAttachments::BoneOrSay(Engine::HumanBodyBones bone) const {
    const Engine::Animator* model = animator.Get();
    Engine::Transform* t = model ? model->GetBoneTransform(bone) : nullptr;
    if (!t)
        Engine::Log::Warning(std::string("cannot attach: the model has no bone ") + Engine::BoneName(bone),
                             this);
    return t;
}

void CharacterAttachments::Setup(Engine::Animator* modelAnimator) {
    animator = Engine::Ref<Engine::Animator>(modelAnimator);
    // The old records go without unparenting, destroying or raising events. A caller that wants to
    // carry the props to the new model has to copy attachments() before this call.
    attachments_.clear();
}

Engine::SceneObject* CharacterAttachments::Attach(Engine::HumanBodyBones bone,
                                                  const std::shared_ptr<Engine::Template>& source,
                                                  const glm::vec3& position, const glm::quat& rotation,
                                                  Space space) {
    // The bone is looked up before the copy is made, so that a missing bone leaves no stray object
    // in the world. Place looks it up again for its own use.
    if (!source || !BoneOrSay(bone)) return nullptr;
    Engine::SceneObject* instance = Engine::Instantiate(*source);
    if (!instance) return nullptr;
    instance->GetTransform().SetPositionAndRotation(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    return Place(bone, instance, source, position, rotation, space);
}

Engine::SceneObject* CharacterAttachments::Attach(Engine::HumanBodyBones bone, Engine::SceneObject* object,
                                                  const glm::vec3& position, const glm::quat& rotation,
                                                  Space space) {
    if (!object) return nullptr;
    return Place(bone, object, nullptr, position, rotation, space);
}

Engine::SceneObject* CharacterAttachments::Place(Engine::HumanBodyBones bone, Engine::SceneObject* instance,
                                                 std::shared_ptr<Engine::Template> source,
                                                 const glm::vec3& position, const glm::quat& rotation,
                                                 Space space) {
    Engine::Transform* boneTransform = BoneOrSay(bone);
    if (!boneTransform) return nullptr;
    // An object held elsewhere moves: it leaves its old bone first, so that clearing that bone
    // (or carrying the props to a new model) does not reach it there.
    if (const auto from = Forget(instance)) {
        onDetach.Invoke(EventData{instance, *from, false});
        if (instance->IsDestroying()) return nullptr;  // a listener did away with it
    }
    Engine::Transform& t = instance->GetTransform();
    // Parenting comes before posing: a world pose set now is turned into a pose under the bone,
    // and a local pose is measured from the bone and not from the former parent.
    t.SetParent(boneTransform, true);
    if (space == Space::World) {
        t.SetPositionAndRotation(position, rotation);
    } else if (space == Space::Self) {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    Attachment record;
    record.templateAsset = std::move(source);
    record.instance = Engine::Ref<Engine::SceneObject>(instance);
    // Read back from the transform and not taken from the arguments, which for Space::World are
    // not relative to the bone.
    record.locPosition = t.LocalPosition();
    record.locRotation = t.LocalRotation();
    attachments_[bone].push_back(std::move(record));
    // Raised after the record is stored, so a listener finds the object in attachments().
    onAttach.Invoke(EventData{instance, bone, false});
    return instance;
}

void CharacterAttachments::LetGo(Engine::SceneObject* instance, Engine::HumanBodyBones bone, bool destroy) {
    instance->GetTransform().SetParent(nullptr, true);
    // The object is already free of the bone and still exists here, even when it is about to be
    // destroyed, so listeners can still read it.
    onDetach.Invoke(EventData{instance, bone, destroy});
    // A listener may have destroyed the object itself, so it is not destroyed a second time.
    if (destroy && !instance->IsDestroying()) instance->GetWorld().Destroy(instance);
}

std::vector<Engine::SceneObject*> CharacterAttachments::DetachOrDestroy(Engine::HumanBodyBones bone,
                                                                        bool destroy) {
    std::vector<Engine::SceneObject*> out;
    auto it = attachments_.find(bone);
    if (it == attachments_.end()) return out;
    // The list is moved out and its entry erased before listeners run. One that attaches to this
    // bone then starts a new list and does not disturb the loop.
    std::vector<Attachment> list = std::move(it->second);
    attachments_.erase(it);
    for (const Attachment& a : list) {
        Engine::SceneObject* instance = a.instance.Get();
        // Objects that were destroyed elsewhere are dropped silently: no event, and no place in
        // the result.
        if (!instance || instance->IsDestroying()) continue;
        LetGo(instance, bone, destroy);
        out.push_back(instance);
    }
    return out;
}

std::optional<Engine::HumanBodyBones> CharacterAttachments::Forget(const Engine::SceneObject* instance) {
    for (auto it = attachments_.begin(); it != attachments_.end(); ++it) {
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].instance.Get() != instance) continue;
            // The bone is copied first because erasing the map entry invalidates `it`. Returning
            // at once also keeps the loops from going on with a stale iterator or index.
            const Engine::HumanBodyBones bone = it->first;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (list.empty()) attachments_.erase(it);
            return bone;
        }
    }
    return std::nullopt;
}

bool CharacterAttachments::DetachOrDestroy(Engine::SceneObject* instance, bool destroy) {
    if (!instance) return false;
    const auto bone = Forget(instance);
    if (!bone) return false;
    LetGo(instance, *bone, destroy);
    return true;
}

std::vector<Engine::SceneObject*> CharacterAttachments::Detach(Engine::HumanBodyBones bone) {
    return DetachOrDestroy(bone, false);
}
std::vector<Engine::SceneObject*> CharacterAttachments::Remove(Engine::HumanBodyBones bone) {
    return DetachOrDestroy(bone, true);
}
bool CharacterAttachments::Detach(Engine::SceneObject* instance) {
    return DetachOrDestroy(instance, false);
}
bool CharacterAttachments::Remove(Engine::SceneObject* instance) {
    return DetachOrDestroy(instance, true);
}

namespace {
const Engine::TypeRegistrar<CharacterAttachments, Engine::Component> kAttachments(
    "Storyloom.Characters.CharacterAttachments", [](auto& t) {
        t.Summary("Props and weapons held on the bones of a humanoid model, carried over a model change.");
    });
}  // namespace

}  // namespace Storyloom::Characters
