#pragma once
/// Project settings: how framework canvases render, default templates, the storage provider of
/// saved games, default audio mixer groups.

#include <memory>

#include "storyloom/core/services/IDatabase.h"

namespace Engine {
class Template;
}

namespace Storyloom::Core {

class IDataProvider;

class DatabaseGeneral : public IDatabase {
public:
    enum class GENERAL_SCREEN_SPACE { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpaceCamera = 2 };

    static constexpr const char* PROVIDER_PATH = "Storyloom/provider.storyloom.default";

    GENERAL_SCREEN_SPACE generalRenderMode = GENERAL_SCREEN_SPACE::ScreenSpaceOverlay;
    std::shared_ptr<Engine::Template> templateSimpleMessage;
    std::shared_ptr<Engine::Template> templateFloatingMessage;
    std::shared_ptr<Engine::Template> templateTouchstick;
    bool forceDisplayInEditor = false;
    bool saveScenes = true;
    std::shared_ptr<IDataProvider> provider;
    float toolbarPositionX = 10.0f;
    float toolbarPositionY = 10.0f;
    // Audio mixer groups (musicAudioMixer, soundAudioMixer, voiceAudioMixer) come with the audio engine.

    static std::shared_ptr<DatabaseGeneral> Load() { return LoadDatabase<DatabaseGeneral>(); }
    /// The provider, loaded from PROVIDER_PATH when not set (null when that fails too).
    std::shared_ptr<IDataProvider> GetDataProvider();
    /// Replaces the provider; null is ignored.
    void ChangeDataProvider(std::shared_ptr<IDataProvider> newProvider);
};

/// Editor onboarding data; no fields.
class DatabaseQuickstart : public IDatabase {
public:
    static std::shared_ptr<DatabaseQuickstart> Load() { return LoadDatabase<DatabaseQuickstart>(); }
};

}  // namespace Storyloom::Core
