// What only the SQLite store does: open errors, and several connections sharing one file.

#include "platform/storage/SqliteKeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/LogCapture.h"
#include "support/TempDir.h"

using Engine::SqliteKeyValueStore;
using Engine::WriteBatch;

namespace {

std::unique_ptr<SqliteKeyValueStore> OpenOrFail(const std::string& path) {
    auto opened = SqliteKeyValueStore::Open(path);
    EXPECT_TRUE(opened) << opened.Error();
    EXPECT_TRUE(opened.Error().empty());
    return std::move(*opened);
}

TEST(SqliteKeyValueStore, OpenFailsWithAMessageNamingTheFile) {
    Testing::TempDir dir;
    const std::string garbage = dir.File("garbage.db");
    std::ofstream(garbage) << std::string(8192, 'G');
    const std::string emptyFolder = dir.File("folder");
    std::filesystem::create_directories(emptyFolder);

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir.File("missing/folder/store.db"), "unable to open database file"},
        {emptyFolder, "unable to open database file"},
        {garbage, "file is not a database"},
    };
    for (const Case& c : cases) {
        auto opened = SqliteKeyValueStore::Open(c.path);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.Error(), "cannot open key-value store '" + c.path + "': " + c.reason);
    }
    EXPECT_EQ(SqliteKeyValueStore::Open("").Error(), "cannot open key-value store: the file path is empty");

    // A file that is not a database is left as it was.
    std::ifstream in(garbage);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, std::string(8192, 'G'));
}

TEST(SqliteKeyValueStore, OpensTheFileItCreatedAndKeepsValues) {
    Testing::TempDir dir;
    const std::string path = dir.File("save.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->Path(), path);
        ASSERT_TRUE(store->SetString("gamedata:profiles", "{}"));
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("gamedata:profiles"), "{}");
}

// A second connection to the same file sees a committed batch at once, and never a failed one; the
// first connection's reads leave no snapshot open that would hide the other's writes.
TEST(SqliteKeyValueStore, ConnectionsShareCommittedStateOnly) {
    Testing::TempDir dir;
    const std::string path = dir.File("shared.db");
    auto writer = OpenOrFail(path);
    auto reader = OpenOrFail(path);
    ASSERT_TRUE(writer && reader);

    ASSERT_TRUE(writer->SetString("a", "1"));
    EXPECT_EQ(reader->GetString("a"), "1");
    ASSERT_TRUE(reader->SetString("a", "2"));
    EXPECT_EQ(writer->GetString("a"), "2");

    WriteBatch batch;
    batch.SetString("a", "3").SetInt("b", 3);
    writer->FailNextCommitAfter(2);
    const Engine::Result<void> failed = writer->Commit(batch);
    EXPECT_EQ(failed.Error(),
              "key-value store '" + path +
                  "': batch of 2 writes failed: injected failure after 2 writes; nothing was written");
    EXPECT_EQ(reader->GetString("a"), "2");
    EXPECT_FALSE(reader->HasKey("b"));

    ASSERT_TRUE(writer->Commit(batch));
    EXPECT_EQ(reader->GetString("a"), "3");
    EXPECT_EQ(reader->GetInt("b"), 3);
    ASSERT_TRUE(reader->DeleteAll());
    EXPECT_FALSE(writer->HasKey("a"));
}

// With every commit synced the behaviour is the same; only durability against power loss differs.
TEST(SqliteKeyValueStore, SyncEveryCommitOption) {
    Testing::TempDir dir;
    Engine::SqliteStoreOptions options;
    options.syncEveryCommit = true;
    auto opened = SqliteKeyValueStore::Open(dir.File("synced.db"), options);
    ASSERT_TRUE(opened) << opened.Error();
    WriteBatch batch;
    batch.SetInt("x", 1).SetFloat("y", 2.0f);
    ASSERT_TRUE((*opened)->Commit(batch));
    EXPECT_EQ((*opened)->GetInt("x"), 1);
    EXPECT_EQ((*opened)->GetFloat("y"), 2.0f);
}

// A damaged file: reads log an error naming the file and key and give the default; writes fail with
// a message. Nothing crashes.
TEST(SqliteKeyValueStore, DamagedFileGivesDefaultsAndErrors) {
    Testing::TempDir dir;
    const std::string path = dir.File("damaged.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store);
        WriteBatch batch;
        for (int i = 0; i < 2000; ++i) batch.SetString("key:" + std::to_string(i), std::string(100, 'v'));
        ASSERT_TRUE(store->Commit(batch));
    }  // closing checkpoints the log into the file
    {
        // Page 1 (header and schema) stays; the table's pages after it become noise.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        const std::string noise(64 * 1024, '\xA5');
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    auto store = OpenOrFail(path);
    ASSERT_TRUE(store);
    Testing::LogCapture log;
    EXPECT_EQ(store->GetString("key:1", "dflt"), "dflt");
    EXPECT_FALSE(store->HasKey("key:1"));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_EQ(log.Errors()[0],
              "key-value store '" + path + "': cannot read 'key:1': database disk image is malformed");

    const Engine::Result<void> write = store->SetInt("key:1", 5);
    EXPECT_FALSE(write.Ok());
    EXPECT_NE(write.Error().find("key-value store '" + path + "': cannot write 'key:1': "), std::string::npos)
        << write.Error();
}

}  // namespace

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs `sql` on `path` with plain SQLite, as another program (or a newer build) would.
void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

}  // namespace

// Files this build must not write to: each is refused with a message naming the file, and is left
// byte for byte as it was, with nothing created beside it.
TEST(SqliteKeyValueStore, RefusesNewerForeignAndNonRegularFilesWithoutTouchingThem) {
    Testing::TempDir dir;
    const std::string newer = dir.File("newer.db");
    RawSql(newer,
           "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
           "INSERT INTO kv VALUES ('gamedata:profiles', 0, '{}'); PRAGMA user_version = 2;");
    const std::string renamed = dir.File("renamed.db");
    RawSql(renamed,
           "CREATE TABLE kv2 (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
           "INSERT INTO kv2 VALUES ('gamedata:profiles', 0, '{}');");
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {newer, "the file has schema version 2, newer than this build reads (1); it was left unchanged"},
        {renamed, "the file holds no 'kv' table (another layout); it was left unchanged"},
        {pipe, "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const Case& c : cases) {
        const bool regular = std::filesystem::is_regular_file(c.path);
        const std::string before = regular ? Bytes(c.path) : "";
        auto opened = SqliteKeyValueStore::Open(c.path);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.Error(), "cannot open key-value store '" + c.path + "': " + c.reason);
        if (regular) {
            EXPECT_EQ(Bytes(c.path), before) << c.path;
        }
        for (const char* beside : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(std::filesystem::exists(c.path + beside)) << c.path << beside;
    }
}

// A file this build wrote carries its schema version; a file from before versions is stamped.
TEST(SqliteKeyValueStore, StampsTheSchemaVersion) {
    Testing::TempDir dir;
    const std::string older = dir.File("older.db");
    RawSql(older,
           "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
           "INSERT INTO kv VALUES ('a', 0, 'kept');");
    for (const std::string& path : {dir.File("new.db"), older}) {
        ASSERT_TRUE(OpenOrFail(path)) << path;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(statement, 0), SqliteKeyValueStore::SCHEMA_VERSION) << path;
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    EXPECT_EQ(OpenOrFail(older)->GetString("a"), "kept");
}

// Values another writer left that this build cannot read are reported by key, never dropped in
// silence; a value over the size limit is neither written nor read whole.
TEST(SqliteKeyValueStore, ReportsUnknownTypesBlobsAndOversizedValuesByKey) {
    Testing::TempDir dir;
    const std::string path = dir.File("odd.db");
    ASSERT_TRUE(OpenOrFail(path));
    RawSql(path,
           "INSERT INTO kv VALUES ('future', 7, 'x'); INSERT INTO kv VALUES ('blob', 0, x'00ff');"
           "INSERT INTO kv VALUES ('big', 0, '" +
               std::string(5000, 'b') + "');" + "INSERT INTO kv VALUES ('huge', 0, '" +
               std::string(200 * 1024, 'h') + "');");
    Engine::SqliteStoreOptions options;
    options.maxValueBytes = 1000;
    auto opened = SqliteKeyValueStore::Open(path, options);
    ASSERT_TRUE(opened) << opened.Error();
    SqliteKeyValueStore& store = **opened;

    Testing::LogCapture log;
    EXPECT_EQ(store.GetString("future", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("blob", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("big", "dflt"), "dflt");
    EXPECT_EQ(store.GetString("huge", "dflt"), "dflt");  // far over: SQLite refuses to read it at all
    const std::string name = "key-value store '" + path + "': ";
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{name + "'future' holds a value of unknown type 7; read as missing",
                                        name + "'blob' holds a BLOB value; read as missing"}));
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{
                  name + "cannot read 'big': the value is larger than the limit of 1000 bytes",
                  name + "cannot read 'huge': the value is larger than the limit of 1000 bytes"}));

    auto write = store.SetString("big2", std::string(1001, 'c'));
    EXPECT_EQ(write.Error(),
              name + "cannot write 'big2': the value of 1001 bytes is larger than the limit of 1000 bytes");
    EXPECT_FALSE(store.HasKey("big2"));
}

// A file opened read-only is read as usual; every write fails with a message and the file stays
// as it was.
TEST(SqliteKeyValueStore, ReadOnlyStoreReadsAndRefusesWrites) {
    Testing::TempDir dir;
    const std::string path = dir.File("shipped.db");
    {
        auto store = OpenOrFail(path);
        ASSERT_TRUE(store->SetString("gamedata:profiles", "{}"));
    }
    const std::string before = Bytes(path);
    Engine::SqliteStoreOptions options;
    options.readOnly = true;
    auto opened = SqliteKeyValueStore::Open(path, options);
    ASSERT_TRUE(opened) << opened.Error();
    EXPECT_EQ((*opened)->GetString("gamedata:profiles"), "{}");
    WriteBatch batch;
    batch.SetString("gamedata:profiles", "changed");
    EXPECT_EQ((*opened)->Commit(batch).Error(),
              "key-value store '" + path +
                  "': batch of 1 writes failed: the file is open read-only; "
                  "nothing was written");
    EXPECT_FALSE((*opened)->SetInt("x", 1));
    opened = Engine::Fail("closed");
    EXPECT_EQ(Bytes(path), before);
}
