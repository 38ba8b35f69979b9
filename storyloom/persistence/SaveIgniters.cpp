/*
 * Turns the save manager's save and load events into trigger runs. Each igniter subscribes in
 * Start, keeps the token, and gives it back in OnDestroy; the profile number sent with the event
 * is ignored.
 */
#include "storyloom/persistence/SaveIgniters.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

namespace {

using ManagerEvent = Engine::Event<int> SaveLoadManager::*;

/// Subscribes `heard` to `event` of the manager for as long as `igniter` lives; 0 without a
/// manager (while quitting).
template <class I>
Engine::Event<int>::Token Listen(ManagerEvent event, I& igniter, void (*heard)(I&)) {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    if (!manager) return 0;
    // The handler holds a Ref, not a bare pointer, so an event that arrives after the igniter is
    // gone does nothing.
    return (manager->*event).Subscribe([self = Engine::Ref<I>(&igniter), heard](int) {
        if (I* live = self.Get()) heard(*live);
    });
}

/// Takes `token` off `event` of the manager, unless the game is quitting (the manager goes too).
void StopListening(ManagerEvent event, Engine::Event<int>::Token& token, const Igniter& igniter) {
    if (!token || igniter.isExitingApplication || igniter.GetWorld().IsQuitting()) return;
    if (SaveLoadManager* manager = SaveLoadManager::Existing()) (manager->*event).Unsubscribe(token);
    // Zero means not subscribed, so a second call returns early.
    token = 0;
}

}  // namespace

void IgniterOnSave::Start() {
    // Runs inside SaveNow before the current profile is switched: in a save to profile 3 while 1
    // is active, the trigger still sees 1.
    token_ = Listen<IgniterOnSave>(&SaveLoadManager::onSave, *this,
                                   [](IgniterOnSave& self) { self.ExecuteTrigger(self.GetSceneObject()); });
}

void IgniterOnSave::OnDestroy() {
    StopListening(&SaveLoadManager::onSave, token_, *this);
}

void IgniterOnLoad::Start() {
    // onLoad is also sent for a load that failed. Saves queued during the load run before this
    // trigger does, and a queued load may already have begun.
    token_ = Listen<IgniterOnLoad>(&SaveLoadManager::onLoad, *this,
                                   [](IgniterOnLoad& self) { self.StartRoutine(self.FireNextFrame()); });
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
