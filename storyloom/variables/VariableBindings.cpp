/*
 * Ties user interface controls to variables. On its first frame a control checks that its variable
 * exists and has a fitting type, shows the value, then subscribes to its own change event and,
 * except for the input field, to the variable's notifications. User edits go out through WriteBack
 * and variable changes come back through Refresh, which sets the control without raising its
 * event, so the two directions do not chase each other. A label only displays, and follows
 * enabling and disabling. The last part holds an action that sets sliders to 0 and the
 * registrations with their design-time checks.
 */
#include "storyloom/variables/VariableBindings.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/math/Angles.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/CompositeFormat.h"
#include "platform/world/World.h"
#include "storyloom/core/catalogue/ActionsVariables.h"
#include "storyloom/core/services/EventSystemManager.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Variables {

using Kind = VariableProperty::GetVarType;
using DT = Variable::DataType;

// ---- The subscription ------------------------------------------------------------------------

void VariableWatch::Start(const VariableProperty& variable, Engine::SceneObject* invoker, Callback onChange) {
    // Dropping the former subscription first means a watch holds at most one, and that starting
    // twice does not report each change twice.
    Stop();
    VariablesEvents& events = VariablesManager::events();
    // The kind and the key are remembered because Stop has to find the listener again without the
    // variable or its owner, which may be gone by then.
    kind_ = variable.GetVariableType();
    // Callers get one callback form for all kinds: a pointer to the name for globals and locals,
    // null for a list.
    auto onName = [onChange](const std::string& name) { onChange(&name); };
    switch (kind_) {
        case Kind::GlobalVariable:
            key_ = variable.GetVariableID();
            token_ = events.SetOnChangeGlobal(onName, key_);
            break;
        case Kind::LocalVariable: {
            Engine::SceneObject* owner = variable.GetLocalVariableSceneObject(invoker);
            // Without an owner there is nothing to listen to. The token is still 0 after Stop, so
            // the watch simply counts as not started.
            if (!owner) return;
            key_ = VariablesEvents::GetLocalID(owner, variable.GetVariableID());
            token_ = events.SetOnChangeLocal(onName, owner, variable.GetVariableID());
            break;
        }
        case Kind::ListVariable: {
            Engine::SceneObject* list = variable.GetListVariableSceneObject(invoker);
            if (!list) return;
            key_ = VariablesEvents::GetListID(list);
            // Reacts to a change at whatever index; the index and both values are dropped, and the
            // callback has to read the variable again.
            token_ = events.StartListenListAny(
                [onChange](int, const Engine::Value&, const Engine::Value&) { onChange(nullptr); }, list);
            break;
        }
    }
}

void VariableWatch::Stop() {
    // Token 0 means no subscription, so stopping twice or before starting does nothing.
    if (!token_) return;
    const EventToken token = token_;
    // Cleared before the early return below, so the watch counts as stopped even when it cannot
    // unsubscribe.
    token_ = 0;
    Engine::World* world = Engine::World::Current();
    // With no world, or one that is shutting down, the event store is not touched.
    if (!world || world->IsQuitting()) return;
    VariablesEvents& events = VariablesManager::events();
    // Generic because the list and the name listeners are kept in separate containers. Looking up
    // with find avoids creating an empty entry for a key that has already gone.
    auto unsubscribe = [&](auto& listeners) {
        if (auto it = listeners.find(key_); it != listeners.end()) it->second.Unsubscribe(token);
    };
    if (kind_ == Kind::ListVariable)
        unsubscribe(events.onListAny);
    else
        unsubscribe(events.onVariableChange);
}

// Returns an empty string when the variable can be found, otherwise a phrase that callers put
// after the binding's name in a warning. The owner of a local or a list is looked up from invoker.
std::string MissingVariable(const VariableProperty& variable, Engine::SceneObject* invoker) {
    const std::string name = "'" + variable.GetVariableID() + "'";
    // An empty name gets its own wording, since quoting it would give just ''. Lists are left out
    // because they are checked by their object, not by a name.
    if (variable.GetVariableType() != Kind::ListVariable && variable.GetVariableID().empty())
        return variable.GetVariableType() == Kind::GlobalVariable ? "names no global variable"
                                                                  : "names no local variable";
    switch (variable.GetVariableType()) {
        case Kind::GlobalVariable:
            return VariablesManager::ExistsGlobal(variable.GetVariableID()) ? ""
                                                                            : "no global variable " + name;
        case Kind::LocalVariable: {
            Engine::SceneObject* owner = variable.GetLocalVariableSceneObject(invoker);
            if (!owner) return "the local variable " + name + " names no object";
            // The Null type is taken as the sign that the owner has no variable of this name.
            if (variable.GetVariableDataType(invoker) != DT::Null) return "";
            return "no local variable " + name + " on " + owner->LogName();
        }
        case Kind::ListVariable: {
            Engine::SceneObject* owner = variable.GetListVariableSceneObject(invoker);
            // Finding the object is enough here; whether the list has a fitting element is left to
            // the type check in BeginBinding.
            if (owner) return "";
            return "the list variable names no object with a list";
        }
    }
    return "";
}

namespace {

// The start of every binding's first frame: wakes the event-system service (so that the pointer
// reaches the control), then checks that `variable` exists and holds one of `types` (the list's
// element type for a list); warns, naming the binding and the control, and returns false when not.
bool BeginBinding(const Engine::Component& binding, const char* bindingName, const char* control,
                  const VariableProperty& variable, std::initializer_list<DT> types, const char* wanted) {
    Core::EventSystemManager::WakeUp();
    Engine::SceneObject* self = binding.GetSceneObject();
    // Existence is tested before the type, so a missing variable is reported as missing and not as
    // one of the wrong type.
    const std::string missing = MissingVariable(variable, self);
    SL_CHECK_V(missing.empty(), false,
               std::string(bindingName) + ": " + missing + "; the " + control + " is not bound", &binding);
    const DT type = variable.GetVariableDataType(self);
    const bool accepted = std::find(types.begin(), types.end(), type) != types.end();
    SL_CHECK_V(accepted, false,
               std::string(bindingName) + ": the variable " + variable.ToString() + " holds " +
                   DataTypeName(type) + ", not " + wanted + "; the " + control + " is not bound",
               &binding);
    return true;
}

}  // namespace

// The design-time counterpart of BeginBinding, called from the registered checks below. A list
// variable has its list field checked in addition, and consequence is the text saying what will
// not work.
void CheckBoundVariable(const VariableProperty& variable, const char* consequence, Engine::Problems& out) {
    Core::CheckVariableField(variable, "variable", consequence, out, /*globalMustExist=*/true);
    if (variable.variableType == Kind::ListVariable)
        Core::CheckListField(variable.list, "variable.list", consequence, out);
}

// ---- Connecting a control and its variable ---------------------------------------------------

namespace {

// Listens to the control's `changed` event, writing each new value back with `write`.
template <class B, class Arg>
void Listen(B& binding, Engine::Event<Arg>& changed, uint64_t& listener, void (B::*write)(Arg)) {
    // The callback holds a Ref instead of the bare pointer, so an event that arrives after the
    // control is gone finds null and does nothing.
    Engine::Ref<B> self(&binding);
    // The returned number is stored in the binding, as Disconnect needs it to unsubscribe.
    listener = changed.Subscribe([self, write](Arg v) {
        if (B* b = self.Get()) (b->*write)(v);
    });
}

// Listens to the variable's notifications, showing each with Refresh.
template <class B>
void Watch(B& binding, VariableWatch& watch) {
    Engine::Ref<B> self(&binding);
    // The name is ignored: Refresh reads the variable afresh in any case.
    watch.Start(binding.variable, binding.GetSceneObject(), [self](const std::string*) {
        if (B* b = self.Get()) b->Refresh();
    });
}

// Undoes Listen and Watch. A control that failed its first-frame check has listener 0 and an
// unstarted watch, so calling this for it is harmless. Pass null for watch when the control does
// not follow its variable.
template <class Arg>
void Disconnect(Engine::Event<Arg>& changed, uint64_t& listener, VariableWatch* watch) {
    if (watch) watch->Stop();
    if (listener) changed.Unsubscribe(listener);
    listener = 0;
}

}  // namespace

// ---- Sliders ---------------------------------------------------------------------------------

void SliderVariable::Start() {
    Engine::Slider::Start();
    // A failed check leaves a working slider that is not connected to anything.
    if (!BeginBinding(*this, "SliderVariable", "slider", variable, {DT::Number}, "a number")) return;
    // The variable's value is shown before the slider's event is connected, so the variable
    // decides the starting position rather than the slider's designed value.
    Refresh();
    Listen(*this, onValueChanged, listener_, &SliderVariable::WriteBack);
    Watch(*this, watch_);
}

void SliderVariable::Refresh() {
    const Engine::Value v = variable.Get(GetSceneObject());
    if (!v.Is(Engine::Value::Type::Number)) return;  // no value: the slider keeps its own
    // Dragging to 0.5 writes 0.5 to the variable, whose notification leads back here; the values
    // already agree, so nothing is set. Setting without notification keeps a real change from
    // being written back again.
    if (!Engine::Approximately(GetValue(), v.AsNumber())) SetValueWithoutNotify(v.AsNumber());
}

void SliderVariable::WriteBack(float value) {
    variable.Set(Engine::Value(value), GetSceneObject());
}

void SliderVariable::OnDestroy() {
    Disconnect(onValueChanged, listener_, &watch_);
}

// Accepts both vector sizes. The chosen axis is tested separately, because it is a matter of the
// component field and not of the variable's type.
void SliderVectorVariable::Start() {
    Engine::Slider::Start();
    if (!BeginBinding(*this, "SliderVectorVariable", "slider", variable, {DT::Vector2, DT::Vector3},
                      "a 2-vector or a 3-vector"))
        return;
    // The third axis of a 2-vector is not there to show or to write.
    if (component == Axis::Z && variable.GetVariableDataType(GetSceneObject()) == DT::Vector2) return;
    Refresh();
    Listen(*this, onValueChanged, listener_, &SliderVectorVariable::WriteBack);
    Watch(*this, watch_);
}

void SliderVectorVariable::Refresh() {
    const Engine::Value v = variable.Get(GetSceneObject());
    const int axis = static_cast<int>(component);
    // Left unset on purpose: the branches below either assign it or return before it is used.
    float shown;
    if (v.Is(Engine::Value::Type::Vector3))
        shown = v.AsVector3()[axis];
    else if (v.Is(Engine::Value::Type::Vector2) && axis < 2)
        shown = v.AsVector2()[axis];
    else
        return;
    if (!Engine::Approximately(GetValue(), shown)) SetValueWithoutNotify(shown);
}

// Reads the whole vector again and replaces one component: with (1, 2, 3), index 1 and value 5 it
// stores (1, 5, 3). Using the current vector instead of a remembered one keeps changes made to the
// other components, for example by sliders bound to them.
void SliderVectorVariable::WriteBack(float value) {
    Engine::SceneObject* self = GetSceneObject();
    const Engine::Value v = variable.Get(self);
    const int axis = static_cast<int>(component);
    if (v.Is(Engine::Value::Type::Vector3)) {
        glm::vec3 vec = v.AsVector3();
        vec[axis] = value;
        variable.Set(Engine::Value(vec), self);
    } else if (v.Is(Engine::Value::Type::Vector2) && axis < 2) {
        glm::vec2 vec = v.AsVector2();
        vec[axis] = value;
        variable.Set(Engine::Value(vec), self);
    }
}

void SliderVectorVariable::OnDestroy() {
    Disconnect(onValueChanged, listener_, &watch_);
}

// ---- Toggle and input field ------------------------------------------------------------------

void ToggleVariable::Start() {
    Engine::Toggle::Start();
    if (!BeginBinding(*this, "ToggleVariable", "toggle", variable, {DT::Bool}, "a Boolean")) return;
    Refresh();
    Listen(*this, onValueChanged, listener_, &ToggleVariable::WriteBack);
    Watch(*this, watch_);
}

void ToggleVariable::Refresh() {
    const Engine::Value v = variable.Get(GetSceneObject());
    // Without a Boolean value the toggle keeps its state. Setting it without notification keeps
    // WriteBack from running in reply.
    if (v.Is(Engine::Value::Type::Bool)) SetIsOnWithoutNotify(v.AsBool());
}

void ToggleVariable::WriteBack(bool on) {
    variable.Set(Engine::Value(on), GetSceneObject());
}

void ToggleVariable::OnDestroy() {
    Disconnect(onValueChanged, listener_, &watch_);
}

// Shows the variable once and then only writes. No watch is started, so later changes to the
// variable do not replace what the user is typing.
void InputFieldVariable::Start() {
    Engine::InputField::Start();
    if (!BeginBinding(*this, "InputFieldVariable", "input field", variable, {DT::String, DT::Number},
                      "text or a number"))
        return;
    const Engine::Value v = variable.Get(GetSceneObject());
    // A null value leaves the designed text in place. Numbers appear in their shortest form, such
    // as 0.1 or 3.
    if (!v.IsNull()) SetTextWithoutNotify(ValueText(v));
    Listen(*this, onValueChanged, listener_, &InputFieldVariable::WriteBack);
}

// The text is handed over as a string even when the variable is a Number. For that type
// Variable::Update takes numeric text and refuses the rest, keeping the former number.
void InputFieldVariable::WriteBack(const std::string& typed) {
    variable.Set(Engine::Value(typed), GetSceneObject());
}

void InputFieldVariable::OnDestroy() {
    // There is no watch to stop, as Start connected only the field's own event.
    Disconnect(onValueChanged, listener_, nullptr);
}

// ---- Label -----------------------------------------------------------------------------------

void TextVariable::Refresh() {
    const Engine::Value v = variable.Get(GetSceneObject());
    // A null value becomes empty text, so the format "Score: {0}" shows "Score: ". Each occurrence
    // of {0} is replaced.
    std::string next = Engine::ReplaceAll(format, "{0}", v.IsNull() ? std::string() : ValueText(v));
    // Unchanged text returns early, so the trace records real changes of the label and not each
    // notification.
    if (next == text) return;
    text = std::move(next);
    GetWorld().GetTrace().Emit("ui.text", this, {{"text", Engine::Value(text)}});
}

void TextVariable::Start() {
    // The first frame: the scene's objects (and the stores a local or list names) all exist now.
    Core::EventSystemManager::WakeUp();
    // Unlike the controls, the label goes on after a missing variable: it warns and still
    // subscribes where it can, so a later notification for that name can fill it in.
    const std::string missing = MissingVariable(variable, GetSceneObject());
    if (!missing.empty())
        Engine::Log::Warning("TextVariable: " + missing + "; the label shows no value", this);
    // Shares the subscribing code with later enables. It depends on IsStarted already being true
    // at this point, otherwise the guard there would return at once.
    OnEnable();
}

void TextVariable::OnEnable() {
    if (!IsStarted() || exitingApplication) return;  // Start subscribes the first time
    // Catches up with changes made while the label was disabled and not subscribed.
    Refresh();
    Engine::Ref<TextVariable> self(this);
    // Start on the watch stops an earlier subscription first, so repeated enabling does not add up
    // listeners.
    watch_.Start(variable, GetSceneObject(), [self](const std::string* name) {
        TextVariable* t = self.Get();
        if (!t) return;
        // A list's change always refreshes; a named one only for the name shown.
        if (!name || (!name->empty() && *name == t->variable.GetVariableID())) t->Refresh();
    });
}

// Shows the latest value once more, then unsubscribes, so a disabled label keeps that text until
// it is enabled again. Both steps are skipped while the application or world is shutting down.
void TextVariable::OnDisable() {
    if (exitingApplication || GetWorld().IsQuitting()) return;
    Refresh();
    watch_.Stop();
}

void TextVariable::OnDestroy() {
    if (exitingApplication || GetWorld().IsQuitting()) return;
    // Harmless after OnDisable, since a stopped watch has token 0.
    watch_.Stop();
}

// ---- Reset -----------------------------------------------------------------------------------

void ResetSliderValue::Start() {
    // Cleared so that a repeated start does not list sliders twice. The list is a snapshot:
    // sliders created after this point are not in it.
    sliders.clear();
    for (Engine::Slider* s : GetWorld().FindObjectsOfType<Engine::Slider>()) sliders.emplace_back(s);
}

bool ResetSliderValue::InstantExecute(Engine::SceneObject*, const Core::ActionArray&, int) {
    // Copied first: a slider's listeners may start or destroy things while the list is walked.
    const std::vector<Engine::Ref<Engine::Slider>> targets = sliders;
    // A slider destroyed since the snapshot, or by a listener during this loop, gives null and is
    // skipped. SetValue is used rather than the silent form, so bound sliders can pass the 0 on to
    // their variables.
    for (const Engine::Ref<Engine::Slider>& ref : targets)
        if (Engine::Slider* s = ref.Get()) s->SetValue(0.0f);
    return true;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Gives the axes the names by which the component field's value is known to the registry.
const EnumRegistrar<SliderVectorVariable::Axis> kAxis("Storyloom.Variables.SliderVectorVariable.Axis",
                                                      {{"X", SliderVectorVariable::Axis::X},
                                                       {"Y", SliderVectorVariable::Axis::Y},
                                                       {"Z", SliderVectorVariable::Axis::Z}});
const TypeRegistrar<SliderVariable, Engine::Slider> kSliderVariable(
    "Storyloom.Variables.SliderVariable", [](auto& t) {
        t.Summary("A slider bound both ways to a variable that holds a number.");
        t.Field("variable", &SliderVariable::variable);
        // Reports the same consequence at design time that BeginBinding warns of on the first
        // frame. The type of the variable is not compared here; that happens at run time.
        t.Check([](const SliderVariable& b, Engine::Problems& out) {
            CheckBoundVariable(b.variable, "the slider is not bound", out);
        });
    });
const TypeRegistrar<SliderVectorVariable, Engine::Slider> kSliderVectorVariable(
    "Storyloom.Variables.SliderVectorVariable", [](auto& t) {
        t.Summary("A slider bound both ways to one component of a 2- or 3-vector variable.");
        t.Field("variable", &SliderVectorVariable::variable);
        t.Check([](const SliderVectorVariable& b, Engine::Problems& out) {
            CheckBoundVariable(b.variable, "the slider is not bound", out);
        });
        t.Field("component", &SliderVectorVariable::component);
    });
const TypeRegistrar<ToggleVariable, Engine::Toggle> kToggleVariable(
    "Storyloom.Variables.ToggleVariable", [](auto& t) {
        t.Summary("A toggle bound both ways to a Boolean variable.");
        t.Field("variable", &ToggleVariable::variable);
        t.Check([](const ToggleVariable& b, Engine::Problems& out) {
            CheckBoundVariable(b.variable, "the toggle is not bound", out);
        });
    });
const TypeRegistrar<InputFieldVariable, Engine::InputField> kInputFieldVariable(
    "Storyloom.Variables.InputFieldVariable", [](auto& t) {
        t.Summary(
            "A text input field that shows a variable on its first frame and writes every edit into it.");
        t.Field("variable", &InputFieldVariable::variable);
        t.Check([](const InputFieldVariable& b, Engine::Problems& out) {
            CheckBoundVariable(b.variable, "the input field is not bound", out);
        });
    });
const TypeRegistrar<TextVariable, Engine::Text> kTextVariable(
    "Storyloom.Variables.TextVariable", [](auto& t) {
        t.Summary("A text label showing a variable's value through a format with {0}.");
        t.Field("format", &TextVariable::format);
        t.Field("variable", &TextVariable::variable);
        // The consequence differs from the controls because a label without its variable still
        // runs and just shows no value.
        t.Check([](const TextVariable& b, Engine::Problems& out) {
            CheckBoundVariable(b.variable, "the label shows no value", out);
        });
        t.State("exitingApplication", &TextVariable::exitingApplication);
    });
const TypeRegistrar<ResetSliderValue, Core::IAction> kResetSliderValue(
    "Storyloom.Variables.ResetSliderValue",
    [](auto& t) { t.Summary("Sets every slider of the loaded scenes to 0."); });

}  // namespace
}  // namespace Storyloom::Variables
