// The save manager: keys and records written, profiles and their dates, loading order, and the
// all-or-nothing save.
#include <algorithm>
#include <map>
#include <optional>

#include <fstream>
#include <stdexcept>

#include "PersistenceFixture.h"
#include "platform/assets/SceneFileSource.h"
#include "platform/scene/Scene.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/world/SceneManager.h"
#include "storyloom/persistence/KeysData.h"
#include "storyloom/persistence/SavesData.h"
#include "support/TempDir.h"

namespace PersistenceTest {
namespace {

using Json = nlohmann::ordered_json;

TEST_F(Persistence, SavingProfileOneWritesRecordSceneListKeyListAndIndexInOneCommit) {
    world->SetActiveScene(&world->CreateScene("Main"));
    Counter globals("variables:global", 5);
    Manager().Initialize(&globals);
    globals.value = 7;

    ASSERT_TRUE(Manager().Save(1));

    EXPECT_EQ(store->Keys(),
              (std::vector<std::string>{"gamedata:01:key-references", "gamedata:01:scenes-data",
                                        "gamedata:01:variables:global", "gamedata:profiles"}));
    EXPECT_EQ(Stored("gamedata:01:variables:global"), R"({"value":7})");
    EXPECT_EQ(Stored("gamedata:01:scenes-data"), R"({"mainScene":"Main","additiveScenes":[]})");
    EXPECT_EQ(Stored("gamedata:01:key-references"),
              R"({"keys":["gamedata:01:scenes-data","gamedata:01:variables:global"]})");
    Json index = Json::parse(Stored("gamedata:profiles"));
    EXPECT_EQ(index["profiles"]["keys"], Json::array({1}));
    ASSERT_EQ(index["profiles"]["values"].size(), 1u);
    EXPECT_FALSE(index["profiles"]["values"][0]["date"].get<std::string>().empty());
    EXPECT_EQ(store->CommitCount(), 1u);
    EXPECT_EQ(store->SingleWriteCount(), 0u);
    EXPECT_EQ(SaveLoadManager::ActiveProfile(), 1);
}

TEST_F(Persistence, KeyNamesWriteTheProfileWithAtLeastTwoDigits) {
    EXPECT_EQ(SaveLoadManager::GetKeyName(1, "variables:global"), "gamedata:01:variables:global");
    EXPECT_EQ(SaveLoadManager::GetKeyName(12, "x"), "gamedata:12:x");
    EXPECT_EQ(SaveLoadManager::GetKeyName(123, "x"), "gamedata:123:x");
    EXPECT_EQ(SaveLoadManager::GetKeyName(-1, "x"), "gamedata:-01:x");
    EXPECT_EQ(KeysData::GetKey(3), "gamedata:03:key-references");
}

TEST_F(Persistence, LastSaveIsTheOneSavedLastEvenWithinTheSameSecondAndAfterRestart) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    Manager().Save(3);
    Manager().Save(1);
    EXPECT_EQ(Manager().savesData().GetLastSave(), 1);
    Manager().Save(3);
    EXPECT_EQ(Manager().savesData().GetLastSave(), 3);

    Restart();
    EXPECT_EQ(SaveLoadManager::Instance()->savesData().GetLastSave(), 3);
    EXPECT_EQ(SaveLoadManager::Instance()->GetSavesCount(), 2);
}

TEST(SavesDataIndex, LastSaveFromDatesWhenTheTimestampIsMissing) {
    // Indexes written without "utc" rank by the culture's date text; unreadable dates rank oldest;
    // equal dates keep the first in profile order.
    struct Case {
        const char* name;
        std::map<int, SavesData::Profile> profiles;
        std::optional<int> last;
    } cases[] = {
        {"empty", {}, std::nullopt},
        {"a negative profile saved last",
         {{-3, {"12/22/2026 10:00:00", "2026-12-22T10:00:00.2000000Z"}},
          {1, {"12/22/2026 09:00:00", "2026-12-22T09:00:00.0000000Z"}}},
         -3},
        {"later date wins", {{1, {"12/22/2026 10:00:00", ""}}, {2, {"12/22/2026 09:00:00", ""}}}, 1},
        {"equal dates keep the first",
         {{4, {"01/02/2026 10:00:00", ""}}, {7, {"01/02/2026 10:00:00", ""}}},
         4},
        {"unreadable ranks oldest", {{1, {"not a date", ""}}, {2, {"01/01/2001 00:00:00", ""}}}, 2},
        {"only unreadable", {{5, {"??", ""}}}, 5},
        {"stamp breaks a tie in the same second",
         {{1, {"12/22/2026 10:00:00", "2026-12-22T10:00:00.2000000Z"}},
          {3, {"12/22/2026 10:00:00", "2026-12-22T10:00:00.1000000Z"}}},
         1},
    };
    for (const auto& c : cases) {
        SavesData data;
        data.profiles = c.profiles;
        EXPECT_EQ(data.GetLastSave(), c.last) << c.name;
        SavesData reread;
        ASSERT_TRUE(reread.FromJson(data.ToJson())) << c.name;
        EXPECT_EQ(reread.GetLastSave(), c.last) << c.name;
    }
}

TEST(SavesDataIndex, ReadsTheSerialisableMapFormAndIgnoresUnknownMembers) {
    SavesData data;
    ASSERT_TRUE(data.FromJson(
        R"({"profiles":{"keys":[2,5],"values":[{"date":"01/02/2026 03:04:05","extra":1}]},"other":true})"));
    ASSERT_EQ(data.GetSavesCount(), 2);
    EXPECT_EQ(data.GetProfileInfo(2)->date, "01/02/2026 03:04:05");
    EXPECT_EQ(data.GetProfileInfo(5)->date, "");  // a missing value is an empty entry
    EXPECT_FALSE(data.FromJson("{not json"));
    EXPECT_EQ(data.GetSavesCount(), 2);
}

TEST_F(Persistence, DeletedProfileIsGoneFromStoreAndFromTheIndexAfterRestart) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    Manager().Save(1);
    Manager().Save(2);
    Manager().DeleteProfile(2);

    for (const auto& key : store->Keys()) EXPECT_EQ(key.rfind("gamedata:02:", 0), std::string::npos) << key;
    EXPECT_EQ(Stored("gamedata:01:c"), R"({"value":0})");
    EXPECT_EQ(Manager().GetSavesCount(), 1);

    Restart();
    EXPECT_EQ(SaveLoadManager::Instance()->GetSavesCount(), 1);
    EXPECT_EQ(SaveLoadManager::Instance()->GetProfileInfo(2), nullptr);
}

TEST_F(Persistence, DeletingTheActiveProfileKeepsRegistrationsForLaterSaves) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    Manager().Save(1);
    Manager().DeleteProfile(1);
    c.value = 9;
    Manager().Save(1);
    EXPECT_EQ(Stored("gamedata:01:c"), R"({"value":9})");
}

TEST_F(Persistence, DepartedSaveableGetsItsLastRecordBackWithoutReadingTheStore) {
    auto first = std::make_unique<Counter>("door", 0);
    Manager().Initialize(first.get());
    first->value = 4;
    Manager().OnDestroyIGameSave(first.get());
    first.reset();
    ASSERT_TRUE(store->DeleteAll());  // nothing to read there

    Counter again("door", 0);
    Manager().Initialize(&again);
    EXPECT_EQ(again.value, 4);
}

TEST_F(Persistence, OnSaveListenerActingAtOnceIsIncludedInTheSave) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    int seenProfile = -1;
    bool indexUpdated = false;
    Manager().onSave.Subscribe([&](int profile) {
        seenProfile = profile;
        indexUpdated = Manager().GetProfileInfo(profile) != nullptr;
        c.value = 42;
    });
    Manager().Save(2);
    EXPECT_EQ(seenProfile, 2);
    EXPECT_TRUE(indexUpdated);
    EXPECT_EQ(Stored("gamedata:02:c"), R"({"value":42})");
}

TEST_F(Persistence, FailedCommitLeavesThePreviousSaveWholeAndTheIndexAsItWas) {
    Counter a("a", 0), b("b", 0);
    Manager().Initialize(&a);
    Manager().Initialize(&b);
    a.value = 1;
    b.value = 1;
    ASSERT_TRUE(Manager().Save(1));
    const std::string dateBefore = Manager().GetProfileInfo(1)->utc;
    std::map<std::string, std::string> before;
    for (const auto& key : store->Keys()) before[key] = store->GetString(key);

    a.value = 2;
    b.value = 2;
    for (size_t after : {size_t{0}, size_t{1}, size_t{3}, size_t{100}}) {
        store->FailNextCommitAfter(after);
        EXPECT_FALSE(Manager().Save(1)) << after;
        std::map<std::string, std::string> now;
        for (const auto& key : store->Keys()) now[key] = store->GetString(key);
        EXPECT_EQ(now, before) << after;
        EXPECT_EQ(Manager().GetProfileInfo(1)->utc, dateBefore) << after;
    }
    EXPECT_TRUE(log.Contains("Save to profile 1 failed"));

    // A failed save into a new profile leaves no index entry for it.
    store->FailNextCommitAfter(0);
    EXPECT_FALSE(Manager().Save(4));
    EXPECT_EQ(Manager().GetProfileInfo(4), nullptr);
}

TEST_F(Persistence, UnserialisableRecordMakesTheSaveWriteNothing) {
    Counter good("good", 1), bad("bad", 1);
    Manager().Initialize(&good);
    Manager().Initialize(&bad);
    bad.unserialisable = true;
    EXPECT_FALSE(Manager().Save(1));
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(Manager().GetSavesCount(), 0);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Test.Counter"), std::string::npos);
}

TEST_F(Persistence, NullRecordsAreNeitherWrittenNorCached) {
    Counter c("c", 3);
    c.nullRecord = true;
    Manager().Initialize(&c);
    Manager().Save(1);
    EXPECT_EQ(Stored("gamedata:01:c"), "<missing>");
    Manager().OnDestroyIGameSave(&c);
    EXPECT_EQ(Manager().data().count("c"), 0u);
}

TEST_F(Persistence, UnreadableRecordResetsOnlyItsOwnSaveable) {
    std::vector<std::string> calls;
    Counter a("a", 10, &calls), b("b", 20, &calls), n("n", 30, &calls);
    for (Counter* c : {&a, &b, &n}) Manager().Initialize(c);
    a.value = 11;
    b.value = 21;
    n.value = 31;
    Manager().Save(1);
    ASSERT_TRUE(store->SetString("gamedata:01:b", "{broken"));
    ASSERT_TRUE(store->SetString("gamedata:01:n", "null"));
    a.value = b.value = n.value = 0;

    LoadNow(1);
    EXPECT_EQ(a.value, 11);
    EXPECT_EQ(b.value, 20);  // reset to its designed value
    EXPECT_EQ(n.value, 30);  // a stored null counts as absent
    ASSERT_EQ(logCapture->Errors().size(), 1u);
    EXPECT_NE(logCapture->Errors()[0].find("\"gamedata:01:b\""), std::string::npos);
    EXPECT_TRUE(SaveLoadManager::IsProfileLoaded());
}

TEST_F(Persistence, LoadingANeverSavedProfileResetsEverySaveable) {
    Counter a("a", 5);
    Manager().Initialize(&a);
    a.value = 99;
    bool called = false;
    Manager().Load(8, [&] { called = true; });
    RunFrames(1);
    EXPECT_TRUE(called);
    EXPECT_EQ(a.value, 5);
    EXPECT_EQ(SaveLoadManager::LoadedProfile(), 8);
}

TEST_F(Persistence, LoadLastWithoutSavesDoesNothing) {
    bool called = false;
    Manager().LoadLast([&] { called = true; });
    RunFrames(2);
    EXPECT_FALSE(called);
    EXPECT_FALSE(SaveLoadManager::IsProfileLoaded());
}

TEST_F(Persistence, ProfileChangesAreAnnounced) {
    std::vector<std::pair<int, int>> changes;
    Manager().eventOnChangeProfile.Subscribe([&](int from, int to) { changes.push_back({from, to}); });
    Manager().SetCurrentProfile(0);
    Manager().Save(2);
    Manager().Save(2);
    Manager().Load(5);
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 2}, {2, 5}}));
}

// Who is reset and loaded, in what order, and who gets a record on registration.
TEST_F(Persistence, PrioritiesAndLimitOnLoad) {
    struct Entry {
        const char* name;
        int priority;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<std::string> order;  // reset/load calls of the load walk
    } cases[] = {
        {"lowest priority first",
         {{"hi", 90}, {"lo", 10}, {"mid", 50}},
         {"reset:lo", "load:lo", "reset:mid", "load:mid", "reset:hi", "load:hi"}},
        {"equal priorities keep registration order, last registered first",
         {{"a", 50}, {"b", 50}, {"c", 50}},
         {"reset:c", "load:c", "reset:b", "load:b", "reset:a", "load:a"}},
        {"negative priorities come before",
         {{"p", 0}, {"n", -5}},
         {"reset:n", "load:n", "reset:p", "load:p"}},
    };
    int profile = 1;
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        std::vector<std::unique_ptr<Counter>> counters;
        for (const auto& e : c.entries) {
            counters.push_back(std::make_unique<Counter>(std::string(c.what) + e.name, 0, &calls));
            counters.back()->name = e.name;
            Manager().Initialize(counters.back().get(), e.priority);
        }
        Manager().Save(profile);
        calls.clear();
        LoadNow(profile);
        EXPECT_EQ(calls, c.order) << c.what;
        ++profile;
    }

    // Registration after a load: with limitOnLoad nothing is handed over; without it the record
    // comes from the image (a departed object) or from the loaded profile.
    struct Late {
        const char* what;
        bool limitOnLoad;
        bool departed;  // the record is in the image, not only in the store
        int expected;
    } late[] = {
        {"from the store", false, false, 7},
        {"from the image", false, true, 8},
        {"limitOnLoad, store", true, false, 0},
        {"limitOnLoad, image", true, true, 0},
    };
    for (const auto& l : late) {
        Counter saved("late", 0);
        Manager().Initialize(&saved);
        saved.value = 7;
        Manager().Save(9);
        LoadNow(9);
        if (l.departed) {
            saved.value = 8;
            Manager().OnDestroyIGameSave(&saved);
        }
        Counter newcomer("late", 0);
        Manager().Initialize(&newcomer, 50, l.limitOnLoad);
        EXPECT_EQ(newcomer.value, l.expected) << l.what;
    }
}

TEST_F(Persistence, LateRegistrationReadsTheLoadedProfileNotOneSelectedSince) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 1;
    Manager().Save(1);
    c.value = 2;
    Manager().Save(2);
    LoadNow(1);
    Manager().SetCurrentProfile(2);  // a menu selecting a slot
    Counter late("c", 0);
    Manager().Initialize(&late);
    EXPECT_EQ(late.value, 1);
}

TEST_F(Persistence, DeletedSaveablesDropOut) {
    auto gone = std::make_unique<Counter>("gone", 0);
    Manager().Initialize(gone.get());
    gone.reset();
    Counter kept("kept", 0);
    Manager().Initialize(&kept);
    EXPECT_TRUE(Manager().Save(1));
    EXPECT_EQ(Stored("gamedata:01:gone"), "<missing>");
    LoadNow(1);
    EXPECT_EQ(Manager().storage().size(), 1u);
}

TEST_F(Persistence, SaveDuringLoadRunsAfterItAndSecondLoadWaits) {
    world->GetSceneManager();  // scenes as they are: the load ends within its first step
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 3;
    Manager().Save(1);
    std::vector<std::string> events;
    Manager().onLoad.Subscribe([&](int p) { events.push_back("load " + std::to_string(p)); });
    Manager().onSave.Subscribe([&](int p) {
        events.push_back("save " + std::to_string(p) + (SaveLoadManager::IsLoading() ? " during load" : ""));
    });
    c.onLoadHook = [&] {
        Manager().Save(5);
        Manager().Load(1);
    };
    Manager().Load(1);
    RunFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"load 1", "save 5", "load 1"}));
    EXPECT_EQ(Stored("gamedata:05:c"), R"({"value":3})");
}

// A load started from a load's callback: the save that waited for the first load waits for the
// second too, so it never writes a half-restored state.
TEST_F(Persistence, LoadFromALoadCallbackKeepsPendingSavesWaiting) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 3;
    Manager().Save(1);
    std::vector<std::string> events;
    Manager().onSave.Subscribe([&](int p) {
        events.push_back("save " + std::to_string(p) + (SaveLoadManager::IsLoading() ? " during load" : ""));
    });
    Manager().Load(1, [&] { Manager().Load(1); });
    Manager().Save(5);  // queued behind the first load
    RunFrames(4);
    EXPECT_FALSE(SaveLoadManager::IsLoading());
    EXPECT_EQ(events, (std::vector<std::string>{"save 5"}));
    EXPECT_EQ(Stored("gamedata:05:c"), R"({"value":3})");
}

// A saveable that throws while it loads ends that load: the run is no longer "loading", the
// failure is said, and a save requested meanwhile is written.
TEST_F(Persistence, FailedLoadEndsTheLoadingStateAndLaterSavesAreWritten) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    Manager().Save(1);
    c.onLoadHook = [] { throw std::runtime_error("out of memory"); };
    Manager().Load(1);
    Manager().Save(2);
    RunFrames(3);
    EXPECT_FALSE(SaveLoadManager::IsLoading());
    EXPECT_EQ(logCapture->Errors(), (std::vector<std::string>{"Load of profile 1 failed: out of memory"}));
    EXPECT_EQ(Stored("gamedata:02:c"), R"({"value":0})");
    c.value = 4;
    EXPECT_TRUE(Manager().Save(3));
    EXPECT_EQ(Stored("gamedata:03:c"), R"({"value":4})");
}

// Saving into another profile deletes the target's stale records, but only its own: a key list
// naming another profile's records (tampered, or written by a faulty tool) deletes nothing there.
TEST_F(Persistence, SavingAnotherProfileDeletesOnlyThatProfilesOwnKeys) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 1;
    Manager().Save(1);
    ASSERT_TRUE(store->SetString("gamedata:02:stale", R"({"value":9})"));
    ASSERT_TRUE(store->SetString("gamedata:02:key-references",
                                 R"({"keys":["gamedata:02:stale","gamedata:01:c","gamedata:profiles"]})"));
    EXPECT_TRUE(Manager().Save(2));
    EXPECT_EQ(Stored("gamedata:02:stale"), "<missing>");
    EXPECT_EQ(Stored("gamedata:01:c"), R"({"value":1})");
    EXPECT_NE(Stored("gamedata:profiles"), "<missing>");
    Manager().DeleteProfile(2);
    EXPECT_EQ(Stored("gamedata:01:c"), R"({"value":1})");
}

// Unique names that would overwrite another record are refused at registration, naming the
// object; the record they would have replaced stays whole.
TEST_F(Persistence, SaveablesCannotTakeTheManagersOrAnotherTypesKey) {
    Counter global("variables:global", 5);
    Manager().Initialize(&global);
    struct Other : Counter {
        using Counter::Counter;
        std::string GetSaveDataType() const override { return "Test.Other"; }
    };
    struct Case {
        const char* name;
        bool otherType;
        const char* warning;  // empty: registered
    } cases[] = {
        {"scenes-data", false,
         R"(Save: the unique name "scenes-data" is the save manager's own record; this object is not saved)"},
        {"key-references", false,
         R"(Save: the unique name "key-references" is the save manager's own record; this object is not saved)"},
        {"variables:global", true,
         R"(Save: the unique name "variables:global" is already used by a saveable of type Test.Counter; this object is not saved)"},
        {"variables:global", false, ""},  // the same type re-registers (a store created anew)
    };
    for (const Case& c : cases) {
        logCapture->Clear();
        std::unique_ptr<Counter> newcomer =
            c.otherType ? std::make_unique<Other>(c.name, 1) : std::make_unique<Counter>(c.name, 1);
        Manager().Initialize(newcomer.get());
        const bool registered = std::any_of(Manager().storage().begin(), Manager().storage().end(),
                                            [&](const auto& s) { return s.target == newcomer.get(); });
        EXPECT_EQ(registered, *c.warning == 0) << c.name;
        EXPECT_EQ(logCapture->Warnings(),
                  *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{})
            << c.name;
        if (registered) Manager().Initialize(&global);  // back to the original for the next case
    }
    EXPECT_TRUE(Manager().Save(1));
    EXPECT_EQ(Stored("gamedata:01:variables:global"), R"({"value":5})");
}

// The index read at first use comes from the store chosen by then, and a save merges the stored
// index inside its transaction: a profile another process saved meanwhile stays listed.
TEST_F(Persistence, SaveKeepsProfilesAnotherWriterAddedToTheIndex) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    EXPECT_EQ(Manager().GetSavesCount(), 0);  // the index is read now, empty
    ASSERT_TRUE(store->SetString(
        "gamedata:profiles",
        R"({"profiles":{"keys":[3],"values":[{"date":"","utc":"2026-01-01T00:00:00.0000000Z"}]}})"));
    EXPECT_TRUE(Manager().Save(1));
    SavesData stored;
    ASSERT_TRUE(stored.FromJson(Stored("gamedata:profiles")));
    std::vector<int> listed;
    for (const auto& [number, entry] : stored.profiles) listed.push_back(number);
    EXPECT_EQ(listed, (std::vector<int>{1, 3}));
    EXPECT_EQ(Manager().GetSavesCount(), 2);
}

// Another writer (a second process on the same file) saved a record of its own into profile 1
// between two saves of this run: the second save keeps that record listed, so a later save to
// another slot carries it over.
TEST_F(Persistence, SaveKeepsKeysAnotherWriterAddedToTheProfile) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 1;
    ASSERT_TRUE(Manager().Save(1));
    KeysData::Data keys;
    ASSERT_TRUE(KeysData::FromJson(Stored("gamedata:01:key-references"), keys));
    keys.keys.push_back("gamedata:01:other-writer");
    ASSERT_TRUE(store->SetString("gamedata:01:key-references", KeysData::ToJson(keys)));
    ASSERT_TRUE(store->SetString("gamedata:01:other-writer", R"({"value":7})"));
    c.value = 2;
    ASSERT_TRUE(Manager().Save(1));
    ASSERT_TRUE(Manager().Save(2));  // another slot takes the whole state, the other record with it
    EXPECT_EQ(Stored("gamedata:02:other-writer"), R"({"value":7})");
    KeysData::Data listed;
    ASSERT_TRUE(KeysData::FromJson(Stored("gamedata:01:key-references"), listed));
    EXPECT_NE(std::find(listed.keys.begin(), listed.keys.end(), "gamedata:01:other-writer"),
              listed.keys.end());
}

TEST_F(Persistence, NegativeProfileSavedLastIsLoadedLast) {
    Counter c("c", 0);
    Manager().Initialize(&c);
    c.value = 1;
    Manager().Save(1);
    c.value = -2;
    Manager().Save(-2);
    c.value = 0;
    Manager().LoadLast();
    RunFrames(2);
    EXPECT_EQ(SaveLoadManager::LoadedProfile(), -2);
    EXPECT_EQ(c.value, -2);
}

/// Two scenes in the build list, from scene files.
class SceneRecords : public Persistence {
protected:
    SceneRecords() {
        for (const char* name : {"Level", "Shop"})
            std::ofstream(dir.Path() / (std::string(name) + ".json")) << R"({"format":1,"objects":[]})";
        auto& scenes = world->GetSceneManager();
        scenes.SetSource(std::make_shared<Engine::SceneFileSource>(nullptr, dir.Path()));
        for (const char* name : {"Level", "Shop"}) scenes.AddToBuildList(name, std::string(name) + ".json");
    }
    Testing::TempDir dir;
};

// A scenes record is checked before it is applied: a scene listed a thousand times is loaded once,
// so the load ends within a few frames with the scenes of the build list at most.
TEST_F(SceneRecords, ScenesListedManyTimesAreRestoredOnce) {
    std::string additive;
    for (int i = 0; i < 1000; ++i) additive += std::string(i ? "," : "") + (i % 2 ? "\"Shop\"" : "\"Level\"");
    ASSERT_TRUE(store->SetString("gamedata:01:scenes-data",
                                 R"({"mainScene":"Level","additiveScenes":[)" + additive + "]}"));
    Manager().Load(1);
    for (int i = 0; i < 10 && SaveLoadManager::IsLoading(); ++i) RunFrames(1);
    ASSERT_FALSE(SaveLoadManager::IsLoading());
    std::vector<std::string> loaded;
    for (Engine::Scene* scene : world->LoadedScenes())
        if (!scene->IsPersistent()) loaded.push_back(scene->Name());
    EXPECT_EQ(loaded, (std::vector<std::string>{"Level", "Shop"}));
    EXPECT_EQ(logCapture->Warnings(),
              (std::vector<std::string>{"Restoring saved scenes: the record lists 999 scene(s) more than "
                                        "once; each scene is loaded once"}));
}

// A save file opened read-only (a shipped or write-protected file) still loads; a save fails with
// a message and the file keeps the saved game.
TEST_F(Persistence, ReadOnlySaveFileLoadsAndRefusesSaves) {
    Testing::TempDir dir;
    const std::string path = dir.File("shipped.sqlite");
    Counter c("c", 0);
    {
        auto writable = Engine::SqliteKeyValueStore::Open(path);
        ASSERT_TRUE(writable) << writable.Error();
        DataProviderDefault::SetStore(*world, std::shared_ptr<Engine::IKeyValueStore>(std::move(*writable)));
        Manager().Initialize(&c);
        c.value = 6;
        ASSERT_TRUE(Manager().Save(1));
    }
    Engine::SqliteStoreOptions options;
    options.readOnly = true;
    auto readOnly = Engine::SqliteKeyValueStore::Open(path, options);
    ASSERT_TRUE(readOnly) << readOnly.Error();
    DataProviderDefault::SetStore(*world, std::shared_ptr<Engine::IKeyValueStore>(std::move(*readOnly)));
    c.value = 0;
    LoadNow(1);
    EXPECT_EQ(c.value, 6);
    c.value = 7;
    EXPECT_FALSE(Manager().Save(1));
    EXPECT_EQ(
        logCapture->Errors(),
        (std::vector<std::string>{"Save to profile 1 failed: key-value store '" + path +
                                  "': batch of 2 writes failed: the file is open read-only; nothing was "
                                  "written; the previous save is kept"}));
    LoadNow(1);
    EXPECT_EQ(c.value, 6);
}

}  // namespace
}  // namespace PersistenceTest
