/*
 * Hands out render ids from a counter shared by the World's probes and judges completion by
 * comparing frame counts. A probe remembers only its latest request.
 */
#include "platform/render/ReflectionProbe.h"

#include "platform/world/World.h"

namespace Engine {
namespace {

// The World's last render id: ids never repeat within one World.
struct ProbeRenderIds {
    int last = 0;
};

}  // namespace

int ReflectionProbe::RenderProbe() {
    World& world = GetWorld();
    lastId_ = ++world.Local<ProbeRenderIds>().last;
    lastFrame_ = world.GetTime().FrameCount();
    return lastId_;
}

bool ReflectionProbe::IsFinishedRendering(int id) const {
    // An id replaced by a newer request also reads as finished, as does 0, the value before the
    // first request.
    if (id != lastId_ || id == 0) return true;
    // The comparison is strict: a render asked for in frame 7 is pending throughout 7 and done
    // from 8.
    return IsActiveAndEnabled() && GetWorld().GetTime().FrameCount() > lastFrame_;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<ReflectionProbe, Component> kReflectionProbe("Engine.ReflectionProbe", [](auto& t) {
    t.Summary("A reflection probe: a render asked for completes one frame later.");
    t.Field("size", &ReflectionProbe::size).Unit("world units");
});

}  // namespace
}  // namespace Engine
