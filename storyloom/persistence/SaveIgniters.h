#pragma once
/// Igniters on the save manager's events, with their own object as the invoker.
///
/// `IgniterOnSave` fires at the start of every save, to any profile, so the trigger's instant
/// actions are done before the records are collected. `IgniterOnLoad` fires one frame after
/// every load has ended. Both listen from their first frame until they are destroyed.

#include "platform/core/Event.h"
#include "storyloom/core/triggers/Igniter.h"

namespace Storyloom::Core {

class IgniterOnSave : public Igniter {
public:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Event<int>::Token token_ = 0;
};

class IgniterOnLoad : public Igniter {
public:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine FireNextFrame();
    Engine::Event<int>::Token token_ = 0;
};

}  // namespace Storyloom::Core
