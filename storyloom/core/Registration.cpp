// Registers the event and action runtime's types with the type registry, so scene files can hold
// them and the runner's catalogue lists them. One block per class, one line per field.
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/Conditions.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/EventDispatchManager.h"
#include "storyloom/core/services/RoutinesManager.h"
#include "storyloom/core/services/TimeManager.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

// The registrars are namespace-scope constants that do their work in their constructors, during
// static initialization; nothing in this file reads them afterwards. An empty lambda, as here,
// registers the type under its name without adding fields.
const TypeRegistrar<IAction, Component> kIAction("Storyloom.Core.IAction", [](auto&) {});
// The string and the member pointer are independent: renaming the C++ member leaves the registered
// name as it was, while editing the string changes the name under which the field is known.
const TypeRegistrar<IActionsList, Component> kIActionsList("Storyloom.Core.IActionsList", [](auto& t) {
    t.Field("actions", &IActionsList::actions);
    t.Field("executingIndex", &IActionsList::executingIndex);
    t.Field("isExecuting", &IActionsList::isExecuting);
    t.Field("cancelExecution", &IActionsList::cancelExecution);
});
const TypeRegistrar<Actions, Component> kActions("Storyloom.Core.Actions", [](auto& t) {
    t.Field("actionsList", &Actions::actionsList);
    t.Field("runInBackground", &Actions::runInBackground);
    t.Field("destroyAfterFinishing", &Actions::destroyAfterFinishing);
    t.Field("isDestroyed", &Actions::isDestroyed);
    // `Execute` is overloaded, so its address is ambiguous without the cast, which picks the
    // version without parameters. That one forwards to `Execute(nullptr, {})`, so a run started
    // through this entry has no invoker.
    t.Message("Execute", static_cast<void (Actions::*)()>(&Actions::Execute));
    // `Stop` has a single signature and needs no cast.
    t.Message("Stop", &Actions::Stop);
});
const TypeRegistrar<ICondition, Component> kICondition("Storyloom.Core.ICondition", [](auto&) {});
const TypeRegistrar<IConditionsList, Component> kIConditionsList(
    "Storyloom.Core.IConditionsList", [](auto& t) { t.Field("conditions", &IConditionsList::conditions); });
const TypeRegistrar<Clause, Component> kClause("Storyloom.Core.Clause", [](auto& t) {
    t.Field("description", &Clause::description);
    t.Field("conditionsList", &Clause::conditionsList);
    t.Field("actions", &Clause::actions);
    t.Field("isExpanded", &Clause::isExpanded);
});
const TypeRegistrar<Conditions, Component> kConditions("Storyloom.Core.Conditions", [](auto& t) {
    t.Field("clauses", &Conditions::clauses);
    t.Field("defaultActions", &Conditions::defaultActions);
    // The cast again selects the overload without parameters, here `Interact()`. It forwards a
    // null target and empty parameters, so every clause is checked without an invoker.
    t.Message("Interact", static_cast<void (Conditions::*)()>(&Conditions::Interact));
});

const TypeRegistrar<HookPlayer, Component> kHookPlayer("Storyloom.Core.HookPlayer", [](auto&) {});
const TypeRegistrar<HookCamera, Component> kHookCamera("Storyloom.Core.HookCamera", [](auto&) {});
const TypeRegistrar<GlobalID, Component> kGlobalID("Storyloom.Core.GlobalID", [](auto& t) {
    t.Field("gid", &GlobalID::gid);
    t.Field("exitingApplication", &GlobalID::exitingApplication);
});

// Runs of actions depend on this service: `Actions::Execute` drops a start while
// `RoutinesManager::Instance()` is null.
const TypeRegistrar<RoutinesManager, Component> kRoutinesManager("Storyloom.Core.RoutinesManager", [](auto&) {});
const TypeRegistrar<EventDispatchManager, Component> kEventDispatchManager("Storyloom.Core.EventDispatchManager",
                                                                           [](auto&) {});
// Of the three services registered here, only this one exposes a field.
const TypeRegistrar<TimeManager, Component> kTimeManager("Storyloom.Core.TimeManager",
                                                         [](auto& t) { t.Field("iterateTime", &TimeManager::iterateTime); });

}  // namespace
}  // namespace Storyloom::Core
