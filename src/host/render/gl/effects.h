#pragma once

#include "host/math/color.h"
#include "host/math/vector3.h"
#include "host/render/curves.h"
#include "host/render/render_components.h"
#include "host/scene/ref.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

namespace host {

class WorldApi;

/// One camera-facing particle as the renderer draws it.
struct Billboard {
    Vector3 position;
    float size;
    Color color;
};

/// The frontend's simulation of every ParticleSystem in the scene: a burst when a system starts playing,
/// `rate` a second while it plays, each particle living `lifetime` seconds, moving at about `speed` away
/// from the emitter (biased along its up axis), pulled down by `gravity`, sized and coloured over its life.
/// Particles live in world space; those of a destroyed system live out their lives.
class ParticleEffects {
  public:
    static constexpr std::size_t kMaxPerSystem = 4000;
    /// How far from the origin a particle may fly, in each axis (the farthest a camera sees).
    static constexpr float kReach = 1e7f;

    /// Advances by `dt` scaled seconds and follows the scene's systems (started, cleared, gone).
    void update(const WorldApi& world, float dt);
    /// Appends what is to be drawn now.
    void collect(std::vector<Billboard>& out) const;
    [[nodiscard]] std::size_t particleCount() const;
    [[nodiscard]] std::size_t systemCount() const { return emitters_.size(); }
    void clear() { emitters_.clear(); }

  private:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1;
    };
    struct Emitter {
        Ref<ParticleSystem> system;
        // The look last seen, kept for a system that is gone.
        float size = 0.5f, gravity = 0;
        Curve sizeOverLife;
        Gradient colorOverLife;
        Color startColor;
        bool wasPlaying = false;
        double startedAt = 0;
        float carry = 0;
        bool seen = false;
        std::vector<Particle> particles;
    };
    void emit(Emitter& e, const ParticleSystem& s, int count);

    std::unordered_map<std::uint64_t, Emitter> emitters_;
    std::uint32_t random_ = 0x9e3779b9u;
    float random01();
};

struct TrailVertex {
    Vector3 position;
    Color color;
    float edge; // -1 .. 1 across the ribbon, for a soft edge
};

/// Ribbons along the recent positions of every TrailRenderer's object: a point is added once the object
/// has moved `minVertexDistance` from the last one (the head always follows the object), points older
/// than `time` seconds drop off, width and colour follow widthCurve and colorGradient from the head (0)
/// to the tail (1).
class TrailEffects {
  public:
    /// `now` is the scene's game time (scaled), so a paused game keeps its trails.
    void update(const WorldApi& world, double now);
    /// Triangles (three vertices each) facing the camera at `eye`.
    void collect(Vector3 eye, std::vector<TrailVertex>& out) const;
    [[nodiscard]] std::size_t trailCount() const { return trails_.size(); }
    [[nodiscard]] std::size_t pointCount(std::size_t trail) const;
    void clear() { trails_.clear(); }

  private:
    struct Point {
        Vector3 position;
        double time;
    };
    struct Trail {
        Ref<TrailRenderer> renderer;
        float time = 1;
        Curve width;
        Gradient colors;
        std::deque<Point> points; // newest first; points[0] is the head while the object lives
        bool seen = false;
        bool live = true;
    };
    std::unordered_map<std::uint64_t, Trail> trails_;
    double now_ = 0;
};

} // namespace host
