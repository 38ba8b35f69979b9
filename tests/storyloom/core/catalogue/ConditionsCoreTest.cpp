// The general conditions, checked the way a game checks them: through a condition list, against
// the invoker of the run, in a world with a player, a guard, a lamp and some rigid bodies.
#include <gtest/gtest.h>

#include <functional>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/physics/Rigidbody.h"
#include "storyloom/core/catalogue/ConditionsCore.h"
#include "storyloom/core/hooks/IHook.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Target = TargetSceneObject::Target;

namespace {

// A behaviour component with nothing else to it: the lamp switched on and off.
struct Light : Engine::Component {};

// A small world that holds one object for each situation the conditions tell apart. New creates a
// condition, the test sets its fields, and Holds puts it in a condition list and returns the
// list's answer. Conditions and lists sit together on the "Lists" object, away from the objects
// being examined.
class ConditionsCore : public Testing::TestWorld {
public:
    void SetUp() override {
        player = Make("Player");
        // Makes this object the one Target::Player resolves to. No camera hook is added anywhere,
        // so Target::Camera resolves to nothing, and the cases use it as a missing object.
        player->AddComponent<HookPlayer>();
        guard = Make("Guard");
        guard->tag = "Enemy";
        auto* parent = Make("Cellar");
        child = Make("Torch", &parent->GetTransform());
        // Only the parent is switched off. The torch keeps its own active flag but is not active
        // in the scene, which is the difference the "active itself" cases are about.
        parent->SetActive(false);
        lamp = Make("Lamp")->AddComponent<Light>();
        // With `lamp` and `inCellar` this covers three states: enabled on an active object,
        // disabled on an active object, and enabled on an object that is inactive through its
        // parent.
        unlit = Make("Unlit")->AddComponent<Light>();
        unlit->SetEnabled(false);
        inCellar = child->AddComponent<Light>();
        crate = Make("Crate");
        crate->AddComponent<Engine::Rigidbody>()->isKinematic = true;
        ball = Make("Ball");
        // Without gravity the body does not start to fall, yet it stays dynamic, unlike the
        // kinematic crate.
        ball->AddComponent<Engine::Rigidbody>()->useGravity = false;
        sleeper = Make("Sleeper");
        sleeper->AddComponent<Engine::Rigidbody>()->useGravity = false;
        statue = Make("Statue");
        auto* gone = Make("Gone");
        // The reference is taken while the object still exists, so after the frame below it refers
        // to something destroyed, as a field set by a designer would.
        goneRef = gone;
        world->Destroy(gone);
        RunFrames(1);  // bodies enter the physics world; the destroy completes
        // Has to come after the frame in which the bodies enter the physics world. The table test
        // runs no further frame, so the sleeper is still asleep when it is checked.
        sleeper->GetComponent<Engine::Rigidbody>()->Sleep();
        lists = Make("Lists");
    }

    /// The answer of a condition list holding only `condition`, for `invoker`.
    bool Holds(ICondition& condition, Engine::SceneObject* invoker) {
        // A new list for each call, so earlier conditions cannot influence the answer. The
        // condition is referred to, not copied: state it keeps between checks, such as the
        // position of a pattern, carries over from one call of Holds to the next.
        auto* list = lists->AddComponent<IConditionsList>();
        list->conditions.push_back(Engine::Ref<ICondition>(&condition));
        return list->Check(invoker, {});
    }
    template <class C>
    C& New() {
        // The same object may carry several conditions of one type; the input test puts four
        // ConditionInputKey on it and keeps references to them while more components are added.
        return *lists->AddComponent<C>();
    }
    // A target that names one particular object, as opposed to one found by its role in the run.
    // It is static so that the table's helper lambdas can use it without capturing the fixture.
    static TargetSceneObject Fixed(Engine::SceneObject* o) {
        TargetSceneObject t(Target::SceneObject);
        t.sceneObject = o;
        return t;
    }

    Engine::SceneObject *player, *guard, *child, *crate, *ball, *sleeper, *statue, *lists;
    Light *lamp, *unlit, *inCellar;
    // A Ref and not a plain pointer like the others, because its object is already destroyed when
    // the tests begin.
    Engine::Ref<Engine::SceneObject> goneRef;
};

// One row of the table: a function that builds the condition from the fixture, and the answer the
// list should give.
struct Case {
    const char* what;
    std::function<ICondition&(ConditionsCore&)> make;
    bool expected;
};

// The helpers below each take the settings of one kind of condition and return the function that
// creates it later, inside the loop. This keeps a row of the table to a single line.
TEST_F(ConditionsCore, EachConditionAnswersAsTheDesignerExpects) {
    using C = ConditionsCore;
    const auto simple = [](bool satisfied) {
        // Captured by value, here and in the helpers below, because the inner lambda is called
        // long after the helper's own parameters are gone.
        return [satisfied](C& f) -> ICondition& {
            auto& c = f.New<ConditionSimple>();
            c.satisfied = satisfied;
            return c;
        };
    };
    const auto exists = [](TargetSceneObject t) {
        return [t](C& f) -> ICondition& {
            auto& c = f.New<ConditionExistsObject>();
            c.target = t;
            return c;
        };
    };
    // Takes a function that yields the target, not the target itself, since the target may be one
    // of the fixture's objects and is looked up only when the condition is made.
    const auto active = [](std::function<TargetSceneObject(C&)> t, bool isActive) {
        return [t, isActive](C& f) -> ICondition& {
            auto& c = f.New<ConditionActiveObject>();
            c.target = t(f);
            c.isActive.value = isActive;
            return c;
        };
    };
    const auto tag = [](Target kind, const char* name) {
        return [kind, name](C& f) -> ICondition& {
            auto& c = f.New<ConditionTag>();
            // Target::SceneObject stands for the guard in these rows; other kinds are resolved by
            // the condition itself when it is checked.
            c.targetSceneObject = kind == Target::SceneObject ? Fixed(f.guard) : TargetSceneObject(kind);
            c.conditionTag = name;
            return c;
        };
    };
    using Status = ConditionEnabledComponent::CheckStatus;
    const auto enabled = [](std::function<Engine::Component*(C&)> component, Status state) {
        return [component, state](C& f) -> ICondition& {
            auto& c = f.New<ConditionEnabledComponent>();
            // May be null, for the rows that have no component at all.
            c.component = component(f);
            c.state = state;
            return c;
        };
    };
    using Body = ConditionRigidbody::Condition;
    const auto body = [](std::function<TargetSceneObject(C&)> t, Body condition) {
        return [t, condition](C& f) -> ICondition& {
            auto& c = f.New<ConditionRigidbody>();
            c.target = t(f);
            c.condition = condition;
            return c;
        };
    };
    // Picks an object by pointer to member: object(&C::crate) gives a function that reads f.crate
    // and wraps it in a fixed target.
    const auto object = [](Engine::SceneObject* C::*member) {
        return [member](C& f) { return Fixed(f.*member); };
    };
    // A fixed target with no object set, so it resolves to nothing.
    const auto nothing = [](C&) { return TargetSceneObject(Target::SceneObject); };
    const auto torch = [](C& f) { return Fixed(f.child); };

    // The rows on missing things are the ones to watch. With no object or no component, the
    // "active" and "enabled" conditions answer false for both settings, so IsDisabled is not
    // simply the opposite of IsEnabled. The rigid body condition differs: a target that resolves
    // to nothing answers true, while an object without a body answers false.
    const Case cases[] = {
        {"simple, satisfied", simple(true), true},
        {"simple, not satisfied", simple(false), false},
        {"exists: the player", exists(TargetSceneObject(Target::Player)), true},
        {"exists: the invoker", exists(TargetSceneObject(Target::Invoker)), true},
        {"exists: the camera, with no camera hook", exists(TargetSceneObject(Target::Camera)), false},
        {"exists: a fixed object that was destroyed",
         [](C& f) -> ICondition& {
             auto& c = f.New<ConditionExistsObject>();
             // Passes on the stale reference itself, so the condition has to notice that the
             // object behind it is gone.
             c.target.sceneObject = f.goneRef;
             return c;
         },
         false},
        {"active: an active object, isActive true", active(object(&C::guard), true), true},
        {"active: an active object, isActive false", active(object(&C::guard), false), false},
        {"active: active itself under an inactive parent, isActive false", active(torch, false), true},
        {"active: active itself under an inactive parent, isActive true", active(torch, true), false},
        {"active: no object, isActive true", active(nothing, true), false},
        {"active: no object, isActive false", active(nothing, false), false},
        {"tag: the guard is an Enemy", tag(Target::SceneObject, "Enemy"), true},
        {"tag: the guard is not a Friend", tag(Target::SceneObject, "Friend"), false},
        {"tag: the player (Untagged) is not an Enemy", tag(Target::Player, "Enemy"), false},
        {"tag: no object has no tag, not even an empty one", tag(Target::Camera, ""), false},
        {"enabled component, IsEnabled", enabled([](C& f) { return f.lamp; }, Status::IsEnabled), true},
        {"enabled component, IsDisabled", enabled([](C& f) { return f.lamp; }, Status::IsDisabled), false},
        {"disabled component, IsEnabled", enabled([](C& f) { return f.unlit; }, Status::IsEnabled), false},
        {"disabled component, IsDisabled", enabled([](C& f) { return f.unlit; }, Status::IsDisabled), true},
        {"enabled component on an inactive object, IsEnabled",
         enabled([](C& f) { return f.inCellar; }, Status::IsEnabled), false},
        {"enabled component on an inactive object, IsDisabled",
         enabled([](C& f) { return f.inCellar; }, Status::IsDisabled), true},
        {"no component, IsEnabled", enabled([](C&) { return nullptr; }, Status::IsEnabled), false},
        {"no component, IsDisabled", enabled([](C&) { return nullptr; }, Status::IsDisabled), false},
        {"rigidbody: a kinematic crate is kinematic", body(object(&C::crate), Body::IsKinematic), true},
        {"rigidbody: a dynamic ball is not kinematic", body(object(&C::ball), Body::IsKinematic), false},
        {"rigidbody: a ball put to sleep is sleeping", body(object(&C::sleeper), Body::IsSleeping), true},
        {"rigidbody: a moving ball is not sleeping", body(object(&C::ball), Body::IsSleeping), false},
        {"rigidbody: a target that resolves to nothing, IsKinematic", body(nothing, Body::IsKinematic), true},
        {"rigidbody: a target that resolves to nothing, IsSleeping", body(nothing, Body::IsSleeping), true},
        {"rigidbody: a statue without a body, IsKinematic", body(object(&C::statue), Body::IsKinematic),
         false},
        {"rigidbody: a statue without a body, IsSleeping", body(object(&C::statue), Body::IsSleeping), false},
    };
    // The guard is the invoker throughout, which is what makes the "exists: the invoker" row true.
    // Each row gets a condition of its own, so the rows do not depend on one another.
    for (const Case& c : cases) EXPECT_EQ(Holds(c.make(*this), guard), c.expected) << c.what;
}

// Each check consumes one entry of the pattern; the position lasts across checks and wraps.
TEST_F(ConditionsCore, PatternAnswersEntryByEntryAndWraps) {
    using V = ConditionPattern::Value;
    // A pattern, the position to start from, and the answers expected from consecutive checks; the
    // number of answers also sets how many checks are made.
    struct PatternCase {
        const char* what;
        std::vector<V> pattern;
        int startIndex;
        std::vector<bool> answers;
    };
    // The answers go past the end of the pattern where wrapping is to be seen: true, true, false
    // checked five times starts over at the fourth. A start of -1 in a pattern of three reads
    // entry 2 (false), then 0 (true), then 1 (false).
    const PatternCase cases[] = {
        {"the default alternates", {V::True, V::False}, 0, {true, false, true, false}},
        {"true, true, false five times", {V::True, V::True, V::False}, 0, {true, true, false, true, true}},
        {"an empty pattern is false and stays put", {}, 0, {false, false}},
        // A position past the end (kept from a longer pattern) reads inside it: 7 is 1 of 3.
        {"a position past the end wraps before it is read",
         {V::False, V::True, V::False},
         7,
         {true, false, false}},
        {"a negative position wraps from the end", {V::True, V::False, V::False}, -1, {false, true, false}},
    };
    for (const PatternCase& c : cases) {
        auto& condition = New<ConditionPattern>();
        condition.pattern = c.pattern;
        condition.patternIndex = c.startIndex;
        std::vector<bool> answers;
        // The same condition is checked again and again, so its position moves on between calls.
        // The pattern needs no invoker, hence the null.
        for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(Holds(condition, nullptr));
        EXPECT_EQ(answers, c.answers) << c.what;
        EXPECT_GE(condition.patternIndex, 0) << c.what;
        // The stored position must end up inside the pattern as well, even when it started at 7 or
        // -1. For an empty pattern the limit is raised to 1, which leaves 0 as the only position
        // allowed.
        EXPECT_LT(condition.patternIndex, std::max<int>(1, static_cast<int>(c.pattern.size()))) << c.what;
    }
}

// Scripted input: space goes down at frame 3 and up at frame 6; the left mouse button is held
// from frame 4 to frame 5. Each condition is checked after every frame.
TEST_F(ConditionsCore, KeyAndMouseConditionsFollowTheFrameTheInputHappensIn) {
    // The entries are grouped by key and are not in order of frame: the mouse events of frames 4
    // and 5 come after the release of space in frame 6.
    auto source = Engine::ScriptedInputSource::Parse(R"([
        {"frame": 3, "down": "Space"}, {"frame": 6, "up": "Space"},
        {"frame": 4, "down": "Mouse0"}, {"frame": 5, "up": "Mouse0"}])");
    // Must stop the test on a parse error, because the next line dereferences the result.
    ASSERT_TRUE(source.Ok()) << source.Error();
    Engine::Input::Of(*world).SetSource(std::move(*source));

    using S = ConditionInputKey::STATE;
    auto& released = New<ConditionInputKey>();  // the defaults: space, just released
    auto& pressed = New<ConditionInputKey>();
    pressed.state = S::JustPressed;
    auto& held = New<ConditionInputKey>();
    held.state = S::BeingPressed;
    // E is never pressed in the script, and neither is the right button further down. Their
    // columns must stay 0, which shows that a condition listens to its own key or button only.
    auto& otherKey = New<ConditionInputKey>();
    otherKey.key = Engine::KeyCode::E;
    otherKey.state = S::BeingPressed;
    auto& mouseHeld = New<ConditionInputMouse>();  // the defaults: left button, being pressed
    auto& mouseUp = New<ConditionInputMouse>();
    mouseUp.state = S::JustReleased;
    auto& rightHeld = New<ConditionInputMouse>();
    rightHeld.button = ConditionInputMouse::MOUSE_BUTTON::RightButton;

    // The answers of the whole run are collected in one string, so a failure shows the full
    // timeline and not just the first frame that differs.
    std::string frames;
    for (int frame = 2; frame <= 8; ++frame) {  // SetUp ran frame 1
        // The frame runs first and the conditions are read after it, so the digits after "3:"
        // describe the frame in which space goes down. There "pressed" and "held" are both 1; from
        // frame 4 only "held" remains, until the release in frame 6.
        RunFrames(1);
        frames += std::to_string(frame) + ":";
        // The order of this list is the order of the digits in the expected string; a condition
        // added here needs a column there.
        for (ICondition* c : std::initializer_list<ICondition*>{&released, &pressed, &held, &otherKey,
                                                                &mouseHeld, &mouseUp, &rightHeld})
            frames += Holds(*c, nullptr) ? "1" : "0";
        frames += " ";
    }
    //  columns: released, pressed, held, E held, mouse held, mouse up, right held
    EXPECT_EQ(frames, "2:0000000 3:0110000 4:0010100 5:0010010 6:1000000 7:0000000 8:0000000 ");
}

}  // namespace
