#pragma once
/// The named-event bus. Names are normalised (surrounding white space trimmed, spaces become "-",
/// lower case), so "Door Open" and "door-open" name one event.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"
#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class EventDispatchManager : public Singleton<EventDispatchManager> {
public:
    static constexpr const char* SERVICE_NAME = "EventDispatchManager";
    using Dispatcher = Engine::Event<Engine::SceneObject*>;
    using Token = Dispatcher::Token;

    static std::string Normalise(std::string_view name);

    /// Calls every subscriber of the event with the invoker (which may be null).
    void Dispatch(std::string_view name, Engine::SceneObject* invoker);
    Token Subscribe(std::string_view name, Dispatcher::Callback callback);
    void Unsubscribe(std::string_view name, Token token);
    /// Every event name seen so far, normalised, in sorted order.
    std::vector<std::string> GetSubscribedKeys() const;

    void OnCreate() override { events.clear(); }

    std::map<std::string, Dispatcher, std::less<>> events;

private:
    Dispatcher& Get(std::string_view name);
};

}  // namespace Storyloom::Core
