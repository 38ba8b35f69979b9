#pragma once
/// A subsystem of the host engine that takes part in the frame (input, physics, animation,
/// cameras ...). The World calls these hooks at fixed points of `World::Step`; see World.h.

namespace Engine {

class World;

class IWorldSystem {
public:
    virtual ~IWorldSystem() = default;
    /// First thing in a frame, after time has advanced (input sampling).
    virtual void BeginFrame(World& world) {}
    /// Inside each fixed step, after FixedUpdate (the physics step and its callbacks).
    virtual void FixedStep(World& world, float fixedDeltaTime) {}
    /// After Update and the frame's routines, before the animation pass (navigation agents move).
    virtual void AfterUpdate(World& world) {}
    /// After Update, the frame's routines and AfterUpdate (state machines, then IK).
    virtual void AnimationPass(World& world) {}
    /// After LateUpdate (cameras, visibility, interface layout).
    virtual void AfterLateUpdate(World& world) {}
    /// After end-of-frame routines, before deferred destroys.
    virtual void EndFrame(World& world) {}
};

}  // namespace Engine
