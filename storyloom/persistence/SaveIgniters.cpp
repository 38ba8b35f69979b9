#include "storyloom/persistence/SaveIgniters.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

namespace {

/// Takes `token` off `event` of the manager, unless the game is quitting (the manager goes too).
void StopListening(Engine::Event<int> SaveLoadManager::*event, Engine::Event<int>::Token& token,
                   const Igniter& igniter) {
    if (!token || igniter.isExitingApplication || igniter.GetWorld().IsQuitting()) return;
    if (SaveLoadManager* manager = SaveLoadManager::Existing()) (manager->*event).Unsubscribe(token);
    token = 0;
}

}  // namespace

void IgniterOnSave::Start() {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    if (!manager) return;
    token_ = manager->onSave.Subscribe([self = Engine::Ref<IgniterOnSave>(this)](int) {
        if (IgniterOnSave* igniter = self.Get()) igniter->ExecuteTrigger(igniter->GetSceneObject());
    });
}

void IgniterOnSave::OnDestroy() {
    StopListening(&SaveLoadManager::onSave, token_, *this);
}

void IgniterOnLoad::Start() {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    if (!manager) return;
    token_ = manager->onLoad.Subscribe([self = Engine::Ref<IgniterOnLoad>(this)](int) {
        if (IgniterOnLoad* igniter = self.Get()) igniter->StartRoutine(igniter->FireNextFrame());
    });
}

void IgniterOnLoad::OnDestroy() {
    StopListening(&SaveLoadManager::onLoad, token_, *this);
}

Engine::Routine IgniterOnLoad::FireNextFrame() {
    co_yield nullptr;
    ExecuteTrigger(GetSceneObject());
}

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<IgniterOnSave, Igniter> kIgniterOnSave("Storyloom.Core.IgniterOnSave", [](auto& t) {
    t.Summary("Fires at the start of every save, before the records are collected.");
});
const TypeRegistrar<IgniterOnLoad, Igniter> kIgniterOnLoad("Storyloom.Core.IgniterOnLoad", [](auto& t) {
    t.Summary("Fires one frame after every load has ended.");
});
}  // namespace

}  // namespace Storyloom::Core
