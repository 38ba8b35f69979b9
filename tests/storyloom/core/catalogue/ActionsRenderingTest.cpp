// The rendering actions run through a real action list: what renderers, materials, lights,
// probes, players and the quality level hold afterwards, and what a designer is warned about.
#include <gtest/gtest.h>

#include <memory>

#include "../TestActions.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Director.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ReflectionProbe.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"
#include "storyloom/core/catalogue/ActionsRendering.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Engine::Color;

namespace {

class ActionsRendering : public Testing::TestWorld {
public:
    void SetUp() override {
        dt = 0.1f;
        invoker = Make("Invoker");
        actions = Testing::MakeActions(*world, "Script");
        glass = MakeMaterial("Glass");
        stone = MakeMaterial("Stone");
    }
    std::shared_ptr<Engine::Material> MakeMaterial(const std::string& name) {
        auto m = std::make_shared<Engine::Material>();
        m->name = name;
        m->color = Color(0.5f, 0.5f, 0.5f, 1);
        m->floats = {{"_Glow", 0.0f}};
        m->colors = {{"_Rim", Color::Black()}};
        return m;
    }
    /// An object whose renderer draws with `slots` (shared).
    Engine::Renderer* MakeRenderer(const std::string& name,
                                   std::vector<std::shared_ptr<Engine::Material>> slots,
                                   Engine::Transform* parent = nullptr) {
        auto* r = Make(name, parent)->AddComponent<Engine::Renderer>();
        r->materials = std::move(slots);
        return r;
    }
    template <class A>
    A& Add() {
        return *Testing::AddAction<A>(*actions);
    }
    static TargetSceneObject At(Engine::SceneObject* o) {
        TargetSceneObject t;
        t.sceneObject = Engine::Ref<Engine::SceneObject>(o);
        return t;
    }
    void Run() {
        log.Clear();
        actions->ExecuteWithTarget(invoker);
    }
    bool Running() { return actions->GetList()->isExecuting; }

    Engine::SceneObject* invoker;
    Actions* actions;
    std::shared_ptr<Engine::Material> glass, stone;
};

// Colour and texture go to the renderer's own instance: the shared asset, and every other
// renderer drawing with it, stay as they were.
TEST_F(ActionsRendering, ColourAndTextureChangeOnlyTheRenderersOwnInstance) {
    auto* window = MakeRenderer("Window", {glass});
    auto* door = MakeRenderer("Door", {glass});
    auto wall = std::make_shared<Engine::Texture2D>();
    auto& tint = Add<ActionChangeColor>();
    tint.target = At(window->GetSceneObject());
    tint.color.value = Color(1, 0, 0, 1);
    auto& paint = Add<ActionChangeTexture>();
    paint.target = At(window->GetSceneObject());
    paint.texture.value = wall;
    Add<ActionChangeColor>().target =
        TargetSceneObject(TargetSceneObject::Target::Player);  // no player: nothing
    Run();
    EXPECT_TRUE(window->OwnsMaterial(0));
    EXPECT_EQ(window->GetMaterial(0)->color, Color(1, 0, 0, 1));
    EXPECT_EQ(window->GetMaterial(0)->mainTexture, wall);
    EXPECT_EQ(glass->color, Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(glass->mainTexture, nullptr);
    EXPECT_EQ(door->GetMaterial(0), glass.get());
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(ActionsRendering, TargetsWithoutARendererOrMaterialWarnAndChangeNothing) {
    Make("Ghost");
    MakeRenderer("Bare", {});
    for (const char* name : {"Ghost", "Bare"}) {
        Add<ActionChangeColor>().target = At(world->Find(name));
        Add<ActionChangeTexture>().target = At(world->Find(name));
    }
    Run();
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "ActionChangeColor: Ghost has no renderer; nothing changes",
                  "ActionChangeTexture: Ghost has no renderer; nothing changes",
                  "ActionChangeColor: the renderer of Bare has no material; nothing changes",
                  "ActionChangeTexture: the renderer of Bare has no material; nothing changes",
              }));
}

// A slot index below 0 or past the last slot changes nothing: index 3 on two materials.
TEST_F(ActionsRendering, ChangeMaterialReplacesOnlySlotsTheRendererHas) {
    struct Case {
        float index;
        std::vector<const Engine::Material*> after;
        const char* warning;  // or null
    };
    const Case cases[] = {
        {0, {stone.get(), glass.get()}, nullptr},
        {1.9f, {glass.get(), stone.get()}, nullptr},  // the fraction is dropped
        {3,
         {glass.get(), glass.get()},
         "ActionChangeMaterial: slot 3 is not one of the 2 material slots of Window; nothing changes"},
        {2,
         {glass.get(), glass.get()},
         "ActionChangeMaterial: slot 2 is not one of the 2 material slots of Window; nothing changes"},
        {-0.5f,
         {glass.get(), glass.get()},
         "ActionChangeMaterial: slot -1 is not one of the 2 material slots of Window; nothing changes"},
    };
    auto* window = MakeRenderer("Window", {glass, glass});
    auto& change = Add<ActionChangeMaterial>();
    change.material = stone;
    change.targetRenderer = At(window->GetSceneObject());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        window->materials = {glass, glass};
        change.materialIndex.value = c.index;
        Run();
        EXPECT_EQ(window->GetMaterial(0), c.after[0]);
        EXPECT_EQ(window->GetMaterial(1), c.after[1]);
        EXPECT_EQ(window->MaterialCount(), 2u);
        EXPECT_EQ(log.Warnings(),
                  c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
}

// Each frame the property moves from where it is toward the target by elapsed ÷ duration (at 0.1 s
// a frame over 0.5 s: 0, 0.2, 0.4, 0.6, 0.8, 1 of the remaining way); the first frame past the
// duration ends the action without another write.
TEST_F(ActionsRendering, TransitionBlendsFromTheCurrentValueEachFrame) {
    auto* lamp = MakeRenderer("Lamp", {glass});
    auto& fade = Add<ActionMaterialTransitionValue>();
    fade.targetObject = At(lamp->GetSceneObject());
    fade.duration = 0.5f;
    fade.propertyName = "_Glow";
    fade.number.value = 10;
    Run();
    std::vector<float> seen{lamp->GetMaterial(0)->GetFloat("_Glow")};
    float expected = 0, fraction = 0;
    std::vector<float> want{0};
    for (int frame = 1; frame <= 5; ++frame) {
        RunFrames(1);
        seen.push_back(lamp->GetMaterial(0)->GetFloat("_Glow"));
        fraction = frame * 0.2f;
        expected += (10 - expected) * fraction;
        want.push_back(expected);
    }
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], want[i], 1e-3f) << "frame " << i;
    EXPECT_NEAR(seen.back(), 10.0f, 1e-4f);
    EXPECT_TRUE(Running());
    RunFrames(2);  // the first frame past the duration ends it; the list goes on at the next
    EXPECT_FALSE(Running());
    EXPECT_EQ(glass->GetFloat("_Glow"), 0.0f);  // the shared asset never moves
}

// Stopped half-way, the values stay where the last frame put them; a run after that starts from
// there. A duration of 0 sets the target on the first frame.
TEST_F(ActionsRendering, TransitionStoppedHalfWayStaysThere) {
    auto* lamp = MakeRenderer("Lamp", {glass});
    auto& fade = Add<ActionMaterialTransitionValue>();
    fade.targetObject = At(lamp->GetSceneObject());
    fade.duration = 1.0f;
    fade.propertyName = "_Rim";
    fade.propertyValueType = ActionMaterialTransitionValue::ValueType::Color;
    fade.color.value = Color(1, 1, 1, 1);
    Run();
    RunFrames(5);
    const Color half = lamp->GetMaterial(0)->GetColor("_Rim");
    EXPECT_GT(half.r, 0.5f);
    EXPECT_LT(half.r, 1.0f);
    actions->Stop();
    RunFrames(5);
    EXPECT_FALSE(Running());
    EXPECT_EQ(lamp->GetMaterial(0)->GetColor("_Rim"), half);
    fade.duration = 0;
    Run();
    EXPECT_EQ(lamp->GetMaterial(0)->GetColor("_Rim"), Color(1, 1, 1, 1));
    RunFrames(2);
    EXPECT_FALSE(Running());
}

// With applyToChildObjects every renderer below takes part; one whose material lacks the property
// is left alone (and keeps sharing its asset), one destroyed on the way drops out.
TEST_F(ActionsRendering, TransitionOverChildrenSkipsMissingPropertiesAndDestroyedRenderers) {
    auto plain = std::make_shared<Engine::Material>();
    auto* house = MakeRenderer("House", {glass});
    auto* window = MakeRenderer("Window", {stone}, &house->GetTransform());
    auto* wall = MakeRenderer("Wall", {plain}, &house->GetTransform());
    auto& fade = Add<ActionMaterialTransitionValue>();
    fade.targetObject = At(house->GetSceneObject());
    fade.applyToChildObjects = true;
    fade.propertyName = "_Glow";
    fade.duration = 0.4f;
    Run();
    RunFrames(1);
    world->Destroy(window->GetSceneObject());
    RunFrames(4);
    EXPECT_NEAR(house->GetMaterial(0)->GetFloat("_Glow"), 1.0f, 1e-4f);
    EXPECT_FALSE(wall->OwnsMaterial(0));
    EXPECT_EQ(wall->GetMaterial(0), plain.get());
    RunFrames(1);
    EXPECT_FALSE(Running());
    // Only its own renderer without applyToChildObjects; none left ends it at once.
    fade.applyToChildObjects = false;
    fade.targetObject = At(wall->GetSceneObject());
    Run();
    RunFrames(1);
    EXPECT_FALSE(Running());
}

TEST_F(ActionsRendering, LightChangesOnlyWhatItsFlagsSay) {
    struct Case {
        bool range, intensity, color;
        float wantRange, wantIntensity;
        Color wantColor;
    };
    const Case cases[] = {
        {false, false, false, 4, 2, Color::Black()},
        {true, false, false, 7, 2, Color::Black()},
        {false, true, true, 4, 0.5f, Color(0, 1, 0, 1)},
    };
    auto* light = Make("Lamp")->AddComponent<Engine::Light>();
    auto& change = Add<ActionLight>();
    change.lightTarget = Engine::Ref<Engine::Light>(light);
    change.range.value = 7;
    change.intensity.value = 0.5f;
    change.color.value = Color(0, 1, 0, 1);
    for (const Case& c : cases) {
        light->range = 4;
        light->intensity = 2;
        light->color = Color::Black();
        change.changeRange = c.range;
        change.changeIntensity = c.intensity;
        change.changeColor = c.color;
        Run();
        EXPECT_EQ(light->range, c.wantRange);
        EXPECT_EQ(light->intensity, c.wantIntensity);
        EXPECT_EQ(light->color, c.wantColor);
    }
}

// Waiting for a probe lasts until its render is done (the frame after it was asked for; the list
// goes on the frame after that); without waiting the list goes on at once. A probe destroyed,
// deactivated or disabled while waited on would never finish its render: the wait ends then (the
// list goes on as after a finished render), and also when the list is stopped.
TEST_F(ActionsRendering, ProbeWaitsEndWhenTheRenderIsDoneOrTheProbeIsGone) {
    enum class Then { Nothing, Destroy, Deactivate, Disable, StopList };
    struct Case {
        const char* what;
        bool wait;
        Then then;
        int framesToGoOn;
    };
    const Case cases[] = {
        {"waiting for the render", true, Then::Nothing, 2}, {"not waiting", false, Then::Nothing, 0},
        {"probe destroyed", true, Then::Destroy, 2},        {"probe deactivated", true, Then::Deactivate, 2},
        {"probe disabled", true, Then::Disable, 2},         {"list stopped", true, Then::StopList, 2},
    };
    auto& render = Add<ActionReflectionProbes>();
    Testing::Journal journal;
    Testing::AddAction<Testing::RecordAction>(*actions, journal, "after");
    RunFrames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        auto* probe = Make("Probe")->AddComponent<Engine::ReflectionProbe>();
        render.reflectionProbe = Engine::Ref<Engine::ReflectionProbe>(probe);
        render.waitTillComplete = c.wait;
        Run();
        EXPECT_EQ(render.renderID, probe->LastRenderId());
        switch (c.then) {
            case Then::Nothing:
                break;
            case Then::Destroy:
                world->DestroyImmediate(probe->GetSceneObject());
                break;
            case Then::Deactivate:
                probe->GetSceneObject()->SetActive(false);
                break;
            case Then::Disable:
                probe->SetEnabled(false);
                break;
            case Then::StopList:
                actions->Stop();
                break;
        }
        int frames = 0;
        for (; Running() && frames < 10; ++frames) RunFrames(1);
        EXPECT_EQ(frames, c.framesToGoOn);
        EXPECT_EQ(journal, c.then == Then::StopList ? Testing::Journal{} : Testing::Journal{"after@Invoker"});
    }
    render.reflectionProbe = {};
    Run();  // no probe: nothing, and the list goes on
    EXPECT_FALSE(Running());
}

TEST_F(ActionsRendering, VideoAndSequencerFollowTheirOption) {
    auto* video = Make("Screen")->AddComponent<Engine::VideoPlayer>();
    video->length = 10;
    video->playOnAwake = false;
    auto* director = Make("Cutscene")->AddComponent<Engine::Director>();
    director->duration = 10;
    director->playOnAwake = false;
    auto& play = Add<ActionVideoPlay>();
    play.videoPlayer = Engine::Ref<Engine::VideoPlayer>(video);
    auto& sequence = Add<ActionSequencer>();
    sequence.director = Engine::Ref<Engine::Director>(director);
    Add<ActionSequencer>();  // no director: nothing
    Add<ActionVideoPlay>();
    struct Step {
        int option;
        bool playing, paused;
        double time;
    };
    const Step steps[] = {
        {0, true, false, 0.3}, {1, false, true, 0.3}, {0, true, false, 0.6}, {2, false, false, 0}};
    for (const Step& s : steps) {
        play.option = static_cast<ActionVideoPlay::Option>(s.option);
        sequence.operation = static_cast<ActionSequencer::Operation>(s.option);
        Run();
        RunFrames(3);
        for (Engine::Playback* p :
             {static_cast<Engine::Playback*>(video), static_cast<Engine::Playback*>(director)}) {
            SCOPED_TRACE(p->TypeName() + " option " + std::to_string(s.option));
            EXPECT_EQ(p->isPlaying(), s.playing);
            EXPECT_EQ(p->isPaused(), s.paused);
            EXPECT_NEAR(p->time(), s.time, 1e-4);
        }
    }
}

TEST_F(ActionsRendering, QualityLevelIsTheNumberWithoutItsFraction) {
    auto& quality = Add<ActionQualitySettings>();
    quality.level.value = 1.9f;
    Run();
    EXPECT_EQ(Engine::QualityLevel::Of(*world).Get(), 1);
    quality.level.value = 5;
    Run();
    EXPECT_EQ(Engine::QualityLevel::Of(*world).Get(), 1);
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "SetQualityLevel: level 5 is not one of the 3 quality levels (0 to 2); the level stays Medium"}));
}

// What validate sees in a file with fixed targets: a renderer missing, a slot it lacks, a property
// name none of its materials has. Targets resolved at run time are not checked.
TEST_F(ActionsRendering, ChecksNameWhatTheFileGetsWrong) {
    auto* window = MakeRenderer("Window", {glass, stone});
    auto* ghost = Make("Ghost");
    auto& tint = Add<ActionChangeColor>();
    tint.target = At(ghost);
    Add<ActionChangeTexture>().target = TargetSceneObject(TargetSceneObject::Target::Invoker);
    auto& slot = Add<ActionChangeMaterial>();
    slot.targetRenderer = At(window->GetSceneObject());
    slot.materialIndex.value = 3;
    auto& typo = Add<ActionMaterialTransitionValue>();
    typo.targetObject = At(window->GetSceneObject());
    typo.propertyName = "_Glw";
    auto& kind = Add<ActionMaterialTransitionValue>();
    kind.targetObject = At(window->GetSceneObject());
    kind.propertyName = "_Glow";
    kind.propertyValueType = ActionMaterialTransitionValue::ValueType::Color;
    auto& fine = Add<ActionMaterialTransitionValue>();
    fine.targetObject = At(window->GetSceneObject());
    fine.propertyName = "_Rim";
    fine.propertyValueType = ActionMaterialTransitionValue::ValueType::Color;
    auto& nothing = Add<ActionMaterialTransitionValue>();
    nothing.targetObject = At(ghost);
    EXPECT_EQ(
        Engine::CheckComponents(world->AllObjects()),
        (Engine::Problems{
            "Script (Storyloom.Core.ActionChangeColor): target: Ghost has no renderer; nothing changes",
            "Script (Storyloom.Core.ActionChangeMaterial): materialIndex: 3 is not one of the 2 material "
            "slots of Window; nothing changes",
            "Script (Storyloom.Core.ActionMaterialTransitionValue): propertyName: \"_Glw\" is not a float "
            "property of Glass; the transition changes nothing",
            "Script (Storyloom.Core.ActionMaterialTransitionValue): propertyName: \"_Glow\" is not a colour "
            "property of Glass; the transition changes nothing",
            "Script (Storyloom.Core.ActionMaterialTransitionValue): targetObject: Ghost has no renderer; the "
            "transition changes nothing",
        }));
}

}  // namespace
