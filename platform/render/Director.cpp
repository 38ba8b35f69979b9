/*
 * Describes the director and its wrap modes to the type registry under text names. The two
 * registrars are file-scope constants, constructed from top to bottom, so the enum comes before
 * the type whose wrapMode field uses it.
 */
#include "platform/render/Director.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const EnumRegistrar<DirectorWrapMode> kWrapMode("Engine.DirectorWrapMode",
                                                {{"Hold", DirectorWrapMode::Hold},
                                                 {"Loop", DirectorWrapMode::Loop},
                                                 {"None", DirectorWrapMode::None}});

const TypeRegistrar<Director, Playback> kDirector("Engine.Director", [](auto& t) {
    t.Summary("A sequencer director's clock: plays, pauses and stops a sequence of some duration.");
    t.Field("duration", &Director::duration).Unit("seconds").Min(0);
    t.Field("wrapMode", &Director::wrapMode);
});

}  // namespace
}  // namespace Engine
