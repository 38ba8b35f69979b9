/*
 * Each call appends one entry and returns the batch for chaining. The in_place_index numbers must
 * follow the order of the alternatives in StoreValue, and repeated keys stay as separate entries,
 * so order decides which one wins.
 */
#include "platform/storage/WriteBatch.h"

#include <utility>

namespace Engine {

WriteBatch& WriteBatch::SetString(std::string key, std::string value) {
    entries_.push_back({std::move(key), StoreValue{std::in_place_index<0>, std::move(value)}});
    return *this;
}

WriteBatch& WriteBatch::SetInt(std::string key, int32_t value) {
    entries_.push_back({std::move(key), StoreValue{std::in_place_index<1>, value}});
    return *this;
}

WriteBatch& WriteBatch::SetFloat(std::string key, float value) {
    entries_.push_back({std::move(key), StoreValue{std::in_place_index<2>, value}});
    return *this;
}

WriteBatch& WriteBatch::DeleteKey(std::string key) {
    entries_.push_back({std::move(key), std::nullopt});
    return *this;
}

}  // namespace Engine
