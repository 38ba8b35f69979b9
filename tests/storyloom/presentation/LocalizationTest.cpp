// Texts in the player's language: the table lookup and its warnings, case changes, a language
// change reaching every live label, and the language kept in a saved game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/Resources.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/presentation/localization/ActionChangeLanguage.h"
#include "storyloom/presentation/localization/LocalizationManager.h"
#include "storyloom/presentation/localization/TextLocalized.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Storyloom::Localization;

// English is the main language; German and French are offered. Key 5 has German and French, key
// 6 only French.
constexpr const char* kTable = R"({"type": "Storyloom.Localization.DatabaseLocalization", "fields": {
    "languages": [{"language": "English"}, {"language": "German"}, {"language": "French"}],
    "translationList": [
        {"key": 5, "content": [{"language": "German", "text": "Die Tür ist zu"},
                               {"language": "French", "text": "la porte est fermée"}]},
        {"key": 6, "content": [{"language": "French", "text": "bonjour"}]},
        {"key": 6, "content": [{"language": "German", "text": "hallo"}]}]}})";

// Writes kTable into a temporary Resources folder, so the tests read the localization table from a
// real file. The first two tests call the table and the text processing directly; the others
// change the language through the manager and watch what TextLocalized labels show. The last one
// also replaces the world to act as a second run of the game, which is why opening the resources
// is a step of its own and why they are dropped before the world goes.
class Localization : public Testing::TestWorld {
protected:
    void SetUp() override { OpenResources(); }
    void OpenResources() {
        const auto file = dir.Path() / "Resources/Storyloom/Databases/DatabaseLocalization.json";
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Resources is opened.
        std::ofstream(file) << kTable;
        resources = std::make_unique<Engine::Resources>(dir.Path() / "Resources");
    }
    // Runs before the members are destroyed, so the temporary folder is still there while the
    // resources and the world are let go.
    void TearDown() override {
        resources.reset();
        TestWorld::TearDown();
    }
    // Asks for the instance on each call instead of keeping it, because the save test swaps the
    // world halfway through.
    LocalizationManager& Manager() { return *LocalizationManager::Instance(); }
    // Makes a label whose main-language text is `content`; with key 0 it keeps that text in
    // whatever language is current.
    TextLocalized* Label(const std::string& name, int key, const std::string& content) {
        auto* label = Make(name)->AddComponent<TextLocalized>();
        label->locString.translationID = key;
        label->ChangeKey(content);
        return label;
    }
    Testing::TempDir dir;
    std::unique_ptr<Engine::Resources> resources;
};

TEST_F(Localization, TheTableGivesTheTextOfTheCurrentLanguageOrTheMainOneWithAWarning) {
    struct Case {
        SystemLanguage language;
        int key;
        const char* shown;
        // Null means that the lookup must not warn at all.
        const char* warning;
    };
    // Key 6 in German shows how duplicates are handled: the second entry does have a German text,
    // "hallo", but the first entry has only French, so the lookup falls back to the content and
    // warns.
    const Case cases[] = {
        {SystemLanguage::German, 0, "the door is shut", nullptr},  // key 0 is never looked up
        {SystemLanguage::German, 5, "Die Tür ist zu", nullptr},
        {SystemLanguage::French, 5, "la porte est fermée", nullptr},
        {SystemLanguage::English, 5, "the door is shut", nullptr},  // the main language is the content
        {SystemLanguage::Unknown, 5, "the door is shut", nullptr},
        {SystemLanguage::German, 6, "the door is shut", "Can't find localization language German for key 6"},
        {SystemLanguage::German, 7, "the door is shut", "Can't find localization key 7"},
    };
    std::shared_ptr<DatabaseLocalization> table = DatabaseLocalization::Load();
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below sees only the warnings of this one
        // lookup.
        log.Clear();
        LocString s{"the door is shut", PostProcess::None, c.key};
        EXPECT_EQ(table->GetText(s, c.language), c.shown) << c.key;
        std::vector<std::string> warnings;
        // Warnings with "twice" in them concern the repeated key in the table, not the lookup
        // under test, and are left out.
        for (const std::string& w : log.Warnings())
            if (w.find("twice") == std::string::npos) warnings.push_back(w);
        EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    }
    // The second entry for key 6 is a duplicate: the first is kept, and that was said once.
    EXPECT_EQ(table->GetMainLanguage(), SystemLanguage::English);
}

TEST_F(Localization, PostProcessingChangesEscapesAndCase) {
    struct Case {
        const char* text;
        PostProcess process;
        const char* result;
    };
    // Escapes are resolved even with None: a backslash followed by n becomes a line break.
    // TitleCase leaves a word in full capitals alone, as with LIGHTHOUSE, but evens out a mixed
    // one, so "wELCOME" becomes "Welcome". The accented and Greek cases need whole UTF-8
    // characters to be changed, not single bytes.
    const Case cases[] = {
        {"  hello", PostProcess::FirstUppercase, "  Hello"},
        {"1234", PostProcess::FirstUppercase, "1234"},
        {"élan vital", PostProcess::FirstUppercase, "Élan vital"},
        {"line one\\nline two", PostProcess::None, "line one\nline two"},
        {"say \\\"hi\\\"", PostProcess::None, "say \"hi\""},
        {"the old LIGHTHOUSE keeper", PostProcess::TitleCase, "The Old LIGHTHOUSE Keeper"},
        {"wELCOME hOME", PostProcess::TitleCase, "Welcome Home"},
        {"ärger über öl", PostProcess::AllUppercase, "ÄRGER ÜBER ÖL"},
        {"ΣΟΦΙΑ Émile", PostProcess::AllLowercase, "σοφια émile"},
        {"", PostProcess::AllUppercase, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyPostProcess(c.text, c.process), c.result) << c.text;
}

TEST_F(Localization, AChangeOfLanguageReachesEveryEnabledLabelAndAnUnofferedOneIsRefused) {
    TextLocalized* shown = Label("Shown", 5, "the door is shut");
    TextLocalized* hidden = Label("Hidden", 5, "the door is shut");
    TextLocalized* plain = Label("Plain", 0, "no key");
    // Disabled before the change, so it misses the switch to German and has to catch up when it is
    // enabled again.
    hidden->SetEnabled(false);
    EXPECT_EQ(shown->text, "the door is shut");

    ASSERT_TRUE(Manager().ChangeLanguage(SystemLanguage::German));
    EXPECT_EQ(shown->text, "Die Tür ist zu");
    EXPECT_EQ(hidden->text, "the door is shut");  // not listening while disabled
    EXPECT_EQ(plain->text, "no key");
    hidden->SetEnabled(true);  // refreshes when enabled again
    EXPECT_EQ(hidden->text, "Die Tür ist zu");

    // Spanish is a language the table does not offer; 57 is a value without a name, which is
    // reported by its number. Both must leave German in place and give exactly one warning.
    for (SystemLanguage refused : {SystemLanguage::Spanish, static_cast<SystemLanguage>(57)}) {
        log.Clear();
        EXPECT_FALSE(Manager().ChangeLanguage(refused));
        EXPECT_EQ(Manager().GetCurrentLanguage(), SystemLanguage::German);
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Language " + LanguageName(refused) + " not available"});
    }
    EXPECT_EQ(LanguageName(static_cast<SystemLanguage>(57)), "57");

    // The action does the same from an action list.
    auto* list = Make("List")->AddComponent<Storyloom::Core::Actions>();
    auto* change = list->GetSceneObject()->AddComponent<Storyloom::Core::ActionChangeLanguage>();
    change->language = SystemLanguage::French;
    list->actionsList->actions.push_back(Engine::Ref<Storyloom::Core::IAction>(change));
    list->Execute();
    // Checked straight after Execute with no frame run, so the action must take effect within that
    // call.
    EXPECT_EQ(shown->text, "la porte est fermée");
    EXPECT_EQ(hidden->text, "la porte est fermée");
}

TEST_F(Localization, TheLanguageIsSavedAndRestoredWithoutRefreshingLabels) {
    const std::string file = (dir.Path() / "saves.sqlite").string();
    // Reads `world` when it is called, so the second call gives the store to the new world. The
    // opened store is moved into a shared pointer that the world's data provider receives.
    auto open = [&] {
        auto store = Engine::SqliteKeyValueStore::Open(file);
        EXPECT_TRUE(store.Ok()) << store.Error();
        Storyloom::Core::DataProviderDefault::SetStore(*world, std::shared_ptr<Engine::IKeyValueStore>(std::move(*store)));
    };
    open();
    ASSERT_TRUE(Manager().ChangeLanguage(SystemLanguage::German));
    ASSERT_TRUE(Storyloom::Core::SaveLoadManager::Instance()->Save(1));

    // A new run of the game over the same file.
    resources.reset();
    // The capture was built on the old world's logger, so it has to go before that world does.
    logCapture.reset();
    world.reset();
    world = std::make_unique<Engine::World>();
    logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
    OpenResources();
    open();
    TextLocalized* label = Label("Label", 5, "the door is shut");
    // The new world starts in the main language, so the German seen after the load can only come
    // from the save.
    EXPECT_EQ(Manager().GetCurrentLanguage(), SystemLanguage::English);
    Storyloom::Core::SaveLoadManager::Instance()->Load(1);
    // Loading may take several frames; the limit of 20 keeps a load that never ends from hanging
    // the test.
    for (int i = 0; i < 20 && Storyloom::Core::SaveLoadManager::IsLoading(); ++i) RunFrames(1);
    EXPECT_EQ(Manager().GetCurrentLanguage(), SystemLanguage::German);
    EXPECT_EQ(label->text, "the door is shut");  // the load itself refreshes nothing
    // The label was merely out of date: asking it to refresh is enough to show the restored
    // language.
    label->UpdateText();
    EXPECT_EQ(label->text, "Die Tür ist zu");
}

}  // namespace
