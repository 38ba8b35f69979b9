/*
 * Holds the application-level state of one World: quit request, opened addresses, focus and pause.
 * Each accepted change is stored, then traced; focus and pause are then passed on to the World.
 * Instances are to be obtained through Of, which sets the World pointer that the other methods
 * use.
 */
#include "platform/world/Application.h"

#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

bool IsWebScheme(std::string_view scheme) {
    // Folds ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::string s;
    for (char c : scheme) s += lower(c);
    return s == "http" || s == "https";
}

}  // namespace

// A web address with a host, and no spaces or control characters a program receiving it could
// read as something else.
const char* Application::RefusalOf(std::string_view url) {
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos || !IsWebScheme(url.substr(0, colon)))
        return "is not an http or https address";
    const std::string_view rest = url.substr(colon + 3);
    // After the separator, one of these characters would begin a path, query or fragment, leaving
    // the host empty.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return "names no host";
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "holds a space or a control character";
    return nullptr;
}

Application& Application::Of(World& world) {
    Application& app = world.Local<Application>();
    app.world_ = &world;
    return app;
}

void Application::Quit() {
    // Repeated calls keep the frame of the first request and trace it once.
    if (quitRequested_) return;
    quitRequested_ = true;
    quitFrame_ = world_->GetTime().FrameCount();
    world_->GetTrace().Emit("application.quit", nullptr);
}

Result<void> Application::OpenURL(std::string_view url, const Object* context) {
    if (const char* why = RefusalOf(url)) {
        std::string message = "OpenURL: \"" + std::string(url) + "\" " + why + "; it is not opened";
        Log::Warning(message, context);
        return Fail(std::move(message));
    }
    opened_.emplace_back(url);
    world_->GetTrace().Emit("application.open_url", nullptr, {{"url", std::string(url)}});
    return Success();
}

void Application::SetFocused(bool focused) {
    if (focused == focused_ || !world_) return;
    // Stored before the World is told, so code it runs in response already reads the new state.
    focused_ = focused;
    world_->GetTrace().Emit("application.focus", nullptr, {{"focused", focused}});
    world_->SetFocused(focused);
}

void Application::SetPaused(bool paused) {
    if (paused == paused_ || !world_) return;
    paused_ = paused;
    world_->GetTrace().Emit("application.pause", nullptr, {{"paused", paused}});
    world_->SetPaused(paused);
}

}  // namespace Engine
