// `storyloom saves list|show|check` on save files written by the real save manager.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "PersistenceFixture.h"
#include "SavesCommand.h"
#include "support/TempDir.h"

namespace PersistenceTest {
namespace {

// Runs the saves command in-process on SQLite files that the real save manager wrote, and compares
// its exit status and both output streams with the expected text. WriteSaves makes a healthy file,
// Sql changes it behind the manager's back, and Saves runs one action and hands back what it
// returned and printed. A healthy file must come through unmodified; damage found by `check` gives
// status 1, while an unknown action or a file that cannot be opened gives 2.
struct Output {
    int status;
    std::string out;
    std::string err;
};

Output Saves(const std::string& action, const std::string& db, std::optional<int> profile = std::nullopt) {
    std::ostringstream out, err;
    int status = Runner::Saves(action, db, profile, out, err);
    return {status, out.str(), err.str()};
}

// A save file with profiles 1 and 2, each holding the records "a" and "b".
void WriteSaves(const std::string& db) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    // A failed ASSERT leaves only this function, which must return void for it; the calling test
    // carries on.
    ASSERT_TRUE(DataProviderDefault::SetStorePath(world, db));
    // The names end up as the last part of the record keys, so "a" in profile 2 is
    // `gamedata:02:a`.
    Counter a("a", 1), b("b", 2);
    SaveLoadManager::Instance()->Initialize(&a);
    SaveLoadManager::Instance()->Initialize(&b);
    ASSERT_TRUE(SaveLoadManager::Instance()->Save(1));
    // Changed between the two saves, so "a" is 1 in profile 1 and 10 in profile 2, and the `show`
    // test can tell which profile was read.
    a.value = 10;
    ASSERT_TRUE(SaveLoadManager::Instance()->Save(2));
}

// Works through its own connection. A failing statement is only an EXPECT, so the handle is still
// closed.
void Sql(const std::string& db, const std::string& sql) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(handle);
}

TEST(SavesCommand, ListsProfilesAndShowsRecordsWithoutChangingTheFile) {
    Testing::TempDir dir;
    const std::string db = dir.File("saves.sqlite");
    WriteSaves(db);
    // Taken after WriteSaves has finished, so only the commands below could move it.
    const auto before = std::filesystem::last_write_time(db);

    Output list = Saves("list", db);
    EXPECT_EQ(list.status, 0);
    // Only the first line is compared whole; the profile lines carry the time of the save, which
    // the searches below step around.
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), db + ": schema version 1, 2 profile(s)");
    EXPECT_NE(list.out.find("profile 1  saved "), std::string::npos) << list.out;
    // Three records although two counters were registered: the profile's key list,
    // `gamedata:02:key-references`, is counted too.
    EXPECT_NE(list.out.find("  3 record(s)\nprofile 2  saved "), std::string::npos) << list.out;

    Output show = Saves("show", db, 2);
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("profile 2: 3 record(s)\ngamedata:02:a\n{\n  \"value\": 10\n}\ngamedata:02:b\n"),
              std::string::npos)
        << show.out;
    EXPECT_EQ(Saves("check", db).out, db + ": schema version 1, 2 profile(s)\nno problems\n");
    EXPECT_EQ(std::filesystem::last_write_time(db), before);

    EXPECT_EQ(Saves("show", db).err, "storyloom saves: show needs a profile number\n");
    EXPECT_EQ(Saves("drop", db).status, 2);
    // SQLite creates a missing file but not a missing directory, so the absent `none` makes the
    // open fail.
    Output missing = Saves("list", dir.File("none/saves.sqlite"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot open key-value store"), std::string::npos) << missing.err;
}

// Each kind of damage: `check` exits 1 and names the broken record.
TEST(SavesCommand, CheckNamesTheBrokenRecord) {
    struct Case {
        const char* damage;
        std::string sql;
        std::string line;
    } cases[] = {
        {"a record that is not JSON", "UPDATE kv SET value = '{broken' WHERE key = 'gamedata:01:b'",
         "gamedata:01:b: the record does not parse as JSON"},
        {"a listed record that is gone", "DELETE FROM kv WHERE key = 'gamedata:02:a'",
         "gamedata:02:key-references: lists \"gamedata:02:a\", which is not in the file"},
        {"a key list naming another profile's record",
         R"(UPDATE kv SET value = '{"keys":["gamedata:01:a"]}' WHERE key = 'gamedata:02:key-references')",
         "gamedata:02:key-references: lists \"gamedata:01:a\", which is not a key of profile 2"},
        {"a profile without a key list", "DELETE FROM kv WHERE key = 'gamedata:01:key-references'",
         "gamedata:profiles: profile 1 has no key list"},
        {"an unreadable index", "UPDATE kv SET value = '[' WHERE key = 'gamedata:profiles'",
         "gamedata:profiles: the profile index does not parse"},
        {"a BLOB", "UPDATE kv SET value = x'00ff' WHERE key = 'gamedata:01:a'",
         "gamedata:01:a: a BLOB value, which no record is"},
        {"an unknown type", "UPDATE kv SET type = 9 WHERE key = 'gamedata:01:a'",
         "gamedata:01:a: a value of unknown type 9"},
        {"a record no save wrote", "INSERT INTO kv VALUES ('gamedata:01:stray', 0, '{}')",
         "gamedata:01:stray: not in the key list of profile 1"},
    };
    for (const Case& c : cases) {
        // A fresh file for each case, so that one damage cannot show up in the report on the next.
        Testing::TempDir dir;
        const std::string db = dir.File("saves.sqlite");
        WriteSaves(db);
        Sql(db, c.sql);
        Output check = Saves("check", db);
        EXPECT_EQ(check.status, 1) << c.damage;
        // The newlines on both sides make this match a whole line, not part of a longer one.
        EXPECT_NE(check.out.find("\n" + c.line + "\n"), std::string::npos) << c.damage << ":\n" << check.out;
    }
}

// A file whose pages are damaged: `check` says so (SQLite's integrity check) and exits 1.
TEST(SavesCommand, CheckReportsADamagedFile) {
    Testing::TempDir dir;
    const std::string db = dir.File("saves.sqlite");
    {
        Engine::World world;
        world.GetLogger().echoToStderr = false;
        ASSERT_TRUE(DataProviderDefault::SetStorePath(world, db));
        // The manager is given raw pointers; unique_ptr keeps each counter at its address while
        // the vector grows.
        std::vector<std::unique_ptr<Counter>> counters;
        // Enough records to spread the file over the pages overwritten below.
        for (int i = 0; i < 500; ++i) {
            counters.push_back(std::make_unique<Counter>("item:" + std::to_string(i), i));
            SaveLoadManager::Instance()->Initialize(counters.back().get());
        }
        ASSERT_TRUE(SaveLoadManager::Instance()->Save(1));
    }
    {
        // Opening with both in and out keeps the existing content, where out alone would truncate
        // the file.
        std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
        // With 4096-byte pages this skips the first two, so the SQLite header survives and the
        // file still opens; the noise covers bytes 8192 to 24575, pages 3 to 6.
        file.seekp(2 * 4096);
        const std::string noise(4 * 4096, '\xA5');
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    Output check = Saves("check", db);
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("key-value store '" + db + "': the file is damaged: "), std::string::npos)
        << check.out;
}

}  // namespace
}  // namespace PersistenceTest
