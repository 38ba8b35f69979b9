/*
 * Describes a clip's length, looping and speed to reflection with Playback as the base type; the
 * playing position is not among the fields registered here.
 */
#include "platform/render/VideoPlayer.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<VideoPlayer, Playback> kVideoPlayer("Engine.VideoPlayer", [](auto& t) {
    t.Summary("A video player's clock: plays, pauses and stops a clip of some length.");
    t.Field("length", &VideoPlayer::length).Unit("seconds").Min(0);
    t.Field("isLooping", &VideoPlayer::isLooping);
    t.Field("playbackSpeed", &VideoPlayer::playbackSpeed).Min(0);
});

}  // namespace
}  // namespace Engine
