/*
 * Calls one handler on the due members in up to two stages. run() hands the dense list made by
 * rebuild() to each class's own loop; if pass_.disturbed gets set, it finishes the walk over
 * members itself. markStale() only sets a flag, so the dense list takes in a change at the next
 * run().
 */
#include "host/scene/handler_list.h"

#include "host/scene/world.h"

#include "host/platform/assert.h"

namespace host {

bool HandlerList::due(const Component& c) {
    return c.active_ && c.started_ && !c.destroyed_;
}

void HandlerList::rebuild() {
    active_.clear();
    memberIndex_.clear();
    runs_.clear();
    for (std::size_t i = 0; i < members.size(); ++i) {
        Component* c = members[i];
        if (!due(*c)) continue;
        const HandlerLoop loop = c->classInfo().*loop_;
        HOST_ASSERT(loop,
                    "a " + c->classInfo().name +
                        " is in a handler list, but its class does not override that handler (no loop)");
        const auto at = std::uint32_t(active_.size());
        active_.push_back(c);
        memberIndex_.push_back(std::uint32_t(i));
        // Only neighbours merge, which keeps scene order: loops A, A, B, A give the runs [0,2),
        // [2,3) and [3,4).
        if (!runs_.empty() && runs_.back().loop == loop)
            runs_.back().end = at + 1;
        else
            runs_.push_back({loop, at, at + 1});
    }
    stale_ = false;
}

void HandlerList::run(World& world) {
    HOST_ASSERT(!running_, std::string("a handler pass was started from inside itself"));
    if (stale_) rebuild();
    const std::size_t memberCount = members.size();
    pass_.disturbed = false;
    pass_.world = &world;
    pass_.fault = [](void* w, Component& c, const std::exception_ptr& error) {
        static_cast<World*>(w)->reportError(c, error);
    };
    running_ = true;
    std::size_t rest = memberCount; // where a disturbed pass goes on member by member
    for (const Run& run : runs_) {
        const std::size_t done = run.loop(active_.data() + run.begin, run.end - run.begin, pass_);
        if (pass_.disturbed) {
            // Resumes after the last member called: with begin 2, done 3 and memberIndex_[4] = 9,
            // at member 10.
            rest = memberIndex_[run.begin + done - 1] + 1;
            break;
        }
    }
    for (std::size_t i = rest; i < memberCount; ++i) {
        Component* c = members[i];
        // Tested right before the call, since an earlier handler may have changed this member's
        // state.
        if (due(*c)) world.runAs(*c, [this, c] { (c->*handler_)(); });
    }
    HOST_ASSERT(members.size() >= memberCount,
                "a handler list lost members during its pass (" + std::to_string(memberCount) + " before, " +
                    std::to_string(members.size()) +
                    " after): members are removed only at the end of the frame");
    running_ = false;
}

} // namespace host
