#include "storyloom/core/services/EventDispatchManager.h"

#include <cctype>

namespace Storyloom::Core {

std::string EventDispatchManager::Normalise(std::string_view name) {
    size_t begin = 0, end = name.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(name[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1]))) --end;
    std::string out(name.substr(begin, end - begin));
    for (char& c : out) {
        if (c == ' ') c = '-';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

EventDispatchManager::Dispatcher& EventDispatchManager::Get(std::string_view name) {
    std::string key = Normalise(name);
    auto it = events.find(key);
    if (it == events.end()) it = events.emplace(std::move(key), Dispatcher{}).first;
    return it->second;
}

void EventDispatchManager::Dispatch(std::string_view name, Engine::SceneObject* invoker) { Get(name).Invoke(invoker); }

EventDispatchManager::Token EventDispatchManager::Subscribe(std::string_view name, Dispatcher::Callback callback) {
    return Get(name).Subscribe(std::move(callback));
}

void EventDispatchManager::Unsubscribe(std::string_view name, Token token) { Get(name).Unsubscribe(token); }

std::vector<std::string> EventDispatchManager::GetSubscribedKeys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : events) keys.push_back(k);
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
