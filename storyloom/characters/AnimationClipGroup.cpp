/*
 * Registers the clip group asset with the type registry, exposing its one text field under the
 * name "message"; nothing here acts on it.
 */
#include "storyloom/characters/AnimationClipGroup.h"

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {
const Engine::TypeRegistrar<AnimationClipGroup, Engine::Asset> kAnimationClipGroup(
    "Storyloom.Characters.AnimationClipGroup", [](auto& t) {
        t.Summary("Groups animation clips under a designer's note.");
        t.Field("message", &AnimationClipGroup::message);
    });
}  // namespace
}  // namespace Storyloom::Characters
