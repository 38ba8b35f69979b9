/*
 * Ties a component to the save manager: Start registers it, and OnDestroy marks it destroyed and
 * hands it over, both only during play. Derived classes must settle their state before calling
 * this OnDestroy.
 */
#include "storyloom/persistence/RememberBase.h"

#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

bool RememberBase::InPlay() const { return !exitingApplication && !SaveLoadManager::IsExiting(); }

void RememberBase::Start() {
    if (!InPlay()) return;
    if (auto* manager = SaveLoadManager::Instance()) manager->Initialize(this, SaveLoadManager::DEFAULT_PRIORITY, false);
}

void RememberBase::OnDestroy() {
    if (!InPlay()) return;
    // Set before the manager takes the latest record, so GetSaveData must still answer with this
    // flag on.
    isDestroyed = true;
    if (auto* manager = SaveLoadManager::Existing()) manager->OnDestroyIGameSave(this);
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<RememberBase, GlobalID> kRememberBase("Storyloom.Core.RememberBase",
                                                                  [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
