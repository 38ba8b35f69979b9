/*
 * Keeps the typed values in an ordered in-memory map and answers reads through one lookup that
 * yields nothing for a missing key. Single writes change the map directly and report success. A
 * commit runs the finisher against the untouched map, then applies the batch's entries followed by
 * the finisher's. An armed failure makes the commit record old values as it goes and put them back
 * at the end.
 */
#include "platform/storage/MemoryKeyValueStore.h"

#include <utility>

namespace Engine {

// The pointer refers into the map: it dies with the key's entry, and a later write to the key
// changes what it shows.
const StoreValue* MemoryKeyValueStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::string MemoryKeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const StoreValue* value = Find(key);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(defaultValue);
}

int32_t MemoryKeyValueStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const StoreValue* value = Find(key);
    const int32_t* number = value ? std::get_if<int32_t>(value) : nullptr;
    return number ? *number : defaultValue;
}

float MemoryKeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const StoreValue* value = Find(key);
    const float* number = value ? std::get_if<float>(value) : nullptr;
    return number ? *number : defaultValue;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

Result<void> MemoryKeyValueStore::SetString(std::string_view key, std::string_view value) {
    ++singleWrites_;
    // The alternative is named by index because a string_view does not convert to std::string
    // implicitly.
    values_.insert_or_assign(std::string(key), StoreValue{std::in_place_index<0>, value});
    return Success();
}

Result<void> MemoryKeyValueStore::SetInt(std::string_view key, int32_t value) {
    ++singleWrites_;
    values_.insert_or_assign(std::string(key), StoreValue{std::in_place_index<1>, value});
    return Success();
}

Result<void> MemoryKeyValueStore::SetFloat(std::string_view key, float value) {
    ++singleWrites_;
    values_.insert_or_assign(std::string(key), StoreValue{std::in_place_index<2>, value});
    return Success();
}

Result<void> MemoryKeyValueStore::DeleteKey(std::string_view key) {
    ++singleWrites_;
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
    return Success();
}

Result<void> MemoryKeyValueStore::DeleteAll() {
    ++singleWrites_;
    values_.clear();
    return Success();
}

void MemoryKeyValueStore::Apply(const WriteBatch::Entry& entry) {
    if (entry.value) {
        values_.insert_or_assign(entry.key, *entry.value);
    } else {
        auto it = values_.find(entry.key);
        if (it != values_.end()) values_.erase(it);
    }
}

Result<void> MemoryKeyValueStore::Commit(const WriteBatch& batch, const BatchFinisher& finish) {
    ++commits_;
    // Taken and cleared at once, so an armed failure is used up even if the finisher fails first.
    std::optional<std::size_t> failAfter = std::exchange(failAfter_, std::nullopt);
    WriteBatch tail;
    if (finish) {
        if (auto finished = finish(*this, tail); !finished)
            return Fail("memory key-value store: " + finished.Error() + "; nothing was written");
    }
    std::vector<const WriteBatch::Entry*> entries;
    entries.reserve(batch.Size() + tail.Size());
    for (const WriteBatch* part : {&batch, &std::as_const(tail)})
        for (const WriteBatch::Entry& entry : part->Entries()) entries.push_back(&entry);

    // Undo log: the previous state of every key touched, in write order, so that a failure part-way
    // can restore it exactly like a database rollback would.
    struct Undo {
        const std::string* key;
        std::optional<StoreValue> old;
    };
    std::vector<Undo> undo;
    // Old values are copied only when a failure is armed; without one, no step after the finisher
    // reports failure.
    if (failAfter) undo.reserve(entries.size());

    for (std::size_t i = 0; i < entries.size(); ++i) {
        // With 3 entries and a failure after 1, entry 0 is applied and the loop stops at 1. With a
        // failure after 5, all 3 are applied and then undone.
        if (failAfter && i == *failAfter) break;
        if (failAfter) {
            const StoreValue* old = Find(entries[i]->key);
            undo.push_back({&entries[i]->key, old ? std::optional<StoreValue>(*old) : std::nullopt});
        }
        Apply(*entries[i]);
    }
    if (!failAfter) return Success();

    // Newest first, so a key written twice gets its oldest value back: for A, then B, then C the
    // log holds A and B, and restoring B before A ends on A. An empty old value erases a key the
    // commit had added.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) Apply({*it->key, std::move(it->old)});
    return Fail("memory key-value store: injected failure after " + std::to_string(undo.size()) + " of " +
                std::to_string(entries.size()) + " writes; nothing was written");
}

std::vector<std::string> MemoryKeyValueStore::KeysWithPrefix(std::string_view prefix) const {
    std::vector<std::string> keys;
    // Sorted keys put the matches in one run: for 'a:' over 'a', 'a:1', 'b' it starts at 'a:1' and
    // stops at 'b'.
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.starts_with(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

std::vector<std::string> MemoryKeyValueStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

}  // namespace Engine
