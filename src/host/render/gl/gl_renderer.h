#pragma once

#include "host/math/matrix4.h"
#include "host/mesh/primitive_meshes.h"
#include "host/render/gl/effects.h"
#include "host/render/gl/light_reach.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace host {

class WorldApi;

/// What the last frame drew.
struct RenderStats {
    int drawCalls = 0;
    std::size_t meshInstances = 0;
    std::size_t particles = 0;
    std::size_t trailVertices = 0;
    int pointLights = 0;
    int pointLightsShaded = 0; // the point lights given to each mesh draw, summed over the draws
    int directionalLights = 0;
    int sceneWidth = 0, sceneHeight = 0; // the 3D scene's pixels before scaling up
    bool shadowMapDrawn = false;         // false: no shadows, or the last frame's map was reused
    std::size_t shadowCastersDrawn = 0;  // instances drawn into the shadow map and its still layer
    double prepareSeconds = 0; // the renderer's own work on the meshes: collecting, lights, sorting (no GL)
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
    void draw(const WorldApi& world, int width, int height);
    [[nodiscard]] const RenderStats& stats() const { return stats_; }
    [[nodiscard]] const ParticleEffects& particles() const { return particles_; }
    /// Shadows from the first directional light (on unless the driver cannot render them).
    void setShadows(bool on) { shadowsWanted_ = on; }
    /// How much of the shared camera shake to show, 0 (none) to 1 (as the scene configures it).
    void setShakeStrength(float strength) { shakeStrength_ = strength; }
    /// The 3D scene is drawn at this fraction of the framebuffer's width and height (kMinRenderScale to 1)
    /// and scaled up to fill it; what is drawn after draw() (the widgets) keeps the full resolution.
    void setRenderScale(float scale);
    [[nodiscard]] float renderScale() const { return renderScale_; }
    /// The most point lights that light the scene (0 to kMaxPointLights); those that matter most to the
    /// view are kept: bright, wide and near the camera.
    void setPointLightLimit(int lights);
    [[nodiscard]] int pointLightLimit() const { return pointLightLimit_; }
    /// The sun's shadow map, in texels a side (256 to 2048).
    void setShadowMapSize(int texels);
    [[nodiscard]] int shadowMapSize() const { return shadowMapSize_; }
    /// Boxes are drawn as the half of them that faces the eye (on unless turned off): the same picture
    /// for half the vertices and triangles.
    void setHalfMeshes(bool on) { halfMeshes_ = on; }
    static constexpr float kMinRenderScale = 0.5f;

    /// The framebuffer's pixels, RGB, top row first.
    [[nodiscard]] static std::vector<unsigned char> readPixels(int width, int height);

  private:
    static constexpr std::array<int, 5> kPointLightVariants = {0, 1, 2, 4, kMaxPointLights};
    struct Mesh {
        unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
        int indexCount = 0;
        bool twoSided = false;
        /// Symmetric about its three mid-planes, with flat faces, and the first half of its indices its
        /// faces toward +x, +y and +z: the view draws that half mirrored toward the eye.
        bool halfMesh = false;
        float radius = 0;    // of the sphere around the mesh's vertices, about its origin
        Vector3 halfExtents; // of the box about its origin that holds the vertices
    };
    /// Which passes draw an instance, in the order its mesh kind's list holds them (see sortInstances).
    enum class Passes : std::uint32_t { ViewOnly, ViewAndShadow, ShadowOnly };
    struct Instance {
        float model[16];
        float color[4];
        Passes passes; // not read by the shaders
        std::uint32_t
            lights; // bit i: the frame's point light i reaches the instance (not read by the shaders)
        std::uint32_t caster; // its index in casterPoses_, or kNotCaster (not read by the shaders)
    };
    static constexpr std::uint32_t kNotCaster = ~0u;
    /// The six planes of a view volume, from its view-projection matrix: a sphere is in it unless it lies
    /// wholly outside one of them.
    struct Frustum {
        std::array<std::array<float, 4>, 6> planes{};
        explicit Frustum(const float* viewProjection);
        [[nodiscard]] bool holds(Vector3 centre, float radius) const;
    };
    /// Where each pass's instances lie in a mesh kind's list: the view draws [0, viewCount), the shadow
    /// map [casterStart, casterStart + casterCount).
    struct Ranges {
        std::size_t viewCount = 0, casterStart = 0, casterCount = 0;
    };
    /// What the lit program is set up with for this frame's mesh draws; each program variant is given it
    /// when a draw first needs that variant.
    struct LitFrame {
        bool shadowed = false;
        const float* viewProjection = nullptr;
        Matrix4 shadowMatrix;
        Color sky;
        Vector3 eye;
        std::array<bool, kPointLightVariants.size()> ready{};
        std::array<std::uint32_t, kPointLightVariants.size()> lights{}; // the point lights it was last given
    };
    /// A lit program and its uniforms' locations, looked up once when it is linked.
    struct LitProgram {
        unsigned id = 0;
        int viewProjection = -1, shadowMatrix = -1, shadowMap = -1;
        int skyAmbient = -1, groundAmbient = -1, fogColor = -1, eye = -1, fogDensity = -1;
        int directionalCount = -1;
        std::array<int, kMaxDirectionalLights> directionalToLight{}, directionalColor{};
        std::array<int, kMaxPointLights> pointPositionInverseRange{}, pointColor{};
        void locate();
    };
    /// The lights of a frame: directional ones in scene order, the point lights that matter most.
    struct PointLight {
        Vector3 position;
        float range;
        Vector3 color;
        float weight;
    };
    struct FrameLights {
        std::array<Vector3, kMaxDirectionalLights> toLight{}, directionalColor{};
        int directional = 0;
        std::vector<PointLight> points;
    };

    // The mesh pass, in its order: every renderer's instance into its mesh kind's list, the lights, the
    // lists sorted, into their instance buffers, then the draws.
    void drawMeshes(const WorldApi& world, const Camera& camera, const float* viewProjection, Vector3 eye);
    /// Only what lies in the view, and the shadow casters in the light's volume (when `light` is given).
    void collectInstances(const WorldApi& world, const Frustum& view, const Frustum* light, Vector3 eye);
    void collectLights(const WorldApi& world, Vector3 eye);
    void sortInstances(Vector3 eye);
    void uploadInstances();
    /// The point lights whose range reaches a box, as a set of bits over lights_.points.
    [[nodiscard]] std::uint32_t lightsReaching(const PlacedBox& box) const;
    /// Starts the frame's lit draws with the shadows and the view.
    void beginLit(bool shadowed, const float* viewProjection, const Matrix4& shadowMatrix, Color sky,
                  Vector3 eye);
    /// Binds the lit program for `lights` (bits over lights_.points) and sets its uniforms: the lights
    /// first, in the frame's order, so that the shader evaluates no light that cannot reach the draw.
    void useLitProgram(std::uint32_t lights);
    void drawOpaque();
    /// Points the bound mesh's per-instance attributes (model, colour) at the bound instance buffer from
    /// `firstInstance` on.
    static void pointInstanceAttributes(std::size_t firstInstance);
    void drawTranslucent(Vector3 eye);
    void drawTrails(const float* viewProjection, Vector3 eye);
    void drawParticles(const float* viewProjection, Vector3 eye, Vector3 right, Vector3 up, Vector3 forward);

    /// What meshes are drawn with, a slot each: the primitives in kind order, then the cylinder with fewer
    /// sides than its own kCylinderSides, most first, for cylinders small on screen.
    static constexpr int kCylinderSides = 24;
    static constexpr std::array<int, 3> kFewerCylinderSides = {16, 12, 8};
    static constexpr std::size_t kMeshSlots = kMeshKinds.size() + kFewerCylinderSides.size();
    /// The slot for a cylinder whose radius is that many pixels on screen.
    [[nodiscard]] static std::size_t cylinderSlot(float radiusPixels);
    float focalPixels_ = 1; // pixels of the window's height per unit at one unit's distance, this frame
    std::array<Mesh, kMeshSlots> meshes_{};
    std::array<std::vector<Instance>, kMeshSlots> instances_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> sortKeys_; // sortInstances' keys and indices
    std::vector<Instance> sorted_;                                  // and the list it gathers
    /// Instances whose colour is see-through (alpha below 1): drawn after the opaque ones, blended, far to
    /// near, casting no shadow (glass).
    std::array<std::vector<Instance>, kMeshSlots> translucent_;
    std::array<Ranges, kMeshSlots> ranges_{};
    static constexpr float kShadowReach = 16; // metres from the shadowed area's centre to its edges
    /// The light's view and projection for the shadow map around a centre.
    [[nodiscard]] Matrix4 shadowView(Vector3 toLight, Vector3 centre) const;
    /// Renders the casters' depth as seen from the light, unless the map already shows them from there.
    void drawShadowMap(const Matrix4& lightViewProjection);
    /// Which casters a shadow pass draws: all of them, those of the still layer, or the movers.
    enum class Casters { All, Layer, Movers };
    /// Draws those casters into the bound framebuffer, in runs of neighbours in each kind's list.
    void drawCasters(Casters which);
    /// After a frame whose casters are those the map holds, in the same order, some of them moved
    /// (`changed_`): the map is mended from the still layer where it can be. False when it must be drawn
    /// whole.
    bool mendShadowMap();
    /// Texels [x0, x1) x [y0, y1) of the shadow map.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
        void add(const TexelRect& r) {
            if (empty()) {
                *this = r;
                return;
            }
            x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0), x1 = std::max(x1, r.x1),
            y1 = std::max(y1, r.y1);
        }
        void clip(int size) {
            x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, size), y1 = std::min(y1, size);
        }
        [[nodiscard]] bool overlaps(const TexelRect& r) const {
            return !empty() && x0 < r.x1 && r.x0 < x1 && y0 < r.y1 && r.y0 < y1;
        }
    };
    /// The texels a caster can cover in the map as last drawn (from shadowViewProjection_).
    struct CasterPose;
    [[nodiscard]] TexelRect footprint(const CasterPose& pose) const;
    /// The still layer's target at the map's size; false if the driver cannot render or copy into it.
    bool prepareShadowLayer();
    /// Copies the still layer's depth over the map within [x0, x1) x [y0, y1) texels.
    void copyLayer(int x0, int y0, int x1, int y1);
    /// The offscreen target of a scaled scene, made or resized to (width, height); false if the driver
    /// cannot render into one (the scene is then drawn at full size).
    bool prepareSceneTarget(int width, int height);

    /// A shadow caster as the map was drawn with it, in the order the renderers were collected: while every
    /// caster, the light and the map's area stay as they were, the map is reused.
    struct CasterPose {
        float model[16];
        std::uint64_t key; // the renderer's handle
        int kind;
        float radius; // of the sphere around it, in metres
    };
    std::vector<CasterPose> casterPoses_, shadowCasters_;
    /// While a few casters move and the rest stay still (a heap with a piece that rocks, a thrown ball),
    /// the still ones are kept in a layer of their own and the movers are drawn over a copy of it: the
    /// same depths as drawing them all, for the work of a few. Movers are known by their renderers' keys,
    /// sorted; one that has stayed still for a while goes back into the layer when the layer is drawn
    /// again.
    struct Mover {
        std::uint64_t key;
        int stillFrames;
    };
    std::vector<Mover> movers_;
    std::vector<std::uint8_t> moving_; // for each of casterPoses_: whether it is a mover
    std::vector<std::size_t> changed_; // indices into casterPoses_ of the casters that moved this frame
    unsigned layerFramebuffer_ = 0, layerDepth_ = 0; // a depth texture made as the map is
    int layerSize_ = 0;
    bool layerFailed_ = false;
    [[nodiscard]] bool isMover(std::uint64_t key) const;
    Matrix4 shadowViewProjection_;
    bool shadowMapValid_ = false;
    int shadowMapSize_ = 1024, shadowTextureSize_ = 0;
    float renderScale_ = 1;
    int pointLightLimit_ = kMaxPointLights;
    bool softwareRasteriser_ =
        false; // Mesa's llvmpipe and the like: the scene is stretched without filtering
    struct SceneTarget {
        unsigned framebuffer = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool failed = false;
    } sceneTarget_;

    std::array<std::array<LitProgram, kPointLightVariants.size()>, 2> litPrograms_{}; // without, with shadows
    FrameLights lights_;
    LitFrame litFrame_;
    unsigned shadowProgram_ = 0, shadowMap_ = 0, shadowFramebuffer_ = 0;
    int shadowLightViewProjection_ = -1;
    bool shadowsOn_ = true, shadowsWanted_ = true;
    float shakeStrength_ = 1;
    bool halfMeshes_ = true;
    unsigned particleProgram_ = 0, trailProgram_ = 0, stretchProgram_ = 0, stretchVao_ = 0;
    int stretchScene_ = -1;
    int particleViewProjection_ = -1, particleRight_ = -1, particleUp_ = -1, trailViewProjection_ = -1;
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
