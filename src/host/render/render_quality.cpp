/*
 * Finds the scene's active quality setting and moves the drawing detail up or down from reported
 * frame times. addFrame gathers times into a window and lets its mean decide. Each change of level
 * goes through moveTo, which empties the window, so times from one level don't count toward
 * another.
 */
#include "host/render/render_quality.h"

#include "host/meta/class_registry.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <algorithm>

namespace host {

HOST_COMPONENT(RenderQuality)

void RenderQuality::describe(ClassBuilder& c) {
    c.field<&RenderQuality::mode>("mode");
}

const RenderQuality* RenderQuality::find(const WorldApi& world) {
    const RenderQuality* found = nullptr;
    world.forEachObject([&found](SceneObject& o) {
        if (found || !o.activeInHierarchy()) return;
        if (auto* q = o.findComponent<RenderQuality>(); q && q->isActiveAndEnabled()) found = q;
    });
    return found;
}

void QualityGovernor::setMode(QualityMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    wait_ = kFirstWait;
    moveTo(mode == QualityMode::Low ? kLevels.size() - 1 : 0);
}

void QualityGovernor::moveTo(std::size_t index) {
    index_ = index;
    // The frame in which the change takes effect pays for new render targets; it and the next are skipped.
    settle_ = 2;
    frames_ = 0;
    sum_ = 0;
    windowsWithin_ = 0;
}

bool QualityGovernor::addFrame(double seconds) {
    // Runs before the mode check, so settling also ends in the fixed modes.
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    if (mode_ != QualityMode::Auto) return false;
    // The negated test also rejects NaN, which would otherwise stick in the sum.
    if (!(seconds >= 0) || seconds > kHitch) {
        frames_ = 0;
        sum_ = 0;
        return false;
    }
    sum_ += seconds;
    if (++frames_ < kWindow) return false;
    const double mean = sum_ / frames_;
    frames_ = 0;
    sum_ = 0;

    if (mean > budget_ * kSlower) {
        // Tries that fail in a row raise the wait from 4 windows to 8, 16, 32 and then 64.
        if (trying_) wait_ = std::min(wait_ * 2, kLongestWait); // the level above does not hold
        trying_ = false;
        if (index_ + 1 == kLevels.size()) return false;
        moveTo(index_ + 1);
        return true;
    }
    // At 60 frames a second, a mean between about 17.0 and 17.2 ms keeps the level but breaks the
    // run.
    if (mean > budget_ * kWithin) {
        windowsWithin_ = 0;
        return false;
    }
    if (trying_) {
        trying_ = false; // the level holds
        wait_ = kFirstWait;
    }
    if (++windowsWithin_ < wait_ || index_ == 0) return false;
    moveTo(index_ - 1);
    trying_ = true;
    return true;
}

} // namespace host
