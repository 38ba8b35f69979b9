/*
 * Changes, reads and walks list variables on behalf of the object an action runs for. Five of the
 * actions do their work inside one InstantExecute call and return true even when there was nothing
 * to do. The loop is a coroutine instead: it fixes its list and its Actions or Conditions at the
 * start, then takes the elements in turn with the element's object as invoker, waiting for an
 * action list to finish before it moves on. The registrars at the end describe the fields and the
 * problems to report for reflection.
 */
#include "storyloom/variables/ListVariableActions.h"

#include <glm/geometric.hpp>
#include <memory>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

using Engine::Value;

namespace {

/// The list `helper` selects for `invoker`; null, with a warning from `action`, when there is none.
ListVariables* FindList(const HelperListVariable& helper, Engine::SceneObject* invoker,
                        const Core::IAction* action, const char* name) {
    ListVariables* list = helper.GetListVariables(invoker);
    SL_CHECK_V(list, nullptr, std::string(name) + ": no list variable found; nothing is done", action);
    return list;
}

/// The scene object an element holds, if it still exists.
Engine::SceneObject* ExistingObject(const Value& value) {
    Engine::SceneObject* object = Core::SceneObjectOf(value);
    // An object that is already being destroyed counts as gone although its pointer is not null,
    // so Pick and the loop pass it over.
    return object && !object->IsDestroying() ? object : nullptr;
}

Value ObjectValue(Engine::SceneObject* object) {
    return Value::SceneObject(Engine::Ref<Engine::Object>(object));
}

}  // namespace

bool ActionListVariableAdd::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    ListVariables* list = FindList(listVariables, target, this, "ActionListVariableAdd");
    if (!list) return true;
    Engine::SceneObject* object = item.GetSceneObject(target);
    // The null test has to come first, since IsDestroying is called through the pointer. Whether
    // the object fits the list's type is left to Push, which refuses a value that does not.
    SL_CHECK_V(object && !object->IsDestroying(), true,
               "ActionListVariableAdd: item " + item.ToString() + " is no object; nothing is added", this);
    list->Push(ObjectValue(object), listVariables.select, listVariables.index);
    return true;
}

bool ActionListVariableRemove::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    ListVariables* list = FindList(listVariables, target, this, "ActionListVariableRemove");
    // An empty list is filtered out here because Remove would warn about it: First resolves to
    // index 0, which is out of range when the count is 0. An index of 5 in a list of three still
    // gets through, and Remove then warns and takes nothing out.
    if (list && list->Count() > 0) list->Remove(listVariables.select, listVariables.index);
    return true;
}

bool ActionListVariableClear::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    ListVariables* list = FindList(listVariables, target, this, "ActionListVariableClear");
    if (!list) return true;
    // Going down keeps the indexes still to be visited valid, since a removal shifts only the
    // elements after it. With empty elements at 1 and 2 of three, index 2 goes, then 1, and 0 is
    // kept; going up, the removal at 1 would move the second empty one into place 1 and the walk
    // would step past it.
    for (int i = list->Count() - 1; i >= 0; --i) {
        // A reference whose object is gone reads as no value.
        if (clear == ClearType::ClearAll || list->Elements()[static_cast<size_t>(i)].Get().IsNull())
            list->Remove(i);
    }
    return true;
}

bool ActionListVariableIterator::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    ListVariables* list = FindList(listVariables, target, this, "ActionListVariableIterator");
    if (!list) return true;
    switch (operation) {
        case Operation::VariableToIterator:
            // The list clamps the number: in a list of three, 7 puts the cursor on 2 and -4 on 0,
            // while an empty list gets -1.
            list->SetInterator(pointer.GetInt(target));
            break;
        case Operation::IteratorToVariable:
            // The cursor is written as it stands, so -1 comes out as -1.0 when the list was empty
            // at the time the cursor was set.
            variable.Set(Value(static_cast<float>(list->iterator)), target);
            break;
        case Operation::IteratorToNext:
            list->NextIterator();
            break;
        case Operation::IteratorToPrevious:
            list->PrevIterator();
            break;
    }
    return true;
}

// Makes one pass over the elements and keeps the best candidate so far. It goes through Elements
// because Get would move the list's cursor to each index it returned.
Engine::SceneObject* ActionListVariableSelect::Pick(Engine::SceneObject* invoker) const {
    ListVariables* list = fromListVariables.GetListVariables(invoker);
    Engine::SceneObject* from = to.GetSceneObject(invoker);
    // The reference object is not left out of the search: if it is an element itself, its distance
    // is 0, and Nearest picks it unless an earlier element stands at the same position.
    if (!list || !from || from->IsDestroying()) return nullptr;
    const glm::vec3 origin = from->GetTransform().Position();
    Engine::SceneObject* best = nullptr;
    // This starting value is never compared, because the first candidate is taken on the null test
    // of best. Without that test Nearest would find nothing, as no distance is below 0.
    float bestDistance = 0.0f;
    for (const Variable& element : list->Elements()) {
        Engine::SceneObject* object = ExistingObject(element.Get());
        if (!object) continue;
        const glm::vec3 d = object->GetTransform().Position() - origin;
        // The squared distance orders the candidates as the distance would and saves the square
        // root: offsets (3, 4, 0) and (0, 0, 6) give 25 and 36, so the first is nearer.
        const float distance = glm::dot(d, d);
        // Strict comparisons: of elements at the same distance, the earlier one stays.
        if (!best || (select == Select::Nearest ? distance < bestDistance : distance > bestDistance)) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

bool ActionListVariableSelect::InstantExecute(Engine::SceneObject* target, const Core::ActionArray&, int) {
    // With no candidate the variable keeps its former value, so a result of an earlier run can
    // still be in it.
    if (Engine::SceneObject* picked = Pick(target)) assignToVariable.Set(ObjectValue(picked), target);
    return true;
}

// ---------------------------------------------------------------------------------------------

Engine::Routine ActionListVariableLoop::Execute(Engine::SceneObject* target,
                                                const Core::ActionArray& runningIn, int) {
    // The loop reads its own fields to its end, even when its object is destroyed meanwhile.
    Engine::SceneObject* own = GetSceneObject();
    const auto self = own ? own->KeepAlive(this) : nullptr;
    // Stop only raises this flag, so it must be lowered here or a Stop from an earlier run would
    // end this one before its first element.
    forceStop = false;
    // The list and the components are held as Refs because they may be destroyed while the
    // coroutine is suspended; a Ref to a destroyed one tests false, where a raw pointer would
    // dangle.
    Engine::Ref<ListVariables> list(listVariables.GetListVariables(target));
    Engine::Ref<Core::Actions> runs;
    Engine::Ref<Core::Conditions> asks;
    switch (source) {
        case Source::Actions:
            runs = actions;
            break;
        case Source::Conditions:
            asks = conditions;
            break;
        case Source::VariableWithActions:
        case Source::VariableWithConditions:
            // The variable is read once, before the first element, so writing another object into
            // it during the run does not change which component is used.
            if (Engine::SceneObject* holder = ExistingObject(variable.Get(target))) {
                if (source == Source::VariableWithActions)
                    runs = holder->GetComponent<Core::Actions>();
                else
                    asks = holder->GetComponent<Core::Conditions>();
            }
            break;
    }
    const bool usesActions = source == Source::Actions || source == Source::VariableWithActions;
    // With nothing to run, the routine still yields once before it ends, as it does after a full
    // run.
    if (!list || (usesActions ? !runs : !asks)) {
        co_yield 0;
        co_return;
    }
    // i counts positions, not elements. If A is removed from A, B, C while its actions run, the
    // list becomes B, C and the next step, i = 1, takes C.
    for (int i = 0; list && i < list->Count() && !forceStop; ++i) {
        // Get also moves the list's cursor to i, so actions that read the Current position find
        // the element being handled, unless something else has moved the cursor. The loop itself
        // goes by i, so such a move does not disturb it.
        Variable* element = list->Get(i);
        Engine::Ref<Engine::SceneObject> invoker(element ? ExistingObject(element->Get()) : nullptr);
        if (!invoker) continue;
        // Lowered for each element that has an object. The conditions branch below does not raise
        // it again, as it has no completion to wait for.
        executionComplete = false;
        if (!usesActions) {
            // Fetched again for each element, because the conditions run for the previous one may
            // have destroyed the component.
            Core::Conditions* c = asks.Get();
            if (!c) break;
            // There is no wait after this call, so the loop goes straight on to the next element.
            c->Interact(invoker.Get(), {});
            continue;
        }
        Core::IActionsList* run = runs ? runs->GetList() : nullptr;
        if (!run) break;
        // The list this loop runs in cannot finish while the loop waits for it.
        if (&run->actions == &runningIn) {
            Engine::Log::Warning(
                "ActionListVariableLoop: its actions are the list it runs in, which cannot finish "
                "while the loop waits; the loop ends",
                this);
            break;
        }
        // From here on the list is reached through the Ref, since it may be destroyed during
        // either of the two waits below.
        const Engine::Ref<Core::IActionsList> running(run);
        // A list already running (started elsewhere) is waited for first: it is never run twice.
        if (run->isExecuting)
            co_yield Engine::Wait::Until(
                [this, running] { return forceStop || !running || !running->isExecuting; });
        // All three may have changed during the wait, so they are tested again before the list is
        // started.
        if (forceStop || !running || !runs) break;
        // The flag belongs to this run: the callback may come after the loop has ended.
        auto complete = std::make_shared<bool>(false);
        running->Execute(invoker.Get(), [complete] { *complete = true; }, {});
        // The raw pointer stays valid for the wait, because complete is a local of the suspended
        // coroutine and keeps the flag alive. The callback has its own share, so a late call still
        // writes to live memory.
        const bool* done = complete.get();
        // The order of the tests matters: a list that has finished, or is gone, ends the wait
        // before Stop could be called on it. After a forced stop the wait ends at once, without
        // waiting for the callback.
        co_yield Engine::Wait::Until([this, running, done] {
            if (*done || !running) return true;
            if (forceStop) running->Stop();
            return forceStop;
        });
        // Takes the flag of this run, so it stays false when the wait ended through a stop or a
        // destroyed list and the callback has not come.
        executionComplete = *complete;
    }
    co_yield 0;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Gives the list fields of all the actions here the same wording for what an unusable list leads
// to.
void CheckList(const HelperListVariable& list, const std::string& field, Engine::Problems& out) {
    Core::CheckListField(list, field, "nothing is done", out);
}

const EnumRegistrar<ActionListVariableClear::ClearType> kClearType(
    "Storyloom.Variables.ActionListVariableClear.ClearType",
    {{"ClearAll", ActionListVariableClear::ClearType::ClearAll},
     {"ClearEmpty", ActionListVariableClear::ClearType::ClearEmpty}});
using Operation = ActionListVariableIterator::Operation;
const EnumRegistrar<Operation> kOperation("Storyloom.Variables.ActionListVariableIterator.Operation",
                                          {{"VariableToIterator", Operation::VariableToIterator},
                                           {"IteratorToVariable", Operation::IteratorToVariable},
                                           {"IteratorToNext", Operation::IteratorToNext},
                                           {"IteratorToPrevious", Operation::IteratorToPrevious}});
const EnumRegistrar<ActionListVariableSelect::Select> kSelect(
    "Storyloom.Variables.ActionListVariableSelect.Select",
    {{"Nearest", ActionListVariableSelect::Select::Nearest},
     {"Farthest", ActionListVariableSelect::Select::Farthest}});
using Source = ActionListVariableLoop::Source;
const EnumRegistrar<Source> kSource("Storyloom.Variables.ActionListVariableLoop.Source",
                                    {{"Actions", Source::Actions},
                                     {"Conditions", Source::Conditions},
                                     {"VariableWithActions", Source::VariableWithActions},
                                     {"VariableWithConditions", Source::VariableWithConditions}});

const TypeRegistrar<ActionListVariableAdd, Core::IAction> kAdd(
    "Storyloom.Variables.ActionListVariableAdd", [](auto& t) {
        t.Summary("Inserts an object into a list variable (at the front by default).");
        t.Field("listVariables", &ActionListVariableAdd::listVariables);
        t.Field("item", &ActionListVariableAdd::item);
        t.Check([](const ActionListVariableAdd& a, Engine::Problems& out) {
            CheckList(a.listVariables, "listVariables", out);
            // Only a directly named object can be judged without an invoker; for the other targets
            // the test in InstantExecute decides.
            if (a.item.target == Core::TargetSceneObject::Target::SceneObject && !a.item.sceneObject.Get())
                out.push_back("item: names no object; nothing is added");
        });
    });
const TypeRegistrar<ActionListVariableRemove, Core::IAction> kRemove(
    "Storyloom.Variables.ActionListVariableRemove", [](auto& t) {
        t.Summary("Removes one element of a list variable (the first by default).");
        t.Field("listVariables", &ActionListVariableRemove::listVariables);
        t.Check([](const ActionListVariableRemove& a, Engine::Problems& out) {
            CheckList(a.listVariables, "listVariables", out);
        });
    });
const TypeRegistrar<ActionListVariableClear, Core::IAction> kClear(
    "Storyloom.Variables.ActionListVariableClear", [](auto& t) {
        t.Summary("Removes every element of a list variable, or only the empty ones.");
        t.Field("clear", &ActionListVariableClear::clear);
        t.Field("listVariables", &ActionListVariableClear::listVariables);
        t.Check([](const ActionListVariableClear& a, Engine::Problems& out) {
            CheckList(a.listVariables, "listVariables", out);
        });
    });
const TypeRegistrar<ActionListVariableIterator, Core::IAction> kIterator(
    "Storyloom.Variables.ActionListVariableIterator", [](auto& t) {
        t.Summary("Sets, reads or steps the cursor of a list variable.");
        t.Field("operation", &ActionListVariableIterator::operation);
        t.Field("listVariables", &ActionListVariableIterator::listVariables);
        t.Field("variable", &ActionListVariableIterator::variable);
        t.Field("pointer", &ActionListVariableIterator::pointer);
        t.Check([](const ActionListVariableIterator& a, Engine::Problems& out) {
            CheckList(a.listVariables, "listVariables", out);
            // The other operations do not touch the variable, so an unset one is reported for this
            // operation alone.
            if (a.operation == Operation::IteratorToVariable)
                Core::CheckVariableField(a.variable, "variable", "nothing is written", out, true);
        });
    });
const TypeRegistrar<ActionListVariableSelect, Core::IAction> kSelectAction(
    "Storyloom.Variables.ActionListVariableSelect", [](auto& t) {
        t.Summary("Writes the list's object nearest to (or farthest from) an object into a variable.");
        t.Field("fromListVariables", &ActionListVariableSelect::fromListVariables);
        t.Field("select", &ActionListVariableSelect::select);
        t.Field("to", &ActionListVariableSelect::to);
        t.Field("assignToVariable", &ActionListVariableSelect::assignToVariable);
        t.Check([](const ActionListVariableSelect& a, Engine::Problems& out) {
            CheckList(a.fromListVariables, "fromListVariables", out);
            Core::CheckVariableField(a.assignToVariable, "assignToVariable", "nothing is written", out, true);
        });
    });
const TypeRegistrar<ActionListVariableLoop, Core::IAction> kLoop(
    "Storyloom.Variables.ActionListVariableLoop", [](auto& t) {
        t.Summary("Runs actions or conditions once for each object of a list variable, one after the other.");
        t.Field("listVariables", &ActionListVariableLoop::listVariables);
        t.Field("source", &ActionListVariableLoop::source);
        t.Field("actions", &ActionListVariableLoop::actions);
        t.Field("conditions", &ActionListVariableLoop::conditions);
        t.Field("variable", &ActionListVariableLoop::variable);
        // Registered as state, apart from the designed fields, because Execute resets and rewrites
        // both during a run.
        t.State("executionComplete", &ActionListVariableLoop::executionComplete);
        t.State("forceStop", &ActionListVariableLoop::forceStop);
        t.Check([](const ActionListVariableLoop& a, Engine::Problems& out) {
            CheckList(a.listVariables, "listVariables", out);
            // Only the field that the chosen source reads is checked: with source Conditions, an
            // empty actions field is no problem.
            if (a.source == Source::Actions && !a.actions.Get())
                out.push_back("actions: names no Actions; the loop does nothing");
            else if (a.source == Source::Conditions && !a.conditions.Get())
                out.push_back("conditions: names no Conditions; the loop does nothing");
            else if (a.source == Source::VariableWithActions || a.source == Source::VariableWithConditions)
                Core::CheckVariableField(a.variable, "variable", "the loop does nothing", out, true);
        });
    });
}  // namespace

}  // namespace Storyloom::Variables
