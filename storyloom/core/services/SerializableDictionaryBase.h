#pragma once
/// A map that survives being written to a file: before writing, its entries are copied into the
/// parallel `keys` and `values` arrays (in enumeration order); after reading, the arrays are
/// turned back into the map and dropped. Between the two, only `dictionary` is live.

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Storyloom::Core {

template <class K, class V>
class SerializableDictionaryBase {
public:
    std::map<K, V> dictionary;
    /// Used only while serialising; empty (absent) otherwise.
    std::optional<std::vector<K>> keys;
    std::optional<std::vector<V>> values;

    size_t Count() const { return dictionary.size(); }
    void Add(const K& key, const V& value) {
        if (!dictionary.emplace(key, value).second) throw std::invalid_argument("an entry with this key exists");
    }
    bool ContainsKey(const K& key) const { return dictionary.count(key) != 0; }
    bool Remove(const K& key) { return dictionary.erase(key) != 0; }
    /// Throws std::out_of_range for a missing key, as indexers over maps do.
    const V& operator[](const K& key) const { return dictionary.at(key); }
    V& operator[](const K& key) { return dictionary.at(key); }
    void Set(const K& key, const V& value) { dictionary[key] = value; }
    void Clear() { dictionary.clear(); }
    auto begin() const { return dictionary.begin(); }
    auto end() const { return dictionary.end(); }

    void OnBeforeSerialize() {
        if (dictionary.empty()) {
            keys.reset();
            values.reset();
            return;
        }
        keys.emplace();
        values.emplace();
        for (auto& [k, v] : dictionary) {
            keys->push_back(k);
            values->push_back(v);
        }
    }

    void OnAfterDeserialize() {
        if (keys && values) {
            dictionary.clear();
            for (size_t i = 0; i < keys->size(); ++i)
                dictionary[(*keys)[i]] = i < values->size() ? (*values)[i] : V{};  // a missing value counts as empty
        }
        keys.reset();
        values.reset();
    }
};

}  // namespace Storyloom::Core
