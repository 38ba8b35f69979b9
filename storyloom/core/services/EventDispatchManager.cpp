/*
 * Finds or makes the event behind a name and keeps the tables that the header's fast paths read.
 * `events_` owns the entries, while `byName_` and `recent_` point into them, so an entry must
 * outlive both kinds of reference. Entries are added on first sight of a name and go only when
 * OnCreate empties the bus.
 */
#include "storyloom/core/services/EventDispatchManager.h"

#include <algorithm>
#include <iterator>

namespace Storyloom::Core {

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// Normalises `name` into `out`, reusing its buffer.
void NormaliseInto(std::string_view name, std::string& out) {
    size_t begin = 0, end = name.size();
    while (begin < end && IsSpace(name[begin])) ++begin;
    while (end > begin && IsSpace(name[end - 1])) --end;
    // After the trim letters are replaced one for one: " Door Open " becomes "door-open". A tab
    // inside the name is kept, since only the space turns into "-".
    out.assign(name.substr(begin, end - begin));
    for (char& c : out) {
        if (c == ' ')
            c = '-';
        else if (IsUpper(c))
            c = static_cast<char>(c - 'A' + 'a');
    }
}

}  // namespace

std::string EventDispatchManager::Normalise(std::string_view name) {
    std::string out;
    NormaliseInto(name, out);
    return out;
}

// Must agree with NormaliseInto: ResolveNew uses a name that passes here as the key without
// normalising it.
bool EventDispatchManager::IsNormal(std::string_view name) {
    if (!name.empty() && (IsSpace(name.front()) || IsSpace(name.back()))) return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return c == ' ' || IsUpper(c); });
}

void EventDispatchManager::OnCreate() {
    // The map goes first because its keys view strings owned by `events_`; the recent slots hold
    // raw pointers to the same entries and must be emptied too.
    byName_.clear();
    events_.clear();
    std::fill(std::begin(recent_), std::end(recent_), RecentName{});
}

uint32_t EventDispatchManager::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? UINT32_MAX : it->second;
}

EventDispatchManager::EventId EventDispatchManager::ResolveNew(std::string_view name) {
    std::string_view key = name;
    if (!IsNormal(name)) {
        NormaliseInto(name, scratch_);
        key = scratch_;
    }
    uint32_t index = Find(key);
    if (index == UINT32_MAX) {
        auto named = std::make_unique<Named>();
        named->name = key;
        index = static_cast<uint32_t>(events_.size());
        named->index = index;
        // The key views the string inside the heap-allocated entry, so it stays valid when the
        // pointer is moved into the vector and when the vector grows.
        byName_.emplace(named->name, index);
        events_.push_back(std::move(named));
    }
    // Only a name in normal form can be found again as it is.
    if (key.data() == name.data()) {
        Named* named = events_[index].get();
        // The slot refers to the event's own copy of the name, because the caller's text may be
        // gone after the call.
        recent_[RecentSlot(name)] = {named->name.data(), named->name.size(), named};
    }
    return {index};
}

// Makes the event if the name is new, so even Unsubscribe with an unseen name adds an entry.
EventDispatchManager::Dispatcher& EventDispatchManager::Get(std::string_view name) {
    return events_[Resolve(name).index]->dispatcher;
}

void EventDispatchManager::Unsubscribe(std::string_view name, Token token) {
    Get(name).Unsubscribe(token);
}

size_t EventDispatchManager::ListenerCount(std::string_view name) const {
    // Uses Find, not Get, so that asking about an unknown name does not create its event.
    uint32_t index = Find(Normalise(name));
    return index == UINT32_MAX ? 0 : events_[index]->dispatcher.Count();
}

std::vector<std::string> EventDispatchManager::GetSubscribedKeys() const {
    std::vector<std::string> keys;
    keys.reserve(events_.size());
    // Includes names that were only dispatched or resolved and have no listener.
    for (auto& e : events_) keys.push_back(e->name);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<EventDispatchManager, Component> kEventDispatchManager(
    "Storyloom.Core.EventDispatchManager", [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
