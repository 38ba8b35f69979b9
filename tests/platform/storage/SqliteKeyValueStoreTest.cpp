// What only the SQLite store does: open errors, and several connections sharing one file.

#include "platform/storage/SqliteKeyValueStore.h"

#include <gtest/gtest.h>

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
