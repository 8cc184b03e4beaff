#pragma once

#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/mesh/primitive_meshes.h"
#include "host/render/curves.h"
#include "host/scene/component.h"

#include <string>

namespace host {

/// A named surface look.
struct Material {
    std::string name;
    friend bool operator==(const Material&, const Material&) = default;
};

template <> struct FieldType<Material> {
    static bool read(FieldReader& r, Material& m);
    static void dump(const Material& m, nlohmann::json& out);
};

/// Draws a mesh: a primitive ("box", "sphere", "cylinder", "capsule", "plane", "quad") or a file.
class Renderer : public Component {
  public:
    MeshName mesh = "box";
    Material material;
    Color color{0.8f, 0.8f, 0.8f, 1};
    bool castShadows = true;
    static void describe(ClassBuilder& c);
};

class MeshRenderer : public Renderer {
  public:
    static void describe(ClassBuilder& c) { Renderer::describe(c); }
};

enum class LightKind { Directional, Point, Spot };
template <> struct EnumNames<LightKind> {
    static constexpr std::pair<const char*, LightKind> values[] = {
        {"directional", LightKind::Directional}, {"point", LightKind::Point}, {"spot", LightKind::Spot}};
};

class Light : public Component {
  public:
    LightKind kind = LightKind::Point;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    Color color{1, 1, 1, 1};
    static void describe(ClassBuilder& c);
};

/// A burst or stream of camera-facing particles.
class ParticleSystem : public Component {
  public:
    bool playOnActivate = true;
    bool loop = false;
    float duration = 1;
    int burst = 30; // particles emitted at once when it starts playing
    float rate = 0; // particles per second while playing
    float lifetime = 1;
    float speed = 5;
    float size = 0.5f;
    Curve sizeOverLife;     // multiplies size over a particle's life (0..1); empty keeps it constant
    Gradient colorOverLife; // empty: startColor throughout
    Color startColor{1, 0.6f, 0.2f, 1};
    float gravity = 0; // downward acceleration of the particles

    void Play();
    void Stop();
    void Clear();
    [[nodiscard]] bool isPlaying() const { return playing_; }
    /// Game time at which it last started playing.
    [[nodiscard]] double startedAt() const { return startedAt_; }

    void onActivate() override;
    void onDeactivate() override { playing_ = false; }
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    bool playing_ = false;
    double startedAt_ = 0;
};

/// A ribbon along the recent positions of its object.
class TrailRenderer : public Component {
  public:
    float time = 1;
    float minVertexDistance = 0.1f;
    Curve widthCurve;
    Gradient colorGradient;
    Material material;
    int cornerVertices = 0;
    int endCapVertices = 0;
    bool emitting = true;

    void Clear() { clearRequested_ = true; }
    /// The renderer takes the request when it draws.
    [[nodiscard]] bool takeClearRequest() {
        bool r = clearRequested_;
        clearRequested_ = false;
        return r;
    }
    static void describe(ClassBuilder& c);

  private:
    bool clearRequested_ = false;
};

struct Ray {
    Vector3 origin;
    Vector3 direction; // unit length
};

/// The view: its object's pose, a vertical field of view and clip planes; the first active camera is the
/// scene's main camera.
class Camera : public Component {
  public:
    float fieldOfView = 60;
    float near = 0.3f;
    float far = 1000;
    Color backgroundColor{0.53f, 0.74f, 0.92f, 1};

    /// The lens as it is drawn and cast through: scene data may hold anything, so the field of view is
    /// held to 1..179 degrees, near to 0.001..1e6 and far to at least near * 1.001 (and 1e7 at most).
    struct Lens {
        float fieldOfView, near, far;
    };
    [[nodiscard]] Lens lens() const;

    /// The ray from the camera through a screen pixel (top-left origin, y down); the centre pixel casts
    /// along the camera's forward axis.
    [[nodiscard]] Ray screenPointToRay(Vector2 pixel) const;
    [[nodiscard]] static Camera* main(const WorldApi& world);
    static void describe(ClassBuilder& c);

    /// The view as drawn and as taps see it: the configured field of view and the camera's pose, unless
    /// a play-area framing has widened the one, tilted the view down (or up) from the camera's own pitch,
    /// or moved the eye back along the view axis.
    [[nodiscard]] float viewFieldOfView() const {
        return framedFieldOfView > 0 ? framedFieldOfView : fieldOfView;
    }
    [[nodiscard]] Vector3 viewPosition() const;
    [[nodiscard]] Quaternion viewRotation() const;
    /// `pitchDegrees`: positive tilts the view downward, about the camera's own right axis.
    void setFraming(float fieldOfViewDegrees, float pullBack, float pitchDegrees = 0);
    void clearFraming() { setFraming(0, 0); }

  private:
    float framedFieldOfView = 0; // 0: the configured one
    float framingPullBack = 0;
    float framingPitch = 0;
};

/// The shared camera-shake effect: a shake runs while shakeTime is above 0, with an offset that decays
/// toward the end.
class CameraShake : public Component {
  public:
    float duration = 0.5f;
    float amplitude = 0.3f;
    float shakeTime = 0;

    /// Starts a full shake.
    void Shake() {
        Reset();
        shakeTime = duration;
    }
    void Reset() { shakeTime = 0; }
    /// The camera's offset now.
    [[nodiscard]] Vector3 offset() const;
    [[nodiscard]] static CameraShake* shared(const WorldApi& world);

    void onFrame() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
