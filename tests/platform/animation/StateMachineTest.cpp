// The parameter state machine as a designer sets it up: transitions on each kind of parameter,
// cross-fades over their stated time, exit times, layers with weights and masks, curves that
// drive parameters, events that reach the model's components with the weight of their clip,
// and frames that repeat exactly and allocate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "support/AnimationFixture.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Avatar.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "support/AllocationCounter.h"

namespace {

using namespace Engine;
using Testing::Clip;
using Testing::Layer;
using Testing::Param;
using Testing::State;
using Testing::To;
using Type = AnimatorControllerParameterType;
using Mode = AnimatorConditionMode;
using Part = AvatarMaskBodyPart;

// Runs animators built from small in-memory controllers for a counted number of frames and
// compares the states, clip weights, parameters and log that result. RunFrames advances by the dt
// set here, so a frame count stands for a time: 4 frames are half a second and 8 a whole one.
// Changing dt changes what the frame counts and expected weights below mean. Tests usually set a
// parameter first and then run a frame, because the state machine reacts when a frame runs.
class StateMachineTest : public Testing::AnimationTest {
protected:
    StateMachineTest() { dt = 0.125f; }  // exact in binary: weights and times come out round
};

// Idle → Run on one condition, with a half-second cross-fade.
std::shared_ptr<AnimatorController> IdleToRun(Type type, AnimatorCondition condition) {
    // The one parameter is called "p" whatever its type, so a table of cases can vary type and
    // condition while its setters use the same name.
    auto c = std::make_shared<AnimatorController>();
    c->name = "Locomotion";
    c->parameters = {Param("p", type)};
    // Callers leave the condition's parameter name empty, and it is filled in here. The condition
    // is taken by value, so the caller's table row stays as it was.
    condition.parameter = "p";
    c->layers = {Layer(
        "Base", 1,
        {State("Idle", Clip("idle", 1), {To("Run", 0.5f, {condition})}), State("Run", Clip("run", 1))})};
    return c;
}

// One row of the condition table. The text in what names both the failure trace and the scene
// object. The set function runs once Idle has been confirmed, and fires says whether the next
// frame must start the transition.
struct ConditionCase {
    const char* what;
    Type type;
    AnimatorCondition condition;
    std::function<void(Animator&)> set;
    bool fires;
};

// Each row gets its own animator and goes through the same steps: settle in Idle, change the
// parameter, look one frame later, then look again once the fade has ended.
TEST_F(StateMachineTest, TransitionsFireOnTheirConditions) {
    // Threshold conditions appear with values on both sides where it matters: Greater than 0.5 is
    // tried with 0.75, which fires, and with 0.25, which does not. Without the rows that must not
    // fire, a machine that left Idle regardless would pass.
    const ConditionCase cases[] = {
        {"bool set true, If", Type::Bool, {Mode::If, "", 0}, [](Animator& a) { a.SetBool("p", true); }, true},
        {"bool left false, If",
         Type::Bool,
         {Mode::If, "", 0},
         [](Animator& a) { a.SetBool("p", false); },
         false},
        {"bool set false, IfNot",
         Type::Bool,
         {Mode::IfNot, "", 0},
         [](Animator& a) { a.SetBool("p", false); },
         true},
        {"float above, Greater",
         Type::Float,
         {Mode::Greater, "", 0.5f},
         [](Animator& a) { a.SetFloat("p", 0.75f); },
         true},
        {"float below, Greater",
         Type::Float,
         {Mode::Greater, "", 0.5f},
         [](Animator& a) { a.SetFloat("p", 0.25f); },
         false},
        {"float below, Less",
         Type::Float,
         {Mode::Less, "", -0.5f},
         [](Animator& a) { a.SetFloat("p", -1.0f); },
         true},
        {"int equal, Equals",
         Type::Int,
         {Mode::Equals, "", 2},
         [](Animator& a) { a.SetInteger("p", 2); },
         true},
        {"int other, Equals",
         Type::Int,
         {Mode::Equals, "", 2},
         [](Animator& a) { a.SetInteger("p", 3); },
         false},
        {"int other, NotEqual",
         Type::Int,
         {Mode::NotEqual, "", 0},
         [](Animator& a) { a.SetInteger("p", 1); },
         true},
        {"int above, Greater",
         Type::Int,
         {Mode::Greater, "", 1},
         [](Animator& a) { a.SetInteger("p", 2); },
         true},
        {"trigger set, If", Type::Trigger, {Mode::If, "", 0}, [](Animator& a) { a.SetTrigger("p"); }, true},
        {"trigger set and reset",
         Type::Trigger,
         {Mode::If, "", 0},
         [](Animator& a) {
             // Both calls happen before the next frame, so the state machine never sees the
             // trigger set and must stay in Idle.
             a.SetTrigger("p");
             a.ResetTrigger("p");
         },
         false},
        {"by id",
         Type::Float,
         {Mode::Greater, "", 0.5f},
         [](Animator& a) { a.SetFloat(Animator::StringToHash("p"), 1.0f); },
         true},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Animator* a = Animated(c.what, IdleToRun(c.type, c.condition));
        // IfNot holds on a default false; start it true so that setting it false is the change.
        if (c.condition.mode == Mode::IfNot) a->SetBool("p", true);
        // Two frames without a change show that Idle is not left by itself. This is why the IfNot
        // rows need their bool raised beforehand: with false they would already be on the way to
        // Run here.
        RunFrames(2);
        ASSERT_EQ(a->CurrentStateName(0), "Idle");
        c.set(*a);
        // A single frame is enough, since the transition starts in the frame that first sees the
        // new value. More frames would eat into the fade and blur the IsInTransition check.
        RunFrames(1);
        EXPECT_EQ(a->IsInTransition(0), c.fires);
        if (c.type == Type::Trigger) {
            // GetBool reads a trigger too. In the firing row the transition has used it up, and in
            // the other row ResetTrigger has cleared it, so both must read false.
            EXPECT_FALSE(a->GetBool("p")) << "a trigger is reset once used or reset";
        }
        RunFrames(4);  // the half-second fade is over
        EXPECT_EQ(a->CurrentStateName(0), c.fires ? "Run" : "Idle");
        // The object goes before the next row begins, so animators from earlier rows do not keep
        // playing beside the one under test.
        world->Destroy(a->GetSceneObject());
        RunFrames(1);
    }
    // Each row uses the setter that fits its parameter's type, so a warning here would mean that a
    // valid call was turned down.
    EXPECT_TRUE(log.Warnings().empty());
}

// Samples both clip weights frame by frame through one whole fade, including the frame on which it
// starts and one frame after it has ended.
TEST_F(StateMachineTest, CrossFadeMovesTheWeightOverTheStatedTime) {
    Animator* a = Animated("Hero", IdleToRun(Type::Bool, {Mode::If, "", 0}));
    RunFrames(1);
    a->SetBool("p", true);
    // The frame the transition fires, then every 1/8 s of the half-second fade.
    const float run[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    // The firing frame still shows Run at 0. Each later frame adds 0.125 / 0.5 = 0.25, which gives
    // 0.25, 0.5, 0.75 and 1. The sixth value repeats 1 to show that the weight stops there and
    // does not overshoot.
    for (float expected : run) {
        RunFrames(1);
        EXPECT_FLOAT_EQ(a->ClipWeight("run"), expected);
        // The two weights must add up to 1 on each frame, so the fade neither dims nor doubles the
        // pose.
        EXPECT_FLOAT_EQ(a->ClipWeight("idle"), 1.0f - expected);
    }
    EXPECT_EQ(a->CurrentStateName(0), "Run");
    EXPECT_FALSE(a->IsInTransition(0));
}

TEST_F(StateMachineTest, ExitTimeFiresWhenTheClipReachesIt) {
    auto c = std::make_shared<AnimatorController>();
    // A fade of zero seconds means that Land replaces Jump within the firing frame, with no
    // blended frame between them.
    auto exit = To("Land", 0.0f);
    exit.hasExitTime = true;
    // Exit time is a fraction of the clip, not seconds: 0.75 of the 2 s clip is 1.5 s, or 12
    // frames. The comparison includes equality, and the values are exact in binary, so the frame
    // that lands on 0.75 is the one that fires.
    exit.exitTime = 0.75f;
    c->layers = {
        Layer("Base", 1, {State("Jump", Clip("jump", 2, false), {exit}), State("Land", Clip("land", 1))})};
    Animator* a = Animated("Hero", c);
    RunFrames(11);  // 1.375 s of a 2 s clip: normalised 0.6875
    EXPECT_EQ(a->CurrentStateName(0), "Jump");
    RunFrames(1);  // 1.5 s: normalised 0.75
    EXPECT_EQ(a->CurrentStateName(0), "Land");
    EXPECT_FLOAT_EQ(a->ClipWeight("land"), 1.0f);
}

// A layer of weight w takes its share on the parts in its mask and leaves 1 - w of what the layers
// before it had built up. Parts outside the mask pass through unchanged.
TEST_F(StateMachineTest, LayerWeightsAndMasksCombinePartByPart) {
    auto c = std::make_shared<AnimatorController>();
    c->layers = {
        Layer("Base", 1, {State("Walk", Clip("walk", 1))}),
        Layer("Upper", 0.5f, {State("Wave", Clip("wave", 1))},
              Testing::Mask({Part::Head, Part::LeftArm, Part::RightArm})),
        Layer("Point", 1, {State("Point", Clip("point", 1))}, Testing::Mask({Part::RightArm})),
    };
    Animator* a = Animated("Hero", c);
    RunFrames(1);
    struct Row {
        Part part;
        float walk, wave, point;
    };
    // The right arm is in both masks. Upper first leaves walk 0.5 and wave 0.5, then Point at
    // weight 1 scales both by 0 and takes the whole arm. The left leg is in neither mask, so it
    // keeps walk at 1.
    const Row rows[] = {
        {Part::LeftLeg, 1.0f, 0.0f, 0.0f},
        {Part::Head, 0.5f, 0.5f, 0.0f},
        {Part::LeftArm, 0.5f, 0.5f, 0.0f},
        {Part::RightArm, 0.0f, 0.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.part));
        EXPECT_FLOAT_EQ(a->ClipWeight("walk", r.part), r.walk);
        EXPECT_FLOAT_EQ(a->ClipWeight("wave", r.part), r.wave);
        EXPECT_FLOAT_EQ(a->ClipWeight("point", r.part), r.point);
    }
    // With Upper at 0 the head goes back to walk entirely, which the frame below confirms.
    a->SetLayerWeight(1, 0.0f);
    a->SetLayerWeight(0, 0.25f);  // the first layer always plays fully
    a->SetLayerWeight(7, 1.0f);   // no such layer: a warning, nothing changes
    RunFrames(1);
    // The 0.25 asked for above is not kept for layer 0. It reads back as 1, so there is always a
    // full pose beneath the layers that blend over it.
    EXPECT_FLOAT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("walk", Part::Head), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave", Part::Head), 0.0f);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                  "SetLayerWeight: no layer 7 (the state machine has 3); nothing changes"});
}

TEST_F(StateMachineTest, ACurveDrivesTheFloatParameterOfItsName) {
    auto clip = Clip("walk", 1);
    // The curve is a straight line from 0 to 1 over a clip of 1 s, so its value equals the
    // normalised time. After 4 frames that is 0.5, which makes the expected numbers easy to check.
    clip->curves = {{"IK_leftFoot", {{0.0f, 0.0f}, {1.0f, 1.0f}}}};
    auto c = std::make_shared<AnimatorController>();
    // The curve finds its target by name and type, so this parameter must be a float and be
    // spelled exactly like the curve.
    c->parameters = {Param("IK_leftFoot", Type::Float)};
    c->layers = {Layer("Base", 1, {State("Walk", clip)})};
    Animator* a = Animated("Hero", c);
    RunFrames(4);
    EXPECT_FLOAT_EQ(a->GetFloat("IK_leftFoot"), 0.5f);
    RunFrames(6);  // 1.25 s: the looping clip is a quarter through again
    EXPECT_FLOAT_EQ(a->GetFloat("IK_leftFoot"), 0.25f);
}

TEST_F(StateMachineTest, AMissingParameterChangesNothingAndWarnsOnce) {
    Animator* a = Animated("Hero", IdleToRun(Type::Bool, {Mode::If, "", 0}));
    // Two calls with the same unknown name must leave one warning between them, so a script that
    // sets it each frame does not flood the log.
    a->SetFloat("speed", 1.0f);
    a->SetFloat("speed", 2.0f);
    a->SetFloat("p", 1.0f);  // a bool, not a float
    // Reading the unknown float gives 0 and logs nothing of its own, because the whole log is
    // compared below and holds just the two SetFloat lines.
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.0f);
    EXPECT_FALSE(a->GetBool("p"));
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "SetFloat: no float parameter \"speed\" in the state machine Locomotion; nothing changes",
                  "SetFloat: no float parameter \"p\" in the state machine Locomotion; nothing changes"}));
}

// Records every step it hears, with the weight of the clip that raised it.
class StepListener : public Component {
public:
    // One line per step in the form "frame clip weight number text", for example "4 walk 0.75 3
    // left". Order matters, since the test compares the whole list.
    std::vector<std::string> heard;
    void OnStep(const Value& argument) {
        // The clip, its weight and the event are available only during delivery, so they are
        // written out as text here and the reference is not kept.
        const AnimationEvent::Delivery& d = AnimationEvent::Current();
        std::ostringstream line;
        line << GetWorld().GetTime().FrameCount() << " " << d.clip->name << " " << d.weight << " "
             << argument.AsNumber() << " " << d.event->stringParameter;
        heard.push_back(line.str());
    }
};
// Events name their method as text, so the listener hears a step only because OnStep is registered
// as a message under that name.
const TypeRegistrar<StepListener, Component> kStepListener("Test.StepListener", [](auto& t) {
    t.Summary("Records animation steps.");
    t.Message("OnStep", &StepListener::OnStep);
});

// Hurt has weight 0.25 and no mask, so it leaves Walk with 1 - 0.25 = 0.75. Those are the two
// weights the listener must see.
TEST_F(StateMachineTest, EventsReachTheModelsComponentsWithTheWeightOfTheirClip) {
    auto walk = Clip("walk", 1);
    walk->events = {{0.5f, "OnStep", 3.0f, 0, "left"}, {1.5f, "OnStep", 9.0f, 0, "past the end: never"}};
    auto limp = Clip("limp", 1);
    // The listener registers no OnNothing, so the event at 0.75 s finds no method to call and must
    // leave no line in the record.
    limp->events = {{0.5f, "OnStep", 4.0f, 0, "right"}, {0.75f, "OnNothing", 0, 0, ""}};
    auto c = std::make_shared<AnimatorController>();
    c->layers = {Layer("Base", 1, {State("Walk", walk)}), Layer("Hurt", 0.25f, {State("Limp", limp)})};
    Animator* a = Animated("Hero", c);
    auto* listener = a->GetSceneObject()->AddComponent<StepListener>();
    RunFrames(12);  // 1.5 s: both clips pass 0.5 on frames 4 and 12
    // Both clips pass their event in the same frame, and the base layer's comes first. Frame 4 is
    // 0.5 s, and frame 12 is 1.5 s, the same point in the second loop.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"4 walk 0.75 3 left", "4 limp 0.25 4 right",
                                                         "12 walk 0.75 3 left", "12 limp 0.25 4 right"}));
    EXPECT_EQ(AnimationEvent::Current().event, nullptr) << "only set while an event is delivered";
}

// The per-frame record two runs compare: state, fade and weights of every clip.
std::string Frame(const Animator& a) {
    // The numbers use the stream's default of six significant digits, so two runs count as equal
    // when they agree to that precision. A "~" after a state name marks a running transition.
    std::ostringstream out;
    for (int l = 0; l < a.layerCount(); ++l)
        out << a.CurrentStateName(l) << (a.IsInTransition(l) ? "~" : "") << " ";
    for (const ClipSample& s : a.CurrentClips())
        out << s.clip->name << "@" << s.time1 << ":" << s.Weight() << " ";
    return out.str();
}

// Three layers, a blend of speed, a trigger and exit times: what the benchmark runs too.
std::shared_ptr<AnimatorController> ThreeLayers() {
    // The transitions between Walk and Run share the threshold 0.5 with strict comparisons, so a
    // speed of exactly 0.5 moves neither way. The Aim layer starts at weight 0 and counts only
    // once Drive raises it.
    auto c = std::make_shared<AnimatorController>();
    c->name = "Hero";
    c->parameters = {Param("speed", Type::Float), Param("jump", Type::Trigger), Param("aim", Type::Bool)};
    auto land = To("Walk", 0.2f);
    // Jump has no condition for leaving. It goes back to Walk at 0.9 of its 0.5 s clip, which is
    // after 0.45 s.
    land.hasExitTime = true;
    land.exitTime = 0.9f;
    c->layers = {
        Layer("Base", 1,
              {State("Walk", Clip("walk", 1),
                     {To("Run", 0.25f, {{Mode::Greater, "speed", 0.5f}}),
                      To("Jump", 0.1f, {{Mode::If, "jump", 0}})}),
               State("Run", Clip("run", 0.75f), {To("Walk", 0.25f, {{Mode::Less, "speed", 0.5f}})}),
               State("Jump", Clip("jump", 0.5f, false), {land})}),
        Layer("Aim", 0, {State("Aim", Clip("aim", 1), {})},
              Testing::Mask({Part::LeftArm, Part::RightArm, Part::Head})),
        Layer("Breathe", 0.3f,
              {State("In", Clip("in", 0.5f, false), {[] {
                         // In and Out hand over to each other by exit time alone, so this layer
                         // keeps changing state and fading without any parameter being set.
                         auto t = To("Out", 0.1f);
                         t.hasExitTime = true;
                         return t;
                     }()}),
               State("Out", Clip("out", 0.5f, false), {[] {
                         auto t = To("In", 0.1f);
                         t.hasExitTime = true;
                         return t;
                     }()})}),
    };
    return c;
}

// The inputs depend on the frame number and nothing else, which is what lets two runs be compared.
// Call it before the frame is stepped.
void Drive(Animator& a, int frame) {
    // Speed is 1 for 20 frames and 0 for the next 20, values well to either side of the 0.5
    // threshold.
    a.SetFloat("speed", frame % 40 < 20 ? 1.0f : 0.0f);
    if (frame % 30 == 7) a.SetTrigger("jump");
    // The Aim weight climbs in steps of 0.02 and falls back every 50 frames: frame 25 gives 0.5,
    // frame 49 gives 0.98 and frame 50 gives 0 again.
    a.SetLayerWeight(1, (frame % 50) / 50.0f);
}

TEST_F(StateMachineTest, TheSameInputsGiveTheSameFramesInEveryRun) {
    std::vector<std::string> runs[2];
    for (auto& run : runs) {
        // A fresh World for each run starts time and state from the beginning and leaves the
        // fixture's own world out of it.
        World other;
        auto* a = other.CreateObject("Hero")->AddComponent<Animator>();
        a->controller = ThreeLayers();
        for (int f = 0; f < 120; ++f) {
            Drive(*a, f);
            // A sixtieth of a second is not exact in binary, unlike the fixture's step, so the
            // rounding in times and weights has to repeat as well.
            other.Step(1.0f / 60.0f);
            run.push_back(Frame(*a));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Two runs of a machine that stood still would also be equal, so this makes sure that the
    // record changes at all.
    EXPECT_NE(runs[0][10], runs[0][100]) << "the machine moved";
}

TEST_F(StateMachineTest, ASteadyFrameAllocatesNothing) {
    std::vector<Animator*> animators;
    for (int i = 0; i < 20; ++i) animators.push_back(Animated("Hero" + std::to_string(i), ThreeLayers()));
    // The 60 frames before counting span a full speed cycle of 40, a full weight cycle of 50 and
    // triggers at frames 7 and 37, so buffers that grow on first use have their size by then.
    for (int f = 0; f < 60; ++f) {
        for (Animator* a : animators) Drive(*a, f);
        RunFrames(1);
    }
    // Counting starts here. Anything in the loop below that allocates, even test code such as a
    // string or a growing vector, would make the test fail.
    Testing::AllocationScope scope;
    for (int f = 60; f < 180; ++f) {
        for (Animator* a : animators) Drive(*a, f);
        RunFrames(1);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

}  // namespace

namespace {

// What `storyloom validate` tells about an animator's state machine and bone map; the
// transitions it names never fire at run time.
TEST_F(StateMachineTest, ValidateNamesWhatAStateMachineOrBoneMapCanNeverDo) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Broken";
    // The name "speed" is given twice with different types. The first one, the float, is used, and
    // that is what makes the If condition below invalid.
    c->parameters = {Param("speed", Type::Float), Param("speed", Type::Bool), Param("", Type::Int)};
    AnimatorCondition onBool{Mode::If, "speed", 0};
    AnimatorCondition onNothing{Mode::Greater, "sped", 0};
    // Four transitions, each unable to fire for its own reason: no such state, nothing that could
    // trigger it, a mode that does not suit the type, and an unknown parameter.
    c->layers = {Layer("Base", 1,
                       {State("Idle", Clip("idle", 1),
                              {To("Jump", 0, {{Mode::Greater, "speed", -1}}), To("Idle", 0),
                               To("Run", 0, {onBool}), To("Run", 0, {onNothing})}),
                        State("Run", Clip("run", 1))})};
    // A default state that does not exist is reported, and the first state stands in for it. That
    // is why the animator is still found in Idle at the end.
    c->layers[0].defaultState = "Rest";
    c->layers[0].states[0].motion->events = {{0.5f, "OnStep", 0, 0, ""}, {2.0f, "OnStep", 0, 0, ""}};
    auto avatar = std::make_shared<Avatar>();
    // Chest is named but gets no object, as only Hips is made below the model. The remaining bones
    // are not named at all.
    avatar->bones = {{HumanBodyBones::Hips, "Hips"}, {HumanBodyBones::Chest, "Hips/Chest"}};
    Animator* a = Animated("Hero", c);
    a->avatar = avatar;
    Make("Hips", &a->GetTransform());
    const std::string at = "Hero (Engine.Animator): controller: Broken: ";
    const std::string idle = at + "layers[0] (Base): state \"Idle\": ";
    // The order is part of what is checked: parameters, then the layer's default state, then the
    // state's motion, then its transitions.
    const Problems expected = {
        at + "parameters[1]: a second parameter named \"speed\"; only the first is used",
        at + "parameters[2]: a parameter without a name",
        at + "layers[0] (Base).defaultState: no state named \"Rest\" in the layer; the first state is used",
        at + "layers[0] (Base): state \"Idle\": motion idle: events[1].time: past the clip's length; the "
             "event never fires",
        idle +
            "transitions[0].destinationState: no state named \"Jump\" in the layer; the transition never "
            "fires",
        idle + "transitions[1]: neither an exit time nor a condition; the transition never fires",
        idle +
            "transitions[2].conditions[0].mode: If does not test a float parameter (\"speed\"); the "
            "transition never fires",
        idle +
            "transitions[3].conditions[0].parameter: no parameter named \"sped\"; the transition never fires",
    };
    Problems found = CheckComponents({a->GetSceneObject()});
    // This has to stop the test when it fails, because the lines after it step expected.size()
    // entries into the list and would run past the end of a shorter one.
    ASSERT_GT(found.size(), expected.size());
    EXPECT_EQ(Problems(found.begin(), found.begin() + expected.size()), expected);
    // Then the bones, in bone order: each required one not named, the optional one not found,
    // and the verdict.
    const Problems bones(found.begin() + expected.size(), found.end());
    for (const char* line : {"bone LeftUpperLeg: not named (a required bone)",
                             "bone Chest: no object at \"Hips/Chest\" below the model (optional; skipped)",
                             "bone RightHand: not named (a required bone)"})
        EXPECT_NE(
            std::find(bones.begin(), bones.end(), std::string("Hero (Engine.Animator): avatar: ") + line),
            bones.end())
            << line;
    // Just one optional bone is reported, the Chest that was named but not found. Optional bones
    // left unnamed are normal and get no line.
    EXPECT_EQ(std::count_if(bones.begin(), bones.end(),
                            [](const std::string& l) { return l.find("(optional") != std::string::npos; }),
              1);
    EXPECT_EQ(
        bones.back(),
        "Hero (Engine.Animator): avatar: required bones are missing; the model is not humanoid (no IK)");
    EXPECT_FALSE(a->isHuman());
    // Ten frames are 1.25 s, longer than the Idle clip, and none of the four transitions may start
    // in that time.
    RunFrames(10);
    EXPECT_EQ(a->CurrentStateName(0), "Idle");
    EXPECT_FALSE(a->IsInTransition(0));
}

}  // namespace

namespace {

// A state's speed and the animator's speed both scale how fast its clip plays (and so when its
// exit time comes); Play and CrossFade jump or fade to a state by name from code.
TEST_F(StateMachineTest, SpeedsScaleTheClipsTimeAndCodeCanPlayOrFadeToAState) {
    struct Case {
        float stateSpeed, animatorSpeed;
        int framesToLand;  // of 1/8 s, to reach the exit time 1 of a 1 s clip
    };
    // The frame count is 1 / (0.125 x state speed x animator speed), since the speeds multiply.
    // For 2 and 1 that is 1 / 0.25 = 4, for 1 and 0.5 it is 16, and for 2 and 2 it is 2.
    const Case cases[] = {{1.0f, 1.0f, 8}, {2.0f, 1.0f, 4}, {1.0f, 0.5f, 16}, {2.0f, 2.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stateSpeed << " x " << c.animatorSpeed);
        auto controller = std::make_shared<AnimatorController>();
        auto land = To("Land", 0.0f);
        land.hasExitTime = true;
        controller->layers = {Layer(
            "Base", 1, {State("Jump", Clip("jump", 1, false), {land}), State("Land", Clip("land", 1))})};
        controller->layers[0].states[0].speed = c.stateSpeed;
        Animator* a = Animated("Hero", controller);
        a->speed = c.animatorSpeed;
        // Stopping one frame short and then running one more pins the change to the exact frame,
        // so arriving early fails as well as arriving late.
        RunFrames(c.framesToLand - 1);
        EXPECT_EQ(a->CurrentStateName(0), "Jump");
        RunFrames(1);
        EXPECT_EQ(a->CurrentStateName(0), "Land");
        world->Destroy(a->GetSceneObject());
        RunFrames(1);
    }

    Animator* a = Animated("Hero", IdleToRun(Type::Bool, {Mode::If, "", 0}));
    a->Play("Run", 0, 0.5f);
    // Play takes effect at once: the state and its start at half the clip are visible before any
    // frame has run.
    EXPECT_EQ(a->CurrentStateName(0), "Run");
    EXPECT_FLOAT_EQ(a->Parameters()->NormalizedTime(0), 0.5f);
    a->CrossFade("Idle", 0.25f);
    RunFrames(1);
    // A fade started from code is already under way when the frame runs, so that frame counts:
    // 0.125 / 0.25 = 0.5. A transition started by a condition still shows weight 0 on its first
    // frame.
    EXPECT_FLOAT_EQ(a->ClipWeight("idle"), 0.5f);
    a->Play("Fly");
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Play: no state \"Fly\" in layer 0"});
}

}  // namespace
