#pragma once
/// What the game asks of the program around it: to quit, or to open an address in the player's
/// web browser. The headless engine runs no other program: each request is recorded and written
/// to the trace ("application.quit", "application.open_url"), and the runner ends its run after
/// the frame in which quitting was asked for. Only `http` and `https` addresses are passed on;
/// any other (a `file:` path, a program's own scheme) is refused with a warning naming it.
///
///   Application::Of(world).OpenURL("https://example.com/manual");
///   Application::Of(world).Quit();
///
/// And what the program tells the game: it gained or lost the focus, it was paused or resumed
/// (a live window does so; the headless runner takes them from the input file's "focus" and
/// "pause" entries). Each is traced ("application.focus", "application.pause") and sent to every
/// component (OnApplicationFocus, OnApplicationPause); a repeat of the current state is ignored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace Engine {

class Object;
class World;

class Application {
public:
    /// The application of `world`, made on first use.
    static Application& Of(World& world);

    /// Asks the program to quit once this frame is over (World::Quit is the program's part).
    /// Asking again changes nothing.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    /// The frame in which quitting was first asked for (0 while not asked).
    uint64_t quitFrame() const { return quitFrame_; }

    /// Passes `url` on to be opened when its scheme is http or https (letters in any case,
    /// followed by "://" and a host, without spaces or control characters). Anything else is
    /// refused: a warning names the address (and `context`, the object that asked) and the
    /// result says why.
    Result<void> OpenURL(std::string_view url, const Object* context = nullptr);
    /// Why `url` would be refused ("is not an http or https address", "names no host", "holds a
    /// space or a control character"), or null when it would be passed on.
    static const char* RefusalOf(std::string_view url);
    /// The addresses passed on so far, in order.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    /// The program gained (true) or lost the focus. A headless run starts without it (no window
    /// has ever been focused) and gains it only when told.
    void SetFocused(bool focused);
    bool isFocused() const { return focused_; }
    /// The program was paused (true) or resumed.
    void SetPaused(bool paused);
    bool isPaused() const { return paused_; }

private:
    World* world_ = nullptr;
    bool quitRequested_ = false;
    uint64_t quitFrame_ = 0;
    bool focused_ = false;
    bool paused_ = false;
    std::vector<std::string> opened_;
};

}  // namespace Engine
