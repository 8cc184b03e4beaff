#pragma once

namespace host {

class SceneObject;

/// A system that the frame drives at fixed points, beside the components' handlers: the widget events
/// (UiSystem), the advertising network (AdService), the simulation (PhysicsWorld) and scene loads
/// (SceneManager). The scene host owns the
/// systems and attaches them to its World (src/host/scene_host.h); the World knows them only by this.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    /// Step 1 of the frame, before the components that became active since the last frame start.
    virtual void beforeFrame() {}
    /// Step 2, once those components have started: input reaches the components.
    virtual void dispatchInput() {}
    /// Each fixed step, after the components' onPhysicsStep.
    virtual void fixedStep(double seconds) { (void)seconds; }
    /// Step 7, after deferred destruction.
    virtual void afterFrame() {}
    /// The application went to the background (false) or returned (true), as it is reported.
    virtual void appStateReported(bool foreground) { (void)foreground; }
    /// A component whose class handles contact or trigger events was added to a live object.
    virtual void listenerAdded(SceneObject& object) { (void)object; }
};

} // namespace host
