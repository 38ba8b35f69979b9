#pragma once
/// The animation pass of one World (IWorldSystem::AnimationPass, after Update and the frame's
/// routines, before LateUpdate): playing graphs advance by game time, every enabled animator is
/// evaluated (in the order they were enabled), the animation events of the frame are delivered,
/// then every animator runs its IK pass. Graphs are owned here; a destroyed graph is freed at
/// the end of the frame. The steady pass allocates nothing (events excepted: a message delivery
/// takes a snapshot of the receivers).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class Animator;
class AnimationClip;
class PlayGraph;
class SceneObject;
struct ClipSample;

class AnimationSystem final : public IWorldSystem {
public:
    /// The animation system of `world`, added on first use.
    static AnimationSystem& Of(World& world);
    static AnimationSystem* Find(World& world);

    /// A new graph, not playing, with no output.
    PlayGraph& CreateGraph(std::string name);
    size_t AnimatorCount() const { return animators_.size(); }

    /// Runs the pass with an explicit frame time (the frame uses the World's delta time).
    void Evaluate(World& world, float dt);

    void AnimationPass(World& world) override;
    void EndFrame(World& world) override;

private:
    friend class Animator;
    void Add(Animator* a);
    void Remove(Animator* a);
    void QueueEvents(const ClipSample& sample, SceneObject& target);

    struct PendingEvent {
        Ref<SceneObject> target;
        std::shared_ptr<const AnimationClip> clip;
        size_t event;
        float weight;
    };

    std::vector<Animator*> animators_;
    std::vector<Ref<Animator>> snapshot_;
    std::vector<std::unique_ptr<PlayGraph>> graphs_;
    std::vector<PendingEvent> events_;
};

}  // namespace Engine
