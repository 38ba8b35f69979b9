/*
 * Finds or creates the instance behind Singleton<T>::Instance() without knowing T: the template
 * hands in typed find, create and count functions. Both paths fill the slot and set created_
 * before calling OnCreate, and apply the scene-load choice after it.
 */
#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

SingletonBase* SingletonBase::Acquire(Engine::World& world, Engine::Ref<SingletonBase>& slot, bool showDebug,
                                      const char* typeName, SingletonBase* (*find)(Engine::World&),
                                      SingletonBase* (*create)(Engine::SceneObject&), size_t (*count)(Engine::World&)) {
    if (SingletonBase* existing = find(world)) {
        slot = Engine::Ref<SingletonBase>(existing);
        if (showDebug && count(world) > 1) {
            std::string message = MSG_MULTI_INSTANCE;
            // The 3 is the length of "{0}"; the message must keep that mark, or find returns npos
            // and replace throws.
            message.replace(message.find("{0}"), 3, existing->GetSceneObject()->name);
            Engine::Log::Warning(message, existing);
        }
        if (showDebug) {
            std::string message = std::string("[Singleton] Using instance already created '") +
                                  existing->GetSceneObject()->name + "'";
            Engine::Log::Info(message, existing);
        }
        // Adopted from a scene: it runs OnCreate once and survives scene loads like a created one.
        if (!existing->created_) {
            existing->created_ = true;
            existing->OnCreate();
            if (existing->ShouldNotDestroyOnLoad()) world.DontDestroyOnLoad(existing->GetSceneObject());
        }
        return existing;
    }
    Engine::SceneObject* object = world.CreateObject(std::string(typeName) + "(singleton)");
    SingletonBase* instance = create(*object);
    // Filled before OnCreate, so an Instance() call made inside it gets this object instead of
    // starting another creation.
    slot = Engine::Ref<SingletonBase>(instance);
    instance->created_ = true;
    if (showDebug) Engine::Log::Info(std::string("[Singleton] Created instance of ") + typeName, instance);
    instance->OnCreate();
    // OnCreate may have destroyed the instance, so it is tested before being used again.
    if (instance->IsAlive() && instance->ShouldNotDestroyOnLoad()) world.DontDestroyOnLoad(object);
    return instance;
}

}  // namespace Storyloom::Core
