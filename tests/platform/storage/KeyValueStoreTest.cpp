// The behaviour every key-value store shares, run against the memory store and the SQLite store.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "support/TempDir.h"

using Engine::IKeyValueStore;
using Engine::MemoryKeyValueStore;
using Engine::SqliteKeyValueStore;
using Engine::WriteBatch;

namespace {

// One store under test plus what the shared tests need beyond the interface.
class StoreHarness {
public:
    // Virtual because the fixture deletes harnesses through a pointer to this base.
    virtual ~StoreHarness() = default;
    virtual bool Ready() const { return true; }
    // For SQLite the reference is good only until the next Reopen, which replaces the store
    // object. Call this again afterwards instead of keeping the result.
    virtual IKeyValueStore& Store() = 0;
    virtual void FailNextCommitAfter(std::size_t writes) = 0;
    /// Closes and opens the store again, so checks read what is really stored (no-op in memory).
    virtual void Reopen() = 0;
};

class MemoryHarness : public StoreHarness {
public:
    IKeyValueStore& Store() override { return store_; }
    void FailNextCommitAfter(std::size_t writes) override { store_.FailNextCommitAfter(writes); }
    void Reopen() override {}

private:
    MemoryKeyValueStore store_;
};

// Keeps one database file for its whole life while the store object on top of it comes and goes,
// so data that survives Reopen must have come from the file.
class SqliteHarness : public StoreHarness {
public:
    SqliteHarness() : path_(dir_.File("store.db")) { Reopen(); }
    bool Ready() const override { return store_ != nullptr; }
    IKeyValueStore& Store() override { return *store_; }
    void FailNextCommitAfter(std::size_t writes) override { store_->FailNextCommitAfter(writes); }
    void Reopen() override {
        // The old store is destroyed before the file is opened again, so the two never hold it at
        // the same time and nothing can be answered from the old object's memory.
        store_.reset();
        auto opened = SqliteKeyValueStore::Open(path_);
        EXPECT_TRUE(opened) << opened.Error();
        store_ = std::move(*opened);
    }

private:
    // The member order matters: path_ is built from dir_, so dir_ must be initialised first, and
    // store_ is destroyed first, before the directory object that holds its file.
    Testing::TempDir dir_;
    std::string path_;
    std::unique_ptr<SqliteKeyValueStore> store_;
};

// Holds a factory, not a harness, so that each test builds its own store when it runs and shares
// no keys with another.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<StoreHarness>()> make;
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// parameter's bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class KeyValueStoreTest : public testing::TestWithParam<StoreKind> {
protected:
    // Done here and not in a constructor because ASSERT macros return from the function. A failed
    // assertion in SetUp also keeps the test body from running, so no test reaches a null store.
    void SetUp() override {
        harness_ = GetParam().make();
        ASSERT_TRUE(harness_->Ready());
    }
    // Asks the harness on every call, so tests can go on using store() right after a Reopen.
    IKeyValueStore& store() { return harness_->Store(); }

    std::unique_ptr<StoreHarness> harness_;
};

// Compares the bytes because == calls 0.0f and -0.0f equal, and the stores must keep the sign of
// zero.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Some text of `size` bytes mixing one-, two-, three- and four-byte UTF-8 characters.
std::string LargeText(std::size_t size, char salt) {
    // The pattern is 17 bytes long with the salt, which must be an ASCII character for the text to
    // remain valid UTF-8. Different salts give different texts, so values stored under the wrong
    // key are noticed.
    const std::string pattern = std::string("ab") + salt + "\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x8E\xB2'\"\n:";
    std::string text;
    text.reserve(size + pattern.size());
    while (text.size() + pattern.size() <= size) text += pattern;
    // Only whole patterns are appended above, so no multi-byte character is cut; the rest is
    // filled with the salt. For 262144 bytes that is 15420 patterns, 262140 bytes, and 4 salt
    // characters.
    text.append(size - text.size(), salt);
    return text;
}

TEST_P(KeyValueStoreTest, TypedValuesRoundTripExactly) {
    const int32_t ints[] = {0, 1, -1, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            -123.456f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    const std::string strings[] = {"", "plain", "line\nbreak\ttab", "{\"json\":[1,2,3]}", "\xE2\x9C\x93 ok"};

    // The key is the value's index in the array, so v must refer to an element and not to a copy.
    // Keys made from the number would collide: std::to_string prints both 0.0f and the smallest
    // denormal as 0.000000.
    auto floatKey = [&](const float& v) { return "float:" + std::to_string(&v - floats); };
    for (int32_t v : ints) ASSERT_TRUE(store().SetInt("int:" + std::to_string(v), v));
    for (const float& v : floats) ASSERT_TRUE(store().SetFloat(floatKey(v), v));
    // NaN is kept out of the table because its check is only that a NaN comes back, not that its
    // bits are the same.
    ASSERT_TRUE(store().SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    for (const std::string& v : strings) ASSERT_TRUE(store().SetString("string:" + v, v));

    for (int pass = 0; pass < 2; ++pass) {  // as written, then as stored after a reopen
        SCOPED_TRACE(pass ? "after reopening" : "before reopening");
        // The default of 42 is not among the stored values, so a lost key can't pass as a correct
        // read. The float check uses the same trick.
        for (int32_t v : ints) EXPECT_EQ(store().GetInt("int:" + std::to_string(v), 42), v);
        for (const float& v : floats) {
            const float read = store().GetFloat(floatKey(v), 42.0f);
            EXPECT_TRUE(SameBits(read, v)) << floatKey(v) << " read " << read;
        }
        EXPECT_TRUE(std::isnan(store().GetFloat("nan", 1.0f)));
        for (const std::string& v : strings) {
            EXPECT_EQ(store().GetString("string:" + v, "default"), v);
            EXPECT_TRUE(store().HasKey("string:" + v));
        }
        harness_->Reopen();
    }
}

// Each row stores one value and reads it back through every getter: only the getter of the stored
// type sees it; the others, and every getter of a missing key, give their default.
TEST_P(KeyValueStoreTest, MissingKeysAndOtherTypesGiveTheDefault) {
    // The kind selects which one of the row's value fields is written; the others are ignored.
    // None writes nothing and covers the missing key.
    enum Kind { None, Text, Int, Float };
    struct Row {
        Kind kind;
        const char* text;
        int32_t integer;
        float number;
    };
    const Row rows[] = {{None, "", 0, 0}, {Text, "7", 0, 0},    {Text, "", 0, 0},
                        {Int, "", 7, 0},  {Float, "", 0, 7.0f}, {Float, "", 0, -0.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "stored kind " << row.kind);
        // Removes the previous row's value, so what the getters see comes from this row alone.
        ASSERT_TRUE(store().DeleteAll());
        // Stays as constructed in the None row, where no setter runs; a default Result<void>
        // counts as success, so the assertion below passes.
        Engine::Result<void> written;
        if (row.kind == Text) written = store().SetString("k", row.text);
        if (row.kind == Int) written = store().SetInt("k", row.integer);
        if (row.kind == Float) written = store().SetFloat("k", row.number);
        ASSERT_TRUE(written) << written.Error();
        harness_->Reopen();

        EXPECT_EQ(store().HasKey("k"), row.kind != None);
        EXPECT_EQ(store().GetString("k", "dflt"), row.kind == Text ? row.text : "dflt");
        EXPECT_EQ(store().GetInt("k", -5), row.kind == Int ? row.integer : -5);
        // Compared by bits so that the row with -0.0f fails if the sign is lost.
        EXPECT_TRUE(SameBits(store().GetFloat("k", 2.5f), row.kind == Float ? row.number : 2.5f));
        // A different key, even a prefix of this one, is missing.
        EXPECT_FALSE(store().HasKey("K"));
        EXPECT_EQ(store().GetString("", "dflt"), "dflt");
    }
}

TEST_P(KeyValueStoreTest, SettingAKeyReplacesItsValueAndType) {
    ASSERT_TRUE(store().SetString("k", "text"));
    // A key holds one value of one type: after this write the string getter must fall back to its
    // default and not find the older text.
    ASSERT_TRUE(store().SetInt("k", 3));
    EXPECT_EQ(store().GetString("k", "dflt"), "dflt");
    EXPECT_EQ(store().GetInt("k"), 3);
    ASSERT_TRUE(store().SetFloat("k", 1.5f));
    EXPECT_EQ(store().GetInt("k", -1), -1);
    EXPECT_EQ(store().GetFloat("k"), 1.5f);
    ASSERT_TRUE(store().SetString("k", "again"));
    harness_->Reopen();
    EXPECT_EQ(store().GetString("k"), "again");
    EXPECT_EQ(store().GetFloat("k", -1.0f), -1.0f);
}

// Keys and values that would break SQL built from text, plus prefixes, case and unicode: each key
// holds its own value and deleting one touches no other.
TEST_P(KeyValueStoreTest, AwkwardKeysAreOrdinaryKeys) {
    const std::vector<std::string> keys = {
        "",
        " ",
        "a:b",
        "a:b:c",
        "A:B",
        "gamedata:01:key-references",
        "it's",
        "\"quoted\"",
        "'); DELETE FROM kv; --",
        "?1 ? :key @key $key",
        "with  two spaces ",
        "back\\slash %s %d",
        "line\nbreak\ttab",
        "\xC3\xBCn\xC3\xAF\x63\xC3\xB6\x64\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB2",
        std::string(300, 'k')};
    // Each value contains its own key, so two keys that were folded together or mixed up show at
    // once when read back.
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(store().SetString(keys[i], "value of " + keys[i])) << i;
    harness_->Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store().HasKey(keys[i])) << i;
        EXPECT_EQ(store().GetString(keys[i]), "value of " + keys[i]) << i;
    }

    ASSERT_TRUE(store().DeleteKey("a:b"));
    ASSERT_TRUE(store().DeleteKey("'); DELETE FROM kv; --"));
    // Deletes and sets through a batch as well as through the direct calls, since both ways must
    // treat the key as plain data.
    WriteBatch batch;
    batch.DeleteKey("").SetInt("it's", 5);
    ASSERT_TRUE(store().Commit(batch));
    harness_->Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        const bool gone = key == "a:b" || key == "'); DELETE FROM kv; --" || key.empty();
        EXPECT_EQ(store().HasKey(key), !gone) << i;
        // The batch turned this value into an integer, so it is checked apart from the untouched
        // strings.
        if (key == "it's") {
            EXPECT_EQ(store().GetInt(key), 5);
        } else if (!gone) {
            EXPECT_EQ(store().GetString(key), "value of " + key) << i;
        }
    }
}

TEST_P(KeyValueStoreTest, DeleteKeyAndDeleteAll) {
    // Deleting a key that doesn't exist is a success, not an error.
    EXPECT_TRUE(store().DeleteKey("never set"));
    ASSERT_TRUE(store().SetString("a", "1"));
    ASSERT_TRUE(store().SetInt("b", 2));
    ASSERT_TRUE(store().SetFloat("c", 3.0f));
    ASSERT_TRUE(store().DeleteKey("b"));
    EXPECT_FALSE(store().HasKey("b"));
    EXPECT_EQ(store().GetInt("b", -1), -1);
    EXPECT_TRUE(store().HasKey("a"));

    ASSERT_TRUE(store().DeleteAll());
    harness_->Reopen();
    for (const char* key : {"a", "b", "c"}) EXPECT_FALSE(store().HasKey(key)) << key;
    // The store stays usable after emptying.
    ASSERT_TRUE(store().SetString("a", "again"));
    EXPECT_EQ(store().GetString("a"), "again");
    // The second call finds the store already empty and must succeed too.
    EXPECT_TRUE(store().DeleteAll());
    EXPECT_TRUE(store().DeleteAll());
}

TEST_P(KeyValueStoreTest, BatchAppliesItsWritesInOrder) {
    ASSERT_TRUE(store().SetString("old", "stays"));
    ASSERT_TRUE(store().SetString("removed", "x"));
    // An empty batch is valid and commits as a success.
    EXPECT_TRUE(store().Commit(WriteBatch{}));

    WriteBatch batch;
    // Several writes hit the same key on purpose, so the result depends on their order: the last
    // one decides whether the key exists, its value and its type.
    batch.SetString("twice", "first")
        .SetString("twice", "second")
        .DeleteKey("removed")
        .SetInt("set then deleted", 1)
        .DeleteKey("set then deleted")
        .DeleteKey("deleted then set")
        .SetFloat("deleted then set", 0.25f)
        .SetInt("retyped", 9)
        .SetString("retyped", "nine");
    // Building a batch writes nothing.
    EXPECT_FALSE(store().HasKey("twice"));
    ASSERT_TRUE(store().Commit(batch));
    harness_->Reopen();

    EXPECT_EQ(store().GetString("old"), "stays");
    EXPECT_EQ(store().GetString("twice"), "second");
    EXPECT_FALSE(store().HasKey("removed"));
    EXPECT_FALSE(store().HasKey("set then deleted"));
    EXPECT_EQ(store().GetFloat("deleted then set"), 0.25f);
    EXPECT_EQ(store().GetString("retyped"), "nine");
    // The integer written earlier in the batch must be gone, not merely hidden behind the later
    // string.
    EXPECT_EQ(store().GetInt("retyped", -1), -1);
}

// A batch that fails after any number of its writes leaves every old value, with its type, whole and
// adds no key; the hook fails one commit only, and the same batch then commits.
TEST_P(KeyValueStoreTest, FailedBatchLeavesTheOldStateWhole) {
    WriteBatch batch;
    // Six writes that cover a changed value, a changed type, a deletion, a new key, and a deletion
    // followed by a new value for the same key.
    batch.SetString("text", "new text")
        .SetString("int", "now a string")
        .DeleteKey("float")
        .SetInt("added", 1)
        .DeleteKey("text")
        .SetString("text", "newest");
    // Runs from 0, a failure before any write, up to and including 6, a failure once all the
    // writes are made but the commit has not succeeded.
    for (std::size_t failAfter = 0; failAfter <= batch.Size(); ++failAfter) {
        SCOPED_TRACE(testing::Message() << "failing after " << failAfter << " writes");
        ASSERT_TRUE(store().DeleteAll());
        ASSERT_TRUE(store().SetString("text", "old text"));
        ASSERT_TRUE(store().SetInt("int", 12));
        ASSERT_TRUE(store().SetFloat("float", 0.5f));

        // Armed after the old values are written, so that the failure hits the batch and not the
        // preparation.
        harness_->FailNextCommitAfter(failAfter);
        const Engine::Result<void> result = store().Commit(batch);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.Error().find("failure"), std::string::npos) << result.Error();

        // The first pass catches a store that still shows half of the batch while open; the
        // second, after reopening, catches half of it left in the file.
        for (int pass = 0; pass < 2; ++pass) {  // as this store sees it, then as stored
            EXPECT_EQ(store().GetString("text"), "old text");
            EXPECT_EQ(store().GetInt("int"), 12);
            EXPECT_EQ(store().GetString("int", "dflt"), "dflt");
            EXPECT_EQ(store().GetFloat("float"), 0.5f);
            EXPECT_FALSE(store().HasKey("added"));
            harness_->Reopen();
        }
    }
    // The old values from the last round are still in place, so this also shows that a failed
    // commit doesn't block the next one.
    ASSERT_TRUE(store().Commit(batch));
    EXPECT_EQ(store().GetString("text"), "newest");
    EXPECT_EQ(store().GetString("int"), "now a string");
    EXPECT_FALSE(store().HasKey("float"));
    EXPECT_EQ(store().GetInt("added"), 1);
}

TEST_P(KeyValueStoreTest, LargeValuesAndLargeBatches) {
    // 4 MiB in a single value.
    const std::string big = LargeText(4 << 20, 'x');
    ASSERT_TRUE(store().SetString("big", big));

    WriteBatch batch;
    // Eight texts of 256 KiB, each with its own salt, so chunks that change places are noticed.
    for (int i = 0; i < 8; ++i)
        batch.SetString("chunk:" + std::to_string(i), LargeText(256 << 10, char('a' + i)));
    for (int i = 0; i < 10000; ++i) batch.SetInt("n:" + std::to_string(i), i * 7);
    // One commit of 10008 writes, about 2 MiB of it text.
    ASSERT_TRUE(store().Commit(batch));
    harness_->Reopen();

    EXPECT_EQ(store().GetString("big"), big);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(store().GetString("chunk:" + std::to_string(i)), LargeText(256 << 10, char('a' + i))) << i;
    // Samples every 997th key, which ends at 9970, so the last key of the batch is read separately
    // below.
    for (int i = 0; i < 10000; i += 997) EXPECT_EQ(store().GetInt("n:" + std::to_string(i)), i * 7) << i;
    EXPECT_EQ(store().GetInt("n:9999"), 9999 * 7);

    // A failing batch of large values leaves the large old value whole.
    WriteBatch replace;
    replace.SetString("big", LargeText(1 << 20, 'y')).SetString("chunk:0", "small");
    // The batch has two writes, so the failure comes after both: the 4 MiB value has been replaced
    // by then and must come back whole.
    harness_->FailNextCommitAfter(2);
    EXPECT_FALSE(store().Commit(replace).Ok());
    harness_->Reopen();
    EXPECT_EQ(store().GetString("big"), big);
    EXPECT_EQ(store().GetString("chunk:0"), LargeText(256 << 10, 'a'));
}

// Each entry runs the whole suite once. The name becomes part of the test names, so it must be
// unique and made of letters, digits or underscores.
const StoreKind kStores[] = {
    {"Memory", [] { return std::unique_ptr<StoreHarness>(new MemoryHarness); }},
    {"Sqlite", [] { return std::unique_ptr<StoreHarness>(new SqliteHarness); }},
};

// The last argument ends each test's name with the store's name instead of an index, so a failure
// tells which store it came from.
INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreTest, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

}  // namespace
