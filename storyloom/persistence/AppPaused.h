#pragma once
/// A pause overlay: while `isPaused`, the label "Game paused" is drawn at x 100, y 100, 50 × 30
/// screen points by the debug overlay. `isPaused` follows the application: losing the focus or
/// being paused sets it, gaining the focus or being resumed clears it; it starts set, so the label
/// shows until the application first reports the focus. The headless runner has no overlay to
/// draw on: each time the label appears or goes, it is traced ("overlay.label").
/// A game script, outside the framework's namespaces.

#include "platform/scene/Component.h"

class AppPaused : public Engine::Component {
public:
    static constexpr const char* LABEL = "Game paused";

    bool isPaused = true;

    void Start() override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;

private:
    void Show(bool paused);
    bool shown_ = false;
};
