// The animation actions run through real action lists: a parameter of each type set by name on
// the target's animator, a layer weight, and a blend shape eased to its weight over its duration
// on every matching renderer below the target, a second run starting where the first left it.
#include <gtest/gtest.h>

#include "../TestActions.h"
#include "platform/animation/Animator.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/core/catalogue/ActionsAnimation.h"
#include "storyloom/core/services/Easing.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Storyloom::Core;
using Engine::AnimatorControllerParameterType;
using Type = AnimatorControllerParameterType;

class ActionsAnimationTest : public Testing::TestWorld {
protected:
    // An eighth of a second is exact in binary, so a duration of 0.5 s is exactly four frames and
    // the progress values 0.25, 0.5 and 0.75 carry no rounding.
    ActionsAnimationTest() { dt = 0.125f; }

    // Builds an animator with one parameter of each type and two layers of one state each, so that
    // names, types and layer indices can be right or wrong in a known way. Each call makes a new
    // object with a controller of its own.
    Engine::Animator* Hero() {
        auto controller = std::make_shared<Engine::AnimatorController>();
        controller->name = "Hero";
        // The first entry spells out std::pair so that the list's element type can be deduced; the
        // others then convert to it.
        for (auto [name, type] : {std::pair{"Speed", Type::Float},
                                  {"Chain", Type::Int},
                                  {"Armed", Type::Bool},
                                  {"Jump", Type::Trigger}})
            controller->parameters.push_back({name, type, 0.0f, 0, false});
        Engine::AnimatorControllerLayer base, upper;
        base.states = {{"Idle", nullptr, 1.0f, {}}};
        upper.name = "Upper";
        upper.states = {{"Aim", nullptr, 1.0f, {}}};
        controller->layers = {base, upper};
        auto* a = Make("Hero")->AddComponent<Engine::Animator>();
        a->controller = controller;
        return a;
    }
    Actions* List(const std::string& name) { return Testing::MakeActions(*world, name); }
};

TEST_F(ActionsAnimationTest, AnimateSetsTheNamedParameterOfEachType) {
    Engine::Animator* hero = Hero();
    struct Case {
        Type type;
        const char* name;
    };
    const Case cases[] = {
        {Type::Float, "Speed"}, {Type::Int, "Chain"}, {Type::Bool, "Armed"}, {Type::Trigger, "Jump"}};
    Actions* list = List("Animate");
    for (const Case& c : cases) {
        auto* set = Testing::AddAction<ActionAnimate>(*list);
        set->animator.sceneObject = hero->GetSceneObject();
        set->parameterName = c.name;
        set->parameterType = c.type;
        // Every action carries all three values, but only the one matching its parameterType is
        // used. The trigger uses none of them and is simply set.
        set->parameterFloat = 0.75f;
        set->parameterInteger = 3;
        set->parameterBool = true;
    }
    // These actions are instant, so the whole list has run when the call returns and no frame is
    // needed.
    list->Execute();
    EXPECT_FLOAT_EQ(hero->GetFloat("Speed"), 0.75f);
    EXPECT_EQ(hero->GetInteger("Chain"), 3);
    EXPECT_TRUE(hero->GetBool("Armed"));
    EXPECT_TRUE(hero->GetBool("Jump"));
    EXPECT_TRUE(log.Warnings().empty());
}

// Each of the first four actions fails in its own way, and the recording action behind them proves
// that none of them stops the list.
TEST_F(ActionsAnimationTest, AMissingAnimatorOrParameterDoesNothingAndTheListGoesOn) {
    Engine::Animator* hero = Hero();
    Testing::Journal journal;
    Actions* list = List("Animate");
    auto* noObject = Testing::AddAction<ActionAnimate>(*list);  // a fixed object left unset
    noObject->parameterName = "Jump";
    auto* noAnimator = Testing::AddAction<ActionAnimate>(*list);
    noAnimator->animator.sceneObject = Make("Crate");
    auto* noName = Testing::AddAction<ActionAnimate>(*list);
    noName->animator.sceneObject = hero->GetSceneObject();
    // Hero has an animator but no such parameter. The action was left at its default type, a
    // trigger, which is why the warning speaks of SetTrigger.
    noName->parameterName = "Fly";
    auto* noLayer = Testing::AddAction<ActionAnimatorLayer>(*list);  // no animator
    noLayer->weight = 1.0f;
    Testing::AddAction<Testing::RecordAction>(*list, journal, "after");
    list->Execute();
    // The list was executed without a target, so the label stands alone without "@".
    EXPECT_EQ(journal, Testing::Journal{"after"});
    EXPECT_FALSE(hero->GetBool("Jump"));
    // Only the unknown parameter is reported. A missing object, a missing animator component and
    // an unset layer animator pass silently.
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"SetTrigger: no trigger parameter \"Fly\" in the state machine "
                                       "Hero; nothing changes"});
}

TEST_F(ActionsAnimationTest, AnimatorLayerSetsTheLayersWeight) {
    Engine::Animator* hero = Hero();
    Actions* list = List("Layer");
    auto* layer = Testing::AddAction<ActionAnimatorLayer>(*list);
    layer->animator = hero;
    // The second layer is used because the first one always plays at full weight and would ignore
    // the value.
    layer->layerIndex = 1;
    layer->weight = 0.4f;
    list->Execute();
    EXPECT_FLOAT_EQ(hero->GetLayerWeight(1), 0.4f);
}

TEST_F(ActionsAnimationTest, ABlendShapeEasesToItsWeightOverItsDurationAndASecondRunStartsWhereTheFirstLeft) {
    // A face with two meshes that have the shape (one deeper down), and one that has not.
    Engine::SceneObject* face = Make("Face");
    auto* head = face->AddComponent<Engine::SkinnedMeshRenderer>();
    // Smile is at index 1 here and at index 0 on the lashes, so the action has to look the shape
    // up by name on each renderer. The different starting weights, 20 and 60, show that each one
    // eases from its own value.
    head->blendShapes = {{"Blink", 0.0f}, {"Smile", 20.0f}};
    auto* lashes = Make("Lashes", &Make("Eyes", &face->GetTransform())->GetTransform())
                       ->AddComponent<Engine::SkinnedMeshRenderer>();
    lashes->blendShapes = {{"Smile", 60.0f}};
    // This mesh lacks the shape. It must be left alone and must not keep the others from being
    // eased.
    auto* teeth = Make("Teeth", &face->GetTransform())->AddComponent<Engine::SkinnedMeshRenderer>();
    teeth->blendShapes = {{"Grin", 5.0f}};

    // Each call builds and starts a new list, and returns it so that the test can later ask
    // whether it is still executing.
    auto run = [&](float weight, float duration = 0.5f) {
        Actions* list = List("Smile");
        auto* smile = Testing::AddAction<ActionBlendShape>(*list);
        smile->skinnedMeshRenderer.sceneObject = face;
        smile->blendShape = Storyloom::Variables::StringProperty("Smile");
        smile->weight = Storyloom::Variables::NumberProperty(weight);
        smile->duration = duration;
        list->Execute();
        return list;
    };
    Actions* first = run(100.0f);
    // Each renderer eases from its own start, one frame at a time, and ends exactly on the weight.
    for (int frame = 1; frame <= 3; ++frame) {
        RunFrames(1);
        // Frame 1 gives 0.25, where QuadInOut has covered 0.125 of the way: the head is at 20 + 80
        // x 0.125 = 30 and the lashes at 60 + 40 x 0.125 = 65. Frame 2 gives 60 and 80.
        const float t = frame * 0.125f / 0.5f;
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(1),
                        Easing::GetEase(Easing::EaseType::QuadInOut, 20.0f, 100.0f, t));
        EXPECT_FLOAT_EQ(lashes->GetBlendShapeWeight(0),
                        Easing::GetEase(Easing::EaseType::QuadInOut, 60.0f, 100.0f, t));
    }
    // The fourth frame completes the duration. The extra ones leave room for the routine to finish
    // and the list to clear its executing flag.
    RunFrames(3);
    EXPECT_FALSE(first->GetList()->isExecuting);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(1), 100.0f);
    EXPECT_FLOAT_EQ(lashes->GetBlendShapeWeight(0), 100.0f);
    // Blink shares a renderer with Smile and Grin is on a renderer without it, and both keep the
    // weights they began with.
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(0), 0.0f);
    EXPECT_FLOAT_EQ(teeth->GetBlendShapeWeight(0), 5.0f);

    run(0.0f);
    // Two frames are 0.25 s of 0.5 s, where the curve is at exactly one half, so 100 falls to 50.
    // Starting from the original 20 and 60 would have given 10 and 30.
    RunFrames(2);  // half way back: from 100, not from where the first run began
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(1), 50.0f);
    EXPECT_FLOAT_EQ(lashes->GetBlendShapeWeight(0), 50.0f);
    // A renderer destroyed meanwhile is skipped; the others go on to the end.
    world->Destroy(lashes);
    RunFrames(4);
    EXPECT_FLOAT_EQ(head->GetBlendShapeWeight(1), 0.0f);

    // A long run whose every renderer goes ends at once instead of waiting out its time.
    Actions* slow = run(100.0f, 10.0f);
    // The first frame gets the routine under way, so the renderers disappear in the middle of an
    // ease that would need 80 frames in all.
    RunFrames(1);
    world->Destroy(face);  // gone at the end of the next frame; the routine sees it the frame after
    RunFrames(4);
    // Only five frames have run since the start, so the list can be finished only because no
    // renderer was left to ease.
    EXPECT_FALSE(slow->GetList()->isExecuting);
}

// What `storyloom validate` says about the names these actions give, where the file shows them.
TEST_F(ActionsAnimationTest, ValidateNamesWhatCanNeverWork) {
    Engine::Animator* hero = Hero();
    Engine::SceneObject* o = Make("Cues");
    // These components are only inspected, never run: the check reads their fields and looks at
    // the objects they name. Each one after the other holds a single mistake, except the last.
    auto* missing = o->AddComponent<ActionAnimate>();
    missing->animator.sceneObject = hero->GetSceneObject();
    missing->parameterName = "Fly";
    auto* wrongType = o->AddComponent<ActionAnimate>();
    wrongType->animator.sceneObject = hero->GetSceneObject();
    // The parameter exists but is a float, while the action keeps its default type, a trigger.
    wrongType->parameterName = "Speed";
    auto* noAnimator = o->AddComponent<ActionAnimate>();
    // The target is the object holding the actions, which has no animator.
    noAnimator->animator.sceneObject = o;
    auto* first = o->AddComponent<ActionAnimatorLayer>();
    first->animator = hero;
    first->layerIndex = 0;
    auto* beyond = o->AddComponent<ActionAnimatorLayer>();
    beyond->animator = hero;
    // Indices count from 0, so with two layers the last valid one is 1.
    beyond->layerIndex = 2;
    auto* shape = o->AddComponent<ActionBlendShape>();
    // The shape name is left at its default, "Blend-Shape-Name", and Hero has no skinned mesh
    // renderer at all, so nothing can match.
    shape->skinnedMeshRenderer.sceneObject = hero->GetSceneObject();
    auto* fine = o->AddComponent<ActionAnimate>();
    fine->animator.sceneObject = hero->GetSceneObject();
    fine->parameterName = "Jump";
    // Findings come in the order the components were added, each naming the object, the component
    // type and the field at fault. The seventh component is correct and adds no line.
    EXPECT_EQ(Engine::CheckComponents({o}), (std::vector<std::string>{
                                                "Cues (Storyloom.Core.ActionAnimate): parameterName: no "
                                                "parameter \"Fly\" in the state machine Hero; "
                                                "the action does nothing",
                                                "Cues (Storyloom.Core.ActionAnimate): parameterType: "
                                                "\"Speed\" is a float parameter, not a trigger; "
                                                "the action does nothing",
                                                "Cues (Storyloom.Core.ActionAnimate): animator: Cues has no "
                                                "Engine.Animator; the action does nothing",
                                                "Cues (Storyloom.Core.ActionAnimatorLayer): layerIndex: the "
                                                "first layer always plays at weight 1; "
                                                "the action does nothing",
                                                "Cues (Storyloom.Core.ActionAnimatorLayer): layerIndex: no "
                                                "layer 2 in the state machine Hero (it has "
                                                "2); the action does nothing",
                                                "Cues (Storyloom.Core.ActionBlendShape): blendShape: no "
                                                "skinned mesh renderer on Hero or below it has "
                                                "a blend shape \"Blend-Shape-Name\"; the action does nothing",
                                            }));
}

}  // namespace
