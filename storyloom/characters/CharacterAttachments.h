#pragma once
/// Props and weapons held on the bones of a humanoid model, remembered per bone so that they can
/// be detached, destroyed, or carried over to a new model (the character animator re-attaches
/// them after a model change).
///
///   attachments->Attach(HumanBodyBones::RightHand, swordTemplate, {0, 0.1f, 0}, {}, Space::Self);
///   attachments->Remove(HumanBodyBones::RightHand);   // destroys the sword

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/animation/Avatar.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Engine {
class Animator;
class SceneObject;
class Template;
class Transform;
}  // namespace Engine

namespace Storyloom::Characters {

class CharacterAttachments : public Engine::Component {
public:
    enum class Space { World = 0, Self = 1 };

    struct Attachment {
        std::shared_ptr<Engine::Template> templateAsset;  ///< what was attached, when a template
        Engine::Ref<Engine::SceneObject> instance;        ///< the object on the bone
        glm::vec3 locPosition{0.0f};                      ///< its pose under the bone
        glm::quat locRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct EventData {
        Engine::SceneObject* attachment = nullptr;
        Engine::HumanBodyBones bone = Engine::HumanBodyBones::Hips;
        bool isDestroy = false;
    };

    Engine::Ref<Engine::Animator> animator;
    Engine::Event<const EventData&> onAttach, onDetach;

    void Setup(Engine::Animator* modelAnimator);
    const std::map<Engine::HumanBodyBones, std::vector<Attachment>>& attachments() const {
        return attachments_;
    }

    /// Attaches a copy of `source` to `bone` and places it (`Space::World`: world pose;
    /// `Space::Self`: pose under the bone). Null (logged) without the bone.
    Engine::SceneObject* Attach(Engine::HumanBodyBones bone, const std::shared_ptr<Engine::Template>& source,
                                const glm::vec3& position, const glm::quat& rotation, Space space);
    /// Attaches `object` itself; one held on another bone moves (its old bone hears it leave).
    Engine::SceneObject* Attach(Engine::HumanBodyBones bone, Engine::SceneObject* object,
                                const glm::vec3& position, const glm::quat& rotation, Space space);
    /// Unparents everything on `bone` (world pose kept); the objects it let go.
    std::vector<Engine::SceneObject*> Detach(Engine::HumanBodyBones bone);
    /// Destroys everything on `bone`.
    std::vector<Engine::SceneObject*> Remove(Engine::HumanBodyBones bone);
    /// False when `instance` was not attached.
    bool Detach(Engine::SceneObject* instance);
    bool Remove(Engine::SceneObject* instance);

private:
    /// The bone's transform on the model, or null with a warning.
    Engine::Transform* BoneOrSay(Engine::HumanBodyBones bone) const;
    Engine::SceneObject* Place(Engine::HumanBodyBones bone, Engine::SceneObject* instance,
                               std::shared_ptr<Engine::Template> source, const glm::vec3& position,
                               const glm::quat& rotation, Space space);
    std::vector<Engine::SceneObject*> DetachOrDestroy(Engine::HumanBodyBones bone, bool destroy);
    bool DetachOrDestroy(Engine::SceneObject* instance, bool destroy);
    void LetGo(Engine::SceneObject* instance, Engine::HumanBodyBones bone, bool destroy);
    /// Drops the record of `instance`; the bone it was on, if any.
    std::optional<Engine::HumanBodyBones> Forget(const Engine::SceneObject* instance);

    std::map<Engine::HumanBodyBones, std::vector<Attachment>> attachments_;
};

}  // namespace Storyloom::Characters
