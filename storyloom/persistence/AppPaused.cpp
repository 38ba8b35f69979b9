/*
 * Folds focus and pause notifications into one flag and traces the label when its visibility
 * flips. Start and both notifications go through Show, so the latest report wins.
 */
#include "storyloom/persistence/AppPaused.h"

#include <glm/vec2.hpp>

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

void AppPaused::Start() {
    Show(isPaused);
}

void AppPaused::OnApplicationFocus(bool focused) {
    Show(!focused);
}

void AppPaused::OnApplicationPause(bool paused) {
    Show(paused);
}

void AppPaused::Show(bool paused) {
    isPaused = paused;
    // `shown_` holds the last traced state: losing the focus and then being paused emits one
    // event, not two.
    if (paused == shown_) return;
    shown_ = paused;
    GetWorld().GetTrace().Emit("overlay.label", this,
                               {{"text", std::string(LABEL)},
                                {"shown", paused},
                                {"position", Engine::Value(glm::vec2(100.0f, 100.0f))},
                                {"size", Engine::Value(glm::vec2(50.0f, 30.0f))}});
}

namespace {
const Engine::TypeRegistrar<AppPaused, Engine::Component> kAppPaused("AppPaused", [](auto& t) {
    t.Summary("Shows \"Game paused\" while the application is paused or out of focus.");
    t.Field("isPaused", &AppPaused::isPaused);
});
}  // namespace
