/*
 * Advances a clip's time each frame and invokes the bindings whose times have been passed. Clips
 * are read from JSON with their events sorted, and playback relies on that order: a cursor,
 * nextEvent_, walks the list once per pass. Play() and onActivate() only reset the clock and
 * cursor, so events at time 0 fire in a later onFrame() step. Because an event can call back into
 * the animator, each restart also bumps pass_, which the firing loop checks after every call.
 */
#include "host/render/animator.h"

#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>

namespace host {

HOST_COMPONENT(Animator)

namespace {
// A clip shorter than a frame could otherwise wrap without end in one long frame.
constexpr int kMaxWrapsPerFrame = 64;
} // namespace

float AnimationClip::end() const {
    // A given length wins even when events lie beyond it; those events are then not reached.
    // Without one, the last event is the latest only because reading sorts them.
    if (length > 0) return length;
    return events.empty() ? 0 : events.back().time;
}

void FieldType<AnimationEvent>::dump(const AnimationEvent& e, nlohmann::json& out) {
    FieldType<Binding>::dump(e.call, out);
    out["time"] = e.time;
}

bool FieldType<AnimationClip>::read(FieldReader& r, AnimationClip& clip) {
    simdjson::dom::object o;
    if (r.value().get_object().get(o) != simdjson::SUCCESS)
        return r.fail("a clip {\"name\", \"length\", \"loop\", \"events\"}");
    // Filled separately and moved into clip at the end, so a failed read leaves the caller's clip
    // as it was.
    AnimationClip made;
    for (auto member : o) {
        const std::string_view key = member.key;
        const bool ok = r.readMember(key, member.value, [&] {
            if (key == "name") return FieldType<std::string>::read(r, made.name);
            if (key == "length") {
                if (!FieldType<float>::read(r, made.length)) return false;
                return made.length >= 0 ? true : r.fail("a length of 0 or more seconds");
            }
            if (key == "loop") return FieldType<bool>::read(r, made.loop);
            if (key == "events") return FieldType<std::vector<AnimationEvent>>::read(r, made.events);
            return r.error("unknown key \"" + std::string(key) + "\" of a clip");
        });
        if (!ok) return false;
    }
    // Stable, so events sharing a time fire in the order they were listed.
    std::stable_sort(made.events.begin(), made.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    clip = std::move(made);
    return true;
}

void FieldType<AnimationClip>::dump(const AnimationClip& clip, nlohmann::json& out) {
    nlohmann::json events;
    FieldType<std::vector<AnimationEvent>>::dump(clip.events, events);
    out = {{"name", clip.name}, {"length", clip.length}, {"loop", clip.loop}, {"events", std::move(events)}};
}

void Animator::describe(ClassBuilder& c) {
    c.field<&Animator::playOnActivate>("playOnActivate");
    c.field<&Animator::speed>("speed");
    c.field<&Animator::state>("state");
    c.field<&Animator::clips>("clips");
    c.privateField<&Animator::playing_>("playing");
    c.privateField<&Animator::clipTime_>("clipTime");
    c.operation<&Animator::Play>("Play");
}

// Null when there are no clips or state names none of them; onFrame() then does nothing. With
// duplicate names the first match plays.
const AnimationClip* Animator::current() const {
    if (clips.empty()) return nullptr;
    if (state.empty()) return &clips.front();
    for (const AnimationClip& clip : clips)
        if (clip.name == state) return &clip;
    return nullptr;
}

void Animator::Play(std::string_view clipName) {
    const bool known = std::any_of(clips.begin(), clips.end(),
                                   [clipName](const AnimationClip& c) { return c.name == clipName; });
    if (!known) {
        world().log().write("Animator on '" + object().name() + "' has no clip \"" + std::string(clipName) +
                            "\"");
        return;
    }
    state.assign(clipName);
    clipTime_ = 0;
    nextEvent_ = 0;
    playing_ = true;
    ++pass_;
}

void Animator::onActivate() {
    clipTime_ = 0;
    nextEvent_ = 0;
    playing_ = playOnActivate;
    ++pass_;
}

void Animator::fireUpTo(const AnimationClip& clip, float until, bool& interrupted) {
    const std::uint32_t pass = pass_;
    while (nextEvent_ < clip.events.size() && clip.events[nextEvent_].time <= until) {
        // The event may change this animator (switch it off, play another clip) or remove its object.
        const Binding call = clip.events[nextEvent_++].call;
        call.invoke(world());
        // The pass number also catches an event that plays the same clip again, which the clip's
        // name would not show. The caller must then leave clipTime_ alone, since Play() has just
        // reset it.
        if (pass != pass_ || !isActiveAndEnabled() || destroyed()) {
            interrupted = true;
            return;
        }
    }
}

void Animator::onFrame() {
    const AnimationClip* clip = playing_ ? current() : nullptr;
    if (!clip) return;
    const float end = clip->end();
    // A negative speed counts as 0: the clip holds still, as the cursor can't move backwards.
    float t = clipTime_ + world().time().deltaTime() * std::max(speed, 0.0f);
    bool interrupted = false;
    if (clip->loop && end > 0) {
        // With an end of 1, clipTime_ at 0.75 and a step of 1.5, t is 2.25: two wraps each fire
        // what is left up to 1, then t is 0.25 and the new pass fires up to there.
        for (int wraps = 0; t >= end && wraps < kMaxWrapsPerFrame; ++wraps) {
            clipTime_ = end;
            fireUpTo(*clip, end, interrupted);
            if (interrupted) return;
            t -= end;
            nextEvent_ = 0;
        }
        // Time still left after the last permitted wrap is dropped.
        if (t >= end) t = 0;
    } else {
        // Once at the end, the cursor is past every event fired, so staying here repeats none of
        // them.
        t = std::min(t, end);
    }
    clipTime_ = t;
    fireUpTo(*clip, t, interrupted);
}

} // namespace host
