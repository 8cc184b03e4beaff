#pragma once

#include "host/math/matrix4.h"
#include "host/mesh/primitive_meshes.h"
#include "host/render/gl/effects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace host {

class World;

/// What the last frame drew.
struct RenderStats {
    int drawCalls = 0;
    std::size_t meshInstances = 0;
    std::size_t particles = 0;
    std::size_t trailVertices = 0;
    int pointLights = 0;
    int directionalLights = 0;
};

/// Draws a World through its main camera with OpenGL 3.3 core: every enabled Renderer of an active object
/// as an instance of its primitive mesh (one draw a mesh kind), lambert shading under a hemisphere ambient
/// from the sky colour, directional and point lights, then trails and particles as blended, camera-facing
/// geometry. Needs a current GL context for its whole life.
class GlRenderer {
  public:
    static constexpr int kMaxDirectionalLights = 4;
    static constexpr int kMaxPointLights = 8;

    GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;
    ~GlRenderer();

    /// Advances the particles and trails by the frame the world has just run, then draws the scene into
    /// the current framebuffer (width x height pixels).
    void draw(const World& world, int width, int height);
    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    [[nodiscard]] const ParticleEffects& particles() const { return particles_; }
    /// Shadows from the first directional light (on unless the driver cannot render them).
    void setShadows(bool on) { shadowsWanted_ = on; }
    /// How much of the shared camera shake to show, 0 (none) to 1 (as the scene configures it).
    void setShakeStrength(float strength) { shakeStrength_ = strength; }

    /// The framebuffer's pixels, RGB, top row first.
    [[nodiscard]] static std::vector<unsigned char> readPixels(int width, int height);

  private:
    struct Mesh {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        bool twoSided = false;
    };
    struct Instance {
        float model[16];
        float color[4];
        float castsShadow; // not read by the shaders: casters are sorted first, and only they are drawn
    };
    void drawTranslucent(Vector3 eye);
    void drawMeshes(const World& world, const Camera& camera, const float* viewProjection, Vector3 eye);
    void drawTrails(const float* viewProjection, Vector3 eye);
    void drawParticles(const float* viewProjection, Vector3 eye, Vector3 right, Vector3 up, Vector3 forward);

    std::array<Mesh, kMeshKinds.size()> meshes_{};
    std::array<std::vector<Instance>, kMeshKinds.size()> instances_;
    /// Instances whose colour is see-through (alpha below 1): drawn after the opaque ones, blended, far to
    /// near, casting no shadow (glass).
    std::array<std::vector<Instance>, kMeshKinds.size()> translucent_;
    std::array<std::size_t, kMeshKinds.size()> casters_{};
    static constexpr std::array<int, 5> kPointLightVariants = {0, 1, 2, 4, kMaxPointLights};
    static constexpr int kShadowMapSize = 1024;
    static constexpr float kShadowReach = 16; // metres from the shadowed area's centre to its edges
    /// Renders the casters' depth as seen from the light; returns world to shadow-map coordinates.
    Matrix4 drawShadowMap(Vector3 toLight, Vector3 centre);

    std::array<std::array<unsigned, kPointLightVariants.size()>, 2> litPrograms_{}; // without, with shadows
    unsigned shadowProgram_ = 0, shadowMap_ = 0, shadowFramebuffer_ = 0;
    bool shadowsOn_ = true, shadowsWanted_ = true;
    float shakeStrength_ = 1;
    unsigned particleProgram_ = 0, trailProgram_ = 0;
    unsigned particleVao_ = 0, particleCorners_ = 0, particleInstances_ = 0;
    unsigned trailVao_ = 0, trailBuffer_ = 0;

    ParticleEffects particles_;
    TrailEffects trails_;
    std::vector<Billboard> billboards_;
    std::vector<TrailVertex> trailVertices_;
    std::set<std::string, std::less<>> unknownMeshes_;
    RenderStats stats_;
};

} // namespace host
