#pragma once
/// The named-event bus. Names are normalised (surrounding white space trimmed, spaces become "-",
/// ASCII letters lower case), so "Door Open" and "door-open" name one event.
///
/// Names are normalised once, when a listener subscribes or a name is first seen; a dispatch by a
/// name already in normal form looks it up as it is, and an `EventId` from `Resolve` skips the
/// lookup too. Dispatching allocates nothing once the name has been seen.

#include <cstdint>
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
    EventId Resolve(std::string_view name);
    /// Calls every subscriber of the event with the invoker (which may be null).
    void Dispatch(std::string_view name, Engine::SceneObject* invoker);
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
        std::string name;  ///< normalised
        Dispatcher dispatcher;
    };
    /// The index of an event by its normalised name, or UINT32_MAX.
    uint32_t Find(std::string_view name) const;
    Dispatcher& Get(std::string_view name);

    std::vector<std::unique_ptr<Named>> events_;             ///< by EventId; entries never move
    std::unordered_map<std::string_view, uint32_t> byName_;  ///< keys view the names in `events_`
    std::string scratch_;                                    ///< a name being normalised for a lookup
};

}  // namespace Storyloom::Core
