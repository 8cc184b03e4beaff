#pragma once

#include "host/meta/binding.h"
#include "host/meta/field_types.h"
#include "host/scene/component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// A call made when a clip's time reaches `time`: {"time": 1, "call": "Type.Operation", "arg": ...}.
/// Without a "target" it calls the animator's own object.
struct AnimationEvent {
    float time = 0;
    Binding call;
};

/// One state of an animator: a span of time that may loop, with the events it fires.
struct AnimationClip {
    std::string name;
    float length = 0; // seconds; 0: up to its last event
    bool loop = false;
    std::vector<AnimationEvent> events; // in time order once read

    /// The clip's end: its length, or its last event when no length is given.
    [[nodiscard]] float end() const;
};

template <> struct FieldType<AnimationEvent> {
    static bool read(FieldReader& r, AnimationEvent& e) { return r.readAnimationEvent(e.call, e.time); }
    static void dump(const AnimationEvent& e, nlohmann::json& out);
    static void remap(AnimationEvent& e, const RefRemap& m) { FieldType<Binding>::remap(e.call, m); }
    static bool locate(const AnimationEvent& e, const void* address, std::string& where) {
        return FieldType<Binding>::locate(e.call, address, where);
    }
};

template <> struct FieldType<AnimationClip> {
    static bool read(FieldReader& r, AnimationClip& clip);
    static void dump(const AnimationClip& clip, nlohmann::json& out);
    static void remap(AnimationClip& clip, const RefRemap& m) {
        FieldType<std::vector<AnimationEvent>>::remap(clip.events, m);
    }
    static bool locate(const AnimationClip& clip, const void* address, std::string& where) {
        if (!FieldType<std::vector<AnimationEvent>>::locate(clip.events, address, where)) return false;
        where = ".events" + where;
        return true;
    }
};

/// Plays one clip at a time while enabled, in scaled game time multiplied by `speed`, and fires each of
/// its events when the clip's time reaches the event's. It starts its state's clip from the beginning
/// whenever it becomes active and enabled (unless `playOnActivate` is off: then it waits for Play); a clip
/// that does not loop stays at its end.
class Animator : public Component {
  public:
    bool playOnActivate = true;
    float speed = 1;
    std::string state; // the clip playing; empty: the first clip
    std::vector<AnimationClip> clips;

    /// Starts the clip of that name from its beginning; an unknown name is logged and changes nothing.
    void Play(std::string_view clipName);
    /// Seconds into the current clip.
    [[nodiscard]] float clipTime() const { return clipTime_; }

    void onActivate() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    [[nodiscard]] const AnimationClip* current() const;
    /// Fires the events of `clip` from the cursor up to `until` (inclusive); `interrupted` when an event
    /// switched the animator off, started a clip or removed its object.
    void fireUpTo(const AnimationClip& clip, float until, bool& interrupted);

    bool playing_ = false;
    float clipTime_ = 0;
    std::size_t nextEvent_ = 0; // the first event of the current pass not yet fired
    std::uint32_t pass_ = 0;    // counts restarts, so that a firing loop sees one made by an event
};

} // namespace host
