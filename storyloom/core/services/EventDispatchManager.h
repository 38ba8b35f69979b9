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
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    /// Any callable taking the invoker; a small one (a lambda capturing a few references) is kept
    /// with the event's listeners, so that a dispatch calls it directly.
    template <class F>
    Token Subscribe(std::string_view name, F&& callback) {
        return Get(name).Subscribe(std::forward<F>(callback));
    }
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
        const RecentName& recent = recent_[RecentSlot(name)];
        return recent.size == name.size() && SameText(recent.text, name.data(), name.size()) ? recent.named
                                                                                             : nullptr;
    }
    /// Byte equality of `n` letters, inline: names are short and the call to memcmp would cost
    /// more than the comparison. Compares in blocks of 16, 8 or 4 letters (the compiler turns a
    /// comparison of a fixed size into one or two instructions), the last block overlapping the one
    /// before it: a name of 8 to 16 letters costs two comparisons, one of 17 to 32 two more.
    static bool SameText(const char* x, const char* y, size_t n) {
        if (n >= 16) {
            for (size_t i = 0; i + 16 < n; i += 16)
                if (!Same16(x + i, y + i)) return false;
            return Same16(x + n - 16, y + n - 16);
        }
        if (n >= 8) return std::memcmp(x, y, 8) == 0 && std::memcmp(x + n - 8, y + n - 8, 8) == 0;
        if (n >= 4) return std::memcmp(x, y, 4) == 0 && std::memcmp(x + n - 4, y + n - 4, 4) == 0;
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    static bool Same16(const char* x, const char* y) {
#if defined(__SSE2__)
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF;
#else
        return std::memcmp(x, y, 16) == 0;
#endif
    }
    /// Resolve past the recent names: normalises, looks up or makes the event, and notes it.
    EventId ResolveNew(std::string_view name);
    /// The index of an event by its normalised name, or UINT32_MAX.
    uint32_t Find(std::string_view name) const;
    /// Where `name` sits in `recent_`: from its first letter and its last eight (the word the
    /// comparison of a name of 8 to 15 letters reads too), mixed by one multiplication, so that
    /// finding a name dispatched before costs a comparison with one stored name.
    static size_t RecentSlot(std::string_view name) {
        const size_t n = name.size();
        const char* x = name.data();
        uint64_t tail;
        if (n >= 8)
            tail = Word<uint64_t>(x + n - 8);
        else if (n >= 4)
            tail = Word<uint32_t>(x + n - 4);
        else
            tail = n == 0 ? 0 : static_cast<unsigned char>(x[n - 1]);
        const uint64_t head = n == 0 ? 0 : static_cast<unsigned char>(x[0]);
        return static_cast<size_t>(((tail ^ (head << 56)) + n) * 0x9E3779B97F4A7C15ull >> (64 - kRecentBits));
    }
    template <class W>
    static W Word(const char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static constexpr int kRecentBits = 6;
    static constexpr size_t kRecentSlots = size_t{1} << kRecentBits;
    Dispatcher& Get(std::string_view name);

    std::vector<std::unique_ptr<Named>> events_;             ///< by EventId; entries never move
    std::unordered_map<std::string_view, uint32_t> byName_;  ///< keys view the names in `events_`
    std::string scratch_;                                    ///< a name being normalised for a lookup
    /// An event recently dispatched or resolved by its name in normal form, with the letters and
    /// length of that name (the event's own copy), so that the comparison reads this slot and the
    /// letters only. An empty slot has no event.
    struct RecentName {
        const char* text = nullptr;
        size_t size = 0;
        Named* named = nullptr;
    };
    /// By `RecentSlot` of the name; a slot holds the latest name that fell there.
    RecentName recent_[kRecentSlots] = {};
};

}  // namespace Storyloom::Core
