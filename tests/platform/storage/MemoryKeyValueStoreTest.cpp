// What the memory store offers beyond the shared behaviour: the counters and key list that tests of
// its callers read, and the failure hook's message.

#include "platform/storage/MemoryKeyValueStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::MemoryKeyValueStore;
using Engine::WriteBatch;

TEST(MemoryKeyValueStore, CountsCommitsAndSingleWritesAndListsKeys) {
    MemoryKeyValueStore store;
    ASSERT_TRUE(store.SetString("b", "1"));
    ASSERT_TRUE(store.SetInt("a", 2));
    // Deleting an absent key succeeds and still counts as a single write, making three with the
    // two sets above.
    ASSERT_TRUE(store.DeleteKey("missing"));
    WriteBatch batch;
    batch.SetFloat("c", 1.0f).SetString("a:b", "x");
    ASSERT_TRUE(store.Commit(batch));
    store.FailNextCommitAfter(1);
    EXPECT_FALSE(store.Commit(batch).Ok());

    EXPECT_EQ(store.SingleWriteCount(), 3u);
    // The failed commit counts too, while the writes inside a batch add nothing to the
    // single-write count.
    EXPECT_EQ(store.CommitCount(), 2u);
    // Keys come back sorted, not in write order: "b" was written first but follows "a:b".
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "a:b", "b", "c"}));
    EXPECT_EQ(store.Size(), 4u);
}

TEST(MemoryKeyValueStore, InjectedFailureSaysHowFarItGot) {
    MemoryKeyValueStore store;
    WriteBatch batch;
    batch.SetInt("a", 1).SetInt("b", 2).SetInt("c", 3);
    store.FailNextCommitAfter(2);
    EXPECT_EQ(store.Commit(batch).Error(),
              "memory key-value store: injected failure after 2 of 3 writes; nothing was written");
    // A limit beyond the batch's 3 writes still fails the commit, and the message reports 3, not
    // 10.
    store.FailNextCommitAfter(10);
    EXPECT_EQ(store.Commit(batch).Error(),
              "memory key-value store: injected failure after 3 of 3 writes; nothing was written");
    // Neither failed batch may leave a key behind, even when the failure comes after its last
    // write.
    EXPECT_TRUE(store.Keys().empty());
}
