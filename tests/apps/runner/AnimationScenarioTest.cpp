// Animation in scene files, run through the runner at 0.02 s a frame: an action sets a trigger
// on an animator whose state machine, clips and events come from resource files, the wave's
// event runs the model's own list by method name ("Execute", with no invoker), and a blend shape
// eases while the list waits.
// And what validate tells about an animator and the animation actions of a file.
#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/animation/Animator.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/world/World.h"

namespace {

// STORYLOOM_SOURCE_DIR is turned into a std::string first, because two C strings cannot be joined
// with +. The file name is appended as given, so a caller passes it with its full ".scene.json"
// ending.
std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + file;
}

}  // namespace

// The run lasts 20 frames, so the last expected line, at frame 14, leaves six more in which an
// unwanted second event or list run would show up as an extra line.
TEST(AnimationScenario, ATriggerSetByAnActionPlaysAClipWhoseEventRunsTheModelsList) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(Scenario("anim-wave.scene.json"), "", 0, false);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_EQ(loaded.problems, std::vector<std::string>{});
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
    std::vector<std::string> lines;
    // Lines of kind "action.run" are dropped, and so is every kind that begins with "igniter",
    // since that pattern has no closing quote and also matches "igniter.fired". The order of the
    // remaining lines is kept and is part of what the test compares.
    for (const std::string& l : Testing::RunTrace(*loaded.world, 20))
        if (l.find(R"("kind":"action.run")") == std::string::npos &&
            l.find(R"("kind":"igniter)") == std::string::npos)
            lines.push_back(l);
    // Times are the frame number times 0.02, so frame 8 is 0.16 and frame 14 is 0.28. The script's
    // list has finished six frames before Hero's list starts, so the wave's event does not depend
    // on that list still running. The strings need the R"x( form: an object such as "Script
    // (Storyloom.Core.Actions)" holds a parenthesis followed by a quote, which would end a plain
    // raw string early.
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":8,"time":0.16,"kind":"log","object":"Script","level":"info","message":"smiled"})x",
        R"x({"frame":8,"time":0.16,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
        R"x({"frame":14,"time":0.28,"kind":"list.started","object":"Hero (Storyloom.Core.Actions)","invoker":""})x",
        R"x({"frame":14,"time":0.28,"kind":"log","object":"Hero","level":"info","message":"the wave's event reached Hero"})x",
        R"x({"frame":14,"time":0.28,"kind":"list.finished","object":"Hero (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(lines, expected);
    // The world outlives the run, so what follows reads the state left after frame 20. A clip
    // weight of 1 means that no other state is still blended in, and the second blend shape at 0
    // shows that only the first was eased.
    Engine::SceneObject* hero = loaded.world->Find("Hero");
    auto* animator = hero->GetComponent<Engine::Animator>();
    EXPECT_EQ(animator->CurrentStateName(0), "Wave");
    EXPECT_FLOAT_EQ(animator->ClipWeight("Wave"), 1.0f);
    auto* face = loaded.world->Find("Hero/Face")->GetComponent<Engine::SkinnedMeshRenderer>();
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(0), 100.0f);
    EXPECT_FLOAT_EQ(face->GetBlendShapeWeight(1), 0.0f);
}

// These mistakes do not stop the load: Ok() holds and problems stays empty, while each finding
// lands in warnings.
TEST(AnimationScenario, ValidateTellsWhatAnAnimatorAndTheAnimationActionsCanNeverDo) {
    const std::string file = Scenario("anim-validate.scene.json");
    Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_EQ(loaded.problems, std::vector<std::string>{});
    const std::string controller =
        "Hero (Engine.Animator): controller: Animation/Broken: layers[0] (Base): state \"Idle\": ";
    // The whole list is compared, so order and count matter. The first transition gives two
    // warnings, one for its destination and one for its condition, which shows that checking goes
    // on after the first finding.
    EXPECT_EQ(loaded.warnings,
              (std::vector<std::string>{
                  file + ": " + controller +
                      "transitions[0].destinationState: no state named \"Jump\" in the layer; the transition "
                      "never fires",
                  file + ": " + controller +
                      "transitions[0].conditions[0].mode: If does not test a float parameter (\"Speed\"); "
                      "the transition never fires",
                  file + ": " + controller +
                      "transitions[1]: neither an exit time nor a condition; the transition never fires",
                  file + ": Script (Storyloom.Core.ActionAnimate): parameterName: no parameter \"Run\" in "
                         "the state machine Animation/Broken; the action does nothing",
                  file + ": Script (Storyloom.Core.ActionBlendShape): blendShape: no skinned mesh renderer "
                         "on Hero or below it has a blend shape \"Frown\"; the action does nothing",
              }));
}
