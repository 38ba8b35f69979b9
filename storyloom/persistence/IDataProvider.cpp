/*
 * Numbers pass through GetString and SetString here, so a provider that implements the string
 * operations can hold ints and floats as text. The base Commit runs the finisher first, collects
 * its writes in a separate tail batch, then replays both batches through the single-key
 * operations, choosing the call by the type each entry holds.
 */
#include "storyloom/persistence/IDataProvider.h"

#include <charconv>
#include <cmath>
#include <utility>
#include <variant>

namespace Storyloom::Core {

float IDataProvider::GetFloat(const std::string& key, float defaultValue) {
    std::string text = GetString(key, "");
    float value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "1.5" gives 1.5, while "1.5x" stops short of the end and
    // gives the default, as does a missing key, read as "".
    return text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ? defaultValue : value;
}

int IDataProvider::GetInt(const std::string& key, int defaultValue) {
    std::string text = GetString(key, "");
    int value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12" gives 12, but "2.5", as SetFloat writes it, stops at the dot and gives the default. So
    // does a number too large for int.
    return text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ? defaultValue : value;
}

void IDataProvider::SetFloat(const std::string& key, float value) {
    // Culture-free, shortest text that reads back as the same float.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    SetString(key, std::string(buf, r.ptr));
}

void IDataProvider::SetInt(const std::string& key, int value) {
    SetString(key, std::to_string(value));
}

Engine::Result<void> IDataProvider::Commit(const Engine::WriteBatch& batch, const CommitFinisher& finish) {
    Engine::WriteBatch tail;
    if (finish) {
        // A failing finisher returns before the loop, so no entry of the batch has been written by
        // then.
        if (auto finished = finish(*this, tail); !finished) return finished;
    }
    // The tail goes second, so when both batches set the same key the finisher's value stands.
    for (const Engine::WriteBatch* part : {&batch, &std::as_const(tail)}) {
        for (const auto& entry : part->Entries()) {
            // An entry without a value is a delete.
            if (!entry.value) {
                DeleteKey(entry.key);
            } else if (const auto* text = std::get_if<std::string>(&*entry.value)) {
                SetString(entry.key, *text);
            } else if (const auto* number = std::get_if<int32_t>(&*entry.value)) {
                SetInt(entry.key, *number);
            } else {
                // The last branch takes float for granted: std::get throws on another type, so a
                // new value type needs its own branch above.
                SetFloat(entry.key, std::get<float>(*entry.value));
            }
        }
    }
    return Engine::Success();
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<IDataProvider, Engine::Asset> kIDataProvider(
    "Storyloom.Core.IDataProvider", [](auto& t) {
        t.Field("title", &IDataProvider::title);
        t.Field("description", &IDataProvider::description);
    });

}  // namespace
}  // namespace Storyloom::Core
