/*
 * Passes single requests from an action list to the time manager and the application: a new time
 * scale, a request to quit, a web address to open. None of the actions waits for a result, and
 * each reports itself finished at once.
 */
#include "storyloom/core/catalogue/ActionsApplication.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/Application.h"
#include "platform/world/World.h"
#include "storyloom/core/services/TimeManager.h"

namespace Storyloom::Core {

bool ActionTimescale::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // The manager may be absent. The time scale property is then not evaluated, and the action
    // still counts as finished.
    if (TimeManager* time = TimeManager::Instance())
        time->SetTimeScale(timeScale.GetValue(target), TimeManager::LAYER_DEFAULT);
    return true;
}

bool ActionQuit::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    Engine::Application::Of(GetWorld()).Quit();
    return true;
}

bool ActionOpenURL::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // A refused address has been reported, naming this action: the list goes on.
    (void)Engine::Application::Of(GetWorld()).OpenURL(link.GetValue(target), this);
    return true;
}

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<ActionTimescale, IAction> kActionTimescale("Storyloom.Core.ActionTimescale", [](auto& t) {
    t.Summary("Sets the game's time scale (1 normal, 0 stopped).");
    t.Field("timeScale", &ActionTimescale::timeScale);
});
const TypeRegistrar<ActionQuit, IAction> kActionQuit("Storyloom.Core.ActionQuit", [](auto& t) {
    t.Summary("Asks the application to quit.");
});
const TypeRegistrar<ActionOpenURL, IAction> kActionOpenURL("Storyloom.Core.ActionOpenURL", [](auto& t) {
    t.Summary("Opens an http or https address in the player's web browser.");
    t.Field("link", &ActionOpenURL::link);
    t.Check([](const ActionOpenURL& action, Engine::Problems& out) {
        // An address taken from a variable is known only during a run, so the check is limited to
        // a literal one.
        if (action.link.optionIndex != Variables::PropertyOption::Value) return;
        // RefusalOf returns null for an address it accepts, and otherwise the reason, worded to
        // fit in the middle of the message.
        if (const char* why = Engine::Application::RefusalOf(action.link.value))
            out.push_back("link: \"" + action.link.value + "\" " + why + "; it will not be opened");
    });
});

}  // namespace

}  // namespace Storyloom::Core
