#pragma once

#include "host/meta/class_info.h"

#include <cstdint>
#include <vector>

namespace host {

class Component;
class World;

/// The components of one handler, onFrame or onPhysicsStep, and the World's pass over them. `members` is
/// every component whose class has the handler, in scene order, as the World keeps it. A pass visits only
/// the active, started ones: a dense list of them, rebuilt before a pass when anything changed since the
/// last, cut into runs of one class that each go to the class's own loop (ClassInfo::frameLoop), which calls
/// the handler without a virtual call. The order and the rules stay those of a walk over `members`: a
/// handler that switches a later component off keeps it from being called; one that switches a started
/// component on ahead of the pass disturbs it, and the pass goes on from there member by member.
class HandlerList {
  public:
    HandlerList(HandlerLoop ClassInfo::*loop, void (Component::*handler)())
        : loop_(loop), handler_(handler) {}
    HandlerList(const HandlerList&) = delete;
    HandlerList& operator=(const HandlerList&) = delete;

    /// Every component whose class has the handler, in scene order. Call markStale() after changing it.
    std::vector<Component*> members;

    /// A member was added, removed, activated, deactivated, started or destroyed.
    void markStale() { stale_ = true; }
    /// A started member became active: if the pass is running, it goes on member by member.
    void noteActivated() {
        if (running_) pass_.disturbed = true;
    }

    /// Calls the handler on every active, started member, in scene order. Members added during the pass
    /// wait for the next one.
    void run(World& world);

  private:
    [[nodiscard]] static bool due(const Component& c);
    void rebuild();

    struct Run {
        HandlerLoop loop;
        std::uint32_t begin, end; // in active_
    };
    HandlerLoop ClassInfo::*loop_;
    void (Component::*handler_)();
    std::vector<Component*> active_;
    std::vector<std::uint32_t> memberIndex_; // of each entry of active_
    std::vector<Run> runs_;
    HandlerPass pass_;
    bool stale_ = true;
    bool running_ = false;
};

} // namespace host
