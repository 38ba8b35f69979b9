#pragma once
/// The named-event bus. Names are normalised (surrounding white space trimmed, spaces become "-",
/// ASCII letters lower case), so "Door Open" and "door-open" name one event.
///
/// Names are normalised once, when a listener subscribes or a name is first seen; a dispatch by a
/// name already in normal form looks it up as it is, and an `EventId` from `Resolve` skips the
/// lookup too. Dispatching allocates nothing once the name has been seen.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Event.h"
#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class EventDispatchManager : public Singleton<EventDispatchManager> {
public:
    static constexpr const char* SERVICE_NAME = "EventDispatchManager";
    using Dispatcher = Engine::Event<Engine::SceneObject*>;
    using Token = Dispatcher::Token;

    /// One event of this bus, resolved from its name once. Valid for the life of the bus; an id
    /// that names no event (default-made, or from another bus) dispatches to nobody.
    struct EventId {
        uint32_t index = UINT32_MAX;
    };

    static std::string Normalise(std::string_view name);
    /// True when `Normalise(name)` would give `name` back unchanged.
    static bool IsNormal(std::string_view name);

    /// The event of `name` (made when first seen), for dispatches that skip the name.
    EventId Resolve(std::string_view name) {
        if (const Named* named = Recent(name)) return {named->index};
        return ResolveNew(name);
    }
    /// Calls every subscriber of the event with the invoker (which may be null).
    void Dispatch(std::string_view name, Engine::SceneObject* invoker) {
        // A name dispatched again (an action's field, an igniter's) is found by one comparison.
        if (Named* named = Recent(name)) {
            named->dispatcher.Invoke(invoker);
            return;
        }
        Dispatch(ResolveNew(name), invoker);
    }
    void Dispatch(EventId event, Engine::SceneObject* invoker) {
        // Entries stay where they are while listeners subscribe to new names (the vector holds
        // pointers), so the event outlives any growth during the call.
        if (event.index < events_.size()) events_[event.index]->dispatcher.Invoke(invoker);
    }
    Token Subscribe(std::string_view name, Dispatcher::Callback callback);
    void Unsubscribe(std::string_view name, Token token);
    /// Live subscriptions of the event (0 for a name never seen).
    size_t ListenerCount(std::string_view name) const;
    /// Every event name seen so far, normalised, in sorted order.
    std::vector<std::string> GetSubscribedKeys() const;

    void OnCreate() override;

private:
    struct Named {
        std::string name;    ///< normalised
        uint32_t index = 0;  ///< its EventId
        Dispatcher dispatcher;
    };
    /// The event last seen by `name` in its slot, when `name` is its name as it is.
    Named* Recent(std::string_view name) const {
        Named* named = recent_[RecentSlot(name)];
        return named && SameText(named->name, name) ? named : nullptr;
    }
    /// Byte equality, word by word, inline: names are short and the call to memcmp would cost
    /// more than the comparison.
    static bool SameText(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        size_t n = a.size();
        for (; n >= 8; n -= 8, x += 8, y += 8) {
            uint64_t u, v;
            std::memcpy(&u, x, 8);
            std::memcpy(&v, y, 8);
            if (u != v) return false;
        }
        for (; n > 0; --n)
            if (*x++ != *y++) return false;
        return true;
    }
    /// Resolve past the recent names: normalises, looks up or makes the event, and notes it.
    EventId ResolveNew(std::string_view name);
    /// The index of an event by its normalised name, or UINT32_MAX.
    uint32_t Find(std::string_view name) const;
    /// Where `name` sits in `recent_`: from its length and three of its letters, so that finding
    /// a name dispatched before costs a comparison with one stored name.
    static size_t RecentSlot(std::string_view name) {
        const size_t n = name.size();
        if (n == 0) return 0;
        return (n * 7 + static_cast<unsigned char>(name[0]) * 3 +
                static_cast<unsigned char>(name[n / 2]) * 5 + static_cast<unsigned char>(name[n - 1])) %
               kRecentSlots;
    }
    static constexpr size_t kRecentSlots = 64;
    Dispatcher& Get(std::string_view name);

    std::vector<std::unique_ptr<Named>> events_;             ///< by EventId; entries never move
    std::unordered_map<std::string_view, uint32_t> byName_;  ///< keys view the names in `events_`
    std::string scratch_;                                    ///< a name being normalised for a lookup
    /// Events recently dispatched or resolved by a name in normal form, by `RecentSlot` of that
    /// name (null for none). A slot holds the latest name that fell there.
    Named* recent_[kRecentSlots] = {};
};

}  // namespace Storyloom::Core
