// An options menu whose controls are bound to global variables, run through the runner at 0.02 s
// a frame with a scripted input file: the pointer drags the volume slider, a key runs an action
// that lowers the volume, a click switches the music off, typed text renames the hero, and a
// reset action sets every slider to 0. Labels show each value after each change.
#include <gtest/gtest.h>

#include "Runner.h"
#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/world/World.h"
#include "storyloom/variables/VariablesManager.h"

namespace {

using Storyloom::Variables::VariablesManager;

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/bindings/" + file;
}

bool Has(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

TEST(BindingsScenario, PointerKeysAndActionsMoveControlsAndVariablesTogether) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(Scenario("controls.scene.json"), "", 0, false);
    ASSERT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
    std::string error;
    ASSERT_TRUE(Runner::AttachInputFile(*loaded.world, Scenario("controls.input.json"), error)) << error;
    const std::string file = Scenario("controls.scene.json");
    EXPECT_EQ(loaded.warnings,
              (std::vector<std::string>{
                  file + ": Menu/Brightness (Storyloom.Variables.SliderVariable): variable: there is "
                         "no global variable \"brightness\"; the slider is not bound",
                  file + ": Menu/Unnamed (Storyloom.Variables.TextVariable): variable: names no "
                         "global variable; the label shows no value"}));
    std::vector<std::string> volume, music, hero, other;
    for (const std::string& l : Testing::RunTrace(*loaded.world, 26)) {
        if (Has(l, R"("kind":"input.)") || Has(l, R"("kind":"action.run")") || Has(l, R"("kind":"list.)"))
            continue;
        if (Has(l, "Volume") || Has(l, R"("name":"volume")"))
            volume.push_back(l);
        else if (Has(l, "Music") || Has(l, R"("name":"music")"))
            music.push_back(l);
        else if (Has(l, "Hero") || Has(l, R"("name":"hero")"))
            hero.push_back(l);
        else
            other.push_back(l);
    }
    const std::vector<std::string> expectedVolume = {
        // The slider and its label start at the designed 40.
        R"x({"frame":1,"time":0.02,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":40})x",
        R"x({"frame":1,"time":0.02,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 40"})x",
        // A press a quarter along the track, then a drag to a half and to 80 %.
        R"x({"frame":3,"time":0.06,"kind":"ui.select","object":"Menu/Volume"})x",
        R"x({"frame":3,"time":0.06,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":25})x",
        R"x({"frame":3,"time":0.06,"kind":"variable.changed","object":"","scope":"global","name":"volume","value":25})x",
        R"x({"frame":3,"time":0.06,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 25"})x",
        R"x({"frame":4,"time":0.08,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":50})x",
        R"x({"frame":4,"time":0.08,"kind":"variable.changed","object":"","scope":"global","name":"volume","value":50})x",
        R"x({"frame":4,"time":0.08,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 50"})x",
        R"x({"frame":5,"time":0.099999994,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":80})x",
        R"x({"frame":5,"time":0.099999994,"kind":"variable.changed","object":"","scope":"global","name":"volume","value":80})x",
        R"x({"frame":5,"time":0.099999994,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 80"})x",
        // Q runs an action that writes 10: the slider follows, with no second write.
        R"x({"frame":8,"time":0.16,"kind":"variable.changed","object":"","scope":"global","name":"volume","value":10})x",
        R"x({"frame":8,"time":0.16,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":10})x",
        R"x({"frame":8,"time":0.16,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 10"})x",
        // R resets every slider: the bound variable follows.
        R"x({"frame":24,"time":0.48,"kind":"ui.slider","object":"Menu/Volume (Storyloom.Variables.SliderVariable)","value":0})x",
        R"x({"frame":24,"time":0.48,"kind":"variable.changed","object":"","scope":"global","name":"volume","value":0})x",
        R"x({"frame":24,"time":0.48,"kind":"ui.text","object":"Menu/VolumeLabel (Storyloom.Variables.TextVariable)","text":"Volume: 0"})x",
    };
    EXPECT_EQ(volume, expectedVolume);
    const std::vector<std::string> expectedMusic = {
        R"x({"frame":1,"time":0.02,"kind":"ui.toggle","object":"Menu/Music (Storyloom.Variables.ToggleVariable)","isOn":true})x",
        R"x({"frame":1,"time":0.02,"kind":"ui.text","object":"Menu/MusicLabel (Storyloom.Variables.TextVariable)","text":"Music: true"})x",
        R"x({"frame":12,"time":0.24,"kind":"ui.select","object":"Menu/Music"})x",
        R"x({"frame":12,"time":0.24,"kind":"ui.toggle","object":"Menu/Music (Storyloom.Variables.ToggleVariable)","isOn":false})x",
        R"x({"frame":12,"time":0.24,"kind":"variable.changed","object":"","scope":"global","name":"music","value":false})x",
        R"x({"frame":12,"time":0.24,"kind":"ui.text","object":"Menu/MusicLabel (Storyloom.Variables.TextVariable)","text":"Music: false"})x",
    };
    EXPECT_EQ(music, expectedMusic);

    // The hero's label after each typed character: three backspaces, "Grace", the Backspace key,
    // then "e Hopper" until the field's limit of 8 characters; Return ends the edit.
    std::vector<std::string> labels;
    for (const std::string& l : hero)
        if (Has(l, "ui.text")) labels.push_back(l.substr(l.find(R"("text":)")));
    EXPECT_EQ(labels, (std::vector<std::string>{
                          R"("text":"Hero: Ada"})", R"("text":"Hero: Ad"})", R"("text":"Hero: A"})",
                          R"("text":"Hero: "})", R"("text":"Hero: G"})", R"("text":"Hero: Gr"})",
                          R"("text":"Hero: Gra"})", R"("text":"Hero: Grac"})", R"("text":"Hero: Grace"})",
                          R"("text":"Hero: Grac"})", R"("text":"Hero: Grace"})", R"("text":"Hero: Grace "})",
                          R"("text":"Hero: Grace H"})", R"("text":"Hero: Grace Ho"})"}));
    EXPECT_EQ(
        hero.back(),
        R"x({"frame":21,"time":0.42,"kind":"ui.end_edit","object":"Menu/Hero (Storyloom.Variables.InputFieldVariable)","text":"Grace Ho"})x");
    EXPECT_EQ(VariablesManager::GetGlobal("hero"), Engine::Value("Grace Ho"));

    // The slider bound to a variable the database does not have warns once and stays unbound; the
    // label that names no variable is told of at load and shows its format without a value.
    const std::vector<std::string> expectedOther = {
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Menu/Brightness (Storyloom.Variables.SliderVariable)","level":"warning","message":"SliderVariable: no global variable 'brightness'; the slider is not bound"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Menu/Unnamed (Storyloom.Variables.TextVariable)","level":"warning","message":"TextVariable: names no global variable; the label shows no value"})x",
        R"x({"frame":1,"time":0.02,"kind":"ui.text","object":"Menu/Unnamed (Storyloom.Variables.TextVariable)","text":" points"})x",
        R"x({"frame":8,"time":0.16,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterKeyDown)","invoker":"Script"})x",
        R"x({"frame":24,"time":0.48,"kind":"igniter.fired","object":"Defaults (Storyloom.Core.IgniterKeyDown)","invoker":"Defaults"})x",
    };
    EXPECT_EQ(other, expectedOther);
}

}  // namespace

namespace {

// What `validate` tells a designer about controls and bindings filled in wrongly: each mistake
// once, naming the file, the object, the type and the field.
TEST(BindingsScenario, DesignerMistakesAreToldAtLoad) {
    const std::string file = Scenario("checks.scene.json");
    Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
    EXPECT_EQ(loaded.problems,
              (std::vector<std::string>{file + ": Menu/Name: Engine.InputField.characterLimit: the "
                                               "value -1 is out of range (at least 0); the field "
                                               "keeps its default"}));
    EXPECT_EQ(
        loaded.warnings,
        (std::vector<std::string>{
            file +
                ": Menu/Backwards (Engine.Slider): maxValue: below minValue; the value stays between the two",
            file + ": Menu/TooLoud (Engine.Slider): value: outside minValue..maxValue; it is clamped into "
                   "the range",
            file + ": Menu/Unbound (Storyloom.Variables.ToggleVariable): variable: names no global variable; "
                   "the "
                   "toggle is not bound",
            file + ": Menu/NoLocal (Storyloom.Variables.SliderVectorVariable): variable: names no local "
                   "variable; the slider is not bound",
            file + ": Menu/NoHp (Storyloom.Variables.SliderVariable): variable: Menu/Plain has no local "
                   "variable "
                   "\"hp\"; the slider is not bound",
            file + ": Menu/NoList (Storyloom.Variables.TextVariable): variable.list: Menu/Plain has no list "
                   "variable; the label shows no value",
        }));
}

}  // namespace
