#include "host/render/gl/gl_renderer.h"

#include "host/math/matrix4.h"
#include "host/platform/log.h"
#include "host/render/gl/gl.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string_view>

namespace host {

namespace {

// Ambient, directional light and fog are worked out per vertex: on flat faces directional lambert is the
// same at every point of a face, and fog changes slowly. Point lights fall off within a face (the lamp's
// pool of light on the floor), so they are lit per fragment. Software renderers spend most of a frame in
// the fragment shader, which is therefore kept short, and they set up each triangle's inputs to it one by
// one, so the vertex shader hands on sums rather than their terms: the colour that ambient and the
// unshadowed lights give it with the fog already mixed in, and the parts the fragment shader still scales
// (the sun by its shadow, the colour by point lights) already faded by the fog.
constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in float aFacing; // 1: the mesh is the half of it toward +x, +y and +z (see below)
uniform mat4 uViewProjection;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uFogDensity;
uniform int uDirectionalCount;
uniform vec3 uDirectionalToLight[4];
uniform vec3 uDirectionalColor[4];
uniform vec3 uFogColor;
#if SHADOWS
uniform mat4 uShadowMatrix; // world to the shadow map's texture coordinates and depth
out vec3 vShadow;
out vec3 vSun;              // what the first directional light, which casts the shadows, adds unshadowed
#endif
#if POINT_LIGHTS > 0
out vec3 vWorld;
out vec3 vNormal;
out vec3 vAlbedo;           // the colour, faded by the fog: what point lights shine on
#endif
out vec4 vColor;            // the colour as ambient and the other lights show it, in the fog; its alpha
vec3 directionalLight(vec3 n, vec3 toLight, vec3 color) {
    return color * max(dot(n, toLight), 0.0);
}
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // For rotation times scale, the inverse transpose is the same matrix divided by the squared scales.
    mat3 m = mat3(model);
    vec3 inverseSquares = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    // A half mesh (of a shape symmetric about its three mid-planes, with flat faces) is mirrored along each
    // axis toward the eye, so that it is the half the eye can see; a face of it that the eye is not in
    // front of (level with it along its axis) is folded into one point, which covers no pixel. (Not out of
    // the view: a software renderer then sends the whole draw through its slower clipping path.) Its
    // faces then wind either way, and each one drawn faces the eye.
    vec3 toEye = uEye - model[3].xyz;
    vec3 eyeLocal = vec3(dot(m[0], toEye), dot(m[1], toEye), dot(m[2], toEye)) * inverseSquares;
    vec3 side = mix(vec3(1.0), step(vec3(0.0), eyeLocal) * 2.0 - 1.0, aFacing);
    vec3 position = aPosition * side, normal = aNormal * side;
    bool hidden = aFacing > 0.5 && dot(eyeLocal - position, normal) <= 0.0;
    vec4 world = model * vec4(position, 1.0);
    vec3 n = normalize(m * (normal * inverseSquares));
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    float fogDistance = length(world.xyz - uEye) * uFogDensity;
    float fog = 1.0 - exp(-fogDistance * fogDistance);
    vec3 albedo = aColor.rgb * (1.0 - fog);
    // The lights by constant indices, as the point lights below.
#if SHADOWS
    vSun = albedo * directionalLight(n, uDirectionalToLight[0], uDirectionalColor[0]);
    // Looked up a little off the surface, so that a face does not shadow itself.
    vShadow = (uShadowMatrix * vec4(world.xyz + n * 0.04, 1.0)).xyz;
#else
    if (uDirectionalCount > 0) light += directionalLight(n, uDirectionalToLight[0], uDirectionalColor[0]);
#endif
    if (uDirectionalCount > 1) light += directionalLight(n, uDirectionalToLight[1], uDirectionalColor[1]);
    if (uDirectionalCount > 2) light += directionalLight(n, uDirectionalToLight[2], uDirectionalColor[2]);
    if (uDirectionalCount > 3) light += directionalLight(n, uDirectionalToLight[3], uDirectionalColor[3]);
#if POINT_LIGHTS > 0
    vNormal = n;
    vWorld = world.xyz;
    vAlbedo = albedo;
#endif
    vColor = vec4(albedo * light + uFogColor * fog, aColor.a);
    gl_Position = hidden ? vec4(0.0, 0.0, 0.0, 1.0) : uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(in vec4 vColor;
#if SHADOWS
in vec3 vShadow;
in vec3 vSun;
uniform sampler2DShadow uShadowMap;
#endif
#if POINT_LIGHTS > 0
in vec3 vWorld;
in vec3 vNormal;
in vec3 vAlbedo;
uniform vec4 uPointPositionInverseRange[POINT_LIGHTS]; // xyz, 1 / range
uniform vec3 uPointColor[POINT_LIGHTS];
vec3 pointLight(vec4 positionInverseRange, vec3 color) {
    vec3 d = positionInverseRange.xyz - vWorld;
    float d2 = dot(d, d);
    float inverse = inversesqrt(max(d2, 1e-8));
    float falloff = max(1.0 - d2 * inverse * positionInverseRange.w, 0.0);
    return color * (falloff * falloff * max(dot(vNormal, d) * inverse, 0.0));
}
#endif
out vec4 fragColor;
void main() {
    vec3 color = vColor.rgb;
#if SHADOWS
#ifdef GL_ES
    // Without a border colour: beyond the map is lit.
    bool inMap = all(greaterThanEqual(vShadow.xy, vec2(0.0))) && all(lessThanEqual(vShadow.xy, vec2(1.0)));
    color += vSun * (inMap ? texture(uShadowMap, vShadow) : 1.0);
#else
    color += vSun * texture(uShadowMap, vShadow); // linear filtering compares four texels
#endif
#endif
    // Each light by a constant index rather than in a loop: a renderer that runs the loop as written (the
    // browser's software one does) reads a uniform array indexed by the loop's counter as a separate load
    // for every pixel, which took it twice as long.
#if POINT_LIGHTS > 0
    vec3 light = pointLight(uPointPositionInverseRange[0], uPointColor[0]);
#endif
#if POINT_LIGHTS > 1
    light += pointLight(uPointPositionInverseRange[1], uPointColor[1]);
#endif
#if POINT_LIGHTS > 2
    light += pointLight(uPointPositionInverseRange[2], uPointColor[2]);
    light += pointLight(uPointPositionInverseRange[3], uPointColor[3]);
#endif
#if POINT_LIGHTS > 4
    light += pointLight(uPointPositionInverseRange[4], uPointColor[4]);
    light += pointLight(uPointPositionInverseRange[5], uPointColor[5]);
    light += pointLight(uPointPositionInverseRange[6], uPointColor[6]);
    light += pointLight(uPointPositionInverseRange[7], uPointColor[7]);
#endif
#if POINT_LIGHTS > 0
    color += vAlbedo * light;
#endif
    fragColor = vec4(color, vColor.a);
}
)";

constexpr const char* kShadowVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

constexpr const char* kShadowFragment = R"(void main() {}
)";

// Colours leave the blended passes premultiplied; bright ones add light (fire, sparks), dark ones cover
// what is behind them (smoke).
constexpr const char* kParticleVertex = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPositionSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vec3 p = aPositionSize.xyz + (aCorner.x * uRight + aCorner.y * uUp) * (aPositionSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

constexpr const char* kParticleFragment = R"(in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    float a = vColor.a * (1.0 - smoothstep(0.35, 1.0, r));
    if (a <= 0.002) discard;
    float glow = clamp(dot(vColor.rgb, vec3(0.3, 0.5, 0.2)) * 1.2 - 0.35, 0.0, 0.8);
    fragColor = vec4(vColor.rgb * a, a * (1.0 - glow));
}
)";

constexpr const char* kTrailVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aEdge;
uniform mat4 uViewProjection;
out vec4 vColor;
out float vEdge;
void main() {
    vColor = aColor;
    vEdge = aEdge;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kTrailFragment = R"(in vec4 vColor;
in float vEdge;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.5, 1.0, abs(vEdge)));
    float glow = clamp(dot(vColor.rgb, vec3(0.3, 0.5, 0.2)) * 1.2 - 0.35, 0.0, 0.8);
    fragColor = vec4(vColor.rgb * a, a * (1.0 - glow));
}
)";

// The scaled scene stretched over the framebuffer: one triangle that covers it, its corners from the vertex
// index. A draw, not glBlitFramebuffer: the browser's software rasteriser blits a frame of 780x1688 in about
// as long as it takes to draw the scene.
constexpr const char* kStretchVertex = R"(out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 2), float((gl_VertexID & 2)));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kStretchFragment = R"(in vec2 vUv;
uniform sampler2D uScene;
out vec4 fragColor;
void main() {
    fragColor = texture(uScene, vUv);
}
)";

/// Compiles a shader written for both GL flavours: the context's preamble, then `defines`, then the body.
unsigned compile(GLenum kind, const char* body, const std::string& defines) {
    const GLuint shader = glCreateShader(kind);
    const char* parts[] = {kGlslPreamble, defines.c_str(), body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + info);
    }
    return shader;
}

unsigned link(const char* vertex, const char* fragment, const std::string& defines = {}) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines),
                 fs = compile(GL_FRAGMENT_SHADER, fragment, defines);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("shader program does not link: ") + info);
    }
    return program;
}

// Gives -1 for a uniform the program does not use, and the glUniform calls ignore that location. A
// caller may therefore set a uniform that one of the variants lacks.
GLint at(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

/// Replaces a stream buffer's contents, letting the driver hand out fresh storage instead of waiting.
void upload(GLenum target, unsigned buffer, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    // Sized to fit on each call, so no capacity has to be tracked; an empty upload leaves an empty
    // buffer.
    glBufferData(target, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// The lit program's per-draw input: whether the mesh is drawn as its half toward the eye.
constexpr GLuint kFacingAttribute = 7;

// At most this many casters are drawn over the still layer; past that the map is drawn whole.
constexpr std::size_t kMaxMovers = 64;
// A mover that has kept still this many frames goes back into the layer when the layer is next drawn.
constexpr int kSettledFrames = 30;

void allocateDepthTexture(int size) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
}
void attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset, GLuint divisor = 0) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
}

void setVector(GLint location, Vector3 v) {
    glUniform3f(location, v.x, v.y, v.z);
}

Vector3 rgb(Color c, float scale = 1) {
    return {c.r * scale, c.g * scale, c.b * scale};
}

} // namespace

GlRenderer::GlRenderer() {
    // A renderer that rasterises on the CPU spends about 2 ms of a 1280x720 frame on two cores filtering the
    // stretched scene; it takes the nearest texel instead, which a GPU need not.
    // A browser gives its own name for GL_RENDERER; the rasteriser under its WebGL is named by the debug
    // extension's "unmasked" renderer, where the browser offers it.
#if defined(__EMSCRIPTEN__)
    const GLenum names[] = {GL_RENDERER, 0x9246 /* UNMASKED_RENDERER_WEBGL */};
#else
    const GLenum names[] = {GL_RENDERER};
#endif
    for (const GLenum query : names)
        if (const auto* name = reinterpret_cast<const char*>(glGetString(query))) {
            const std::string_view renderer(name);
            softwareRasteriser_ = softwareRasteriser_ ||
                                  renderer.find("llvmpipe") != std::string_view::npos ||
                                  renderer.find("softpipe") != std::string_view::npos ||
                                  renderer.find("SwiftShader") != std::string_view::npos;
        }
#if defined(__EMSCRIPTEN__)
    // A browser without the extension records an error for the query, which is not the scene's.
    for (int i = 0; i < 4 && glGetError() != GL_NO_ERROR; ++i) {
    }
#endif
    // One program for each number of point lights, each light written out: a software renderer runs a loop
    // bounded by a uniform several times slower, and one that does not unroll loops reads arrays indexed by
    // a counter pixel by pixel.
    for (int shadows = 0; shadows < 2; ++shadows)
        for (std::size_t i = 0; i < kPointLightVariants.size(); ++i) {
            const std::string defines = "#define SHADOWS " + std::to_string(shadows) +
                                        "\n#define POINT_LIGHTS " + std::to_string(kPointLightVariants[i]) +
                                        "\n";
            LitProgram& lit = litPrograms_[std::size_t(shadows)][i];
            lit.id = link(kLitVertex, kLitFragment, defines);
            lit.locate();
        }
    shadowProgram_ = link(kShadowVertex, kShadowFragment);
    shadowLightViewProjection_ = at(shadowProgram_, "uLightViewProjection");
    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    allocateDepthTexture(shadowMapSize_);
    shadowTextureSize_ = shadowMapSize_;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#if defined(SANDBOX_GL_ES)
    // OpenGL ES 3.0 has no border colour: the fragment shader lights what lies beyond the map itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float lit[] = {1, 1, 1, 1}; // beyond the map: no shadow
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) shadowsOn_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    particleProgram_ = link(kParticleVertex, kParticleFragment);
    particleViewProjection_ = at(particleProgram_, "uViewProjection");
    particleRight_ = at(particleProgram_, "uRight");
    particleUp_ = at(particleProgram_, "uUp");
    trailProgram_ = link(kTrailVertex, kTrailFragment);
    trailViewProjection_ = at(trailProgram_, "uViewProjection");
    stretchProgram_ = link(kStretchVertex, kStretchFragment);
    stretchScene_ = at(stretchProgram_, "uScene");
    glGenVertexArrays(1, &stretchVao_); // no attributes: the corners come from the vertex index

    for (std::size_t slot = 0; slot < kMeshSlots; ++slot) {
        // Cylinders are drawn with shared side vertices (the same picture as the primitive's), and with
        // fewer sides where they are small on screen.
        const MeshData data = withoutEmptyTriangles(
            slot >= kMeshKinds.size() ? drawnCylinder(kFewerCylinderSides[slot - kMeshKinds.size()])
            : kMeshKinds[slot] == MeshKind::Cylinder ? drawnCylinder(kCylinderSides)
            : kMeshKinds[slot] == MeshKind::Box      ? drawnBox()
                                                     : primitiveMesh(kMeshKinds[slot]));
        Mesh& m = meshes_[slot];
        m.indexCount = int(data.indices.size());
        m.halfMesh = slot < kMeshKinds.size() && kMeshKinds[slot] == MeshKind::Box;
        m.twoSided = data.twoSided;
        for (const MeshVertex& v : data.vertices) {
            m.radius = std::max(m.radius, v.position.magnitude());
            m.halfExtents = {std::max(m.halfExtents.x, std::abs(v.position.x)),
                             std::max(m.halfExtents.y, std::abs(v.position.y)),
                             std::max(m.halfExtents.z, std::abs(v.position.z))};
        }
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertexBuffer);
        glGenBuffers(1, &m.indexBuffer);
        glGenBuffers(1, &m.instanceBuffer);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        attribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
        attribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
        pointInstanceAttributes(0);
    }

    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleCorners_);
    glGenBuffers(1, &particleInstances_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    attribute(0, 2, 2 * sizeof(float), 0);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    attribute(1, 4, sizeof(Billboard), offsetof(Billboard, position), 1);
    attribute(2, 4, sizeof(Billboard), offsetof(Billboard, color), 1);

    glGenVertexArrays(1, &trailVao_);
    glGenBuffers(1, &trailBuffer_);
    glBindVertexArray(trailVao_);
    glBindBuffer(GL_ARRAY_BUFFER, trailBuffer_);
    attribute(0, 3, sizeof(TrailVertex), offsetof(TrailVertex, position));
    attribute(1, 4, sizeof(TrailVertex), offsetof(TrailVertex, color));
    attribute(2, 1, sizeof(TrailVertex), offsetof(TrailVertex, edge));
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        const GLuint buffers[] = {m.vertexBuffer, m.indexBuffer, m.instanceBuffer};
        glDeleteBuffers(3, buffers);
    }
    const GLuint arrays[] = {particleVao_, trailVao_, stretchVao_};
    glDeleteVertexArrays(3, arrays);
    const GLuint buffers[] = {particleCorners_, particleInstances_, trailBuffer_};
    glDeleteBuffers(3, buffers);
    for (const auto& programs : litPrograms_)
        for (const LitProgram& program : programs)
            glDeleteProgram(program.id);
    glDeleteProgram(shadowProgram_);
    glDeleteFramebuffers(1, &shadowFramebuffer_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteFramebuffers(1, &layerFramebuffer_);
    glDeleteTextures(1, &layerDepth_);
    glDeleteFramebuffers(1, &sceneTarget_.framebuffer);
    glDeleteTextures(1, &sceneTarget_.color);
    glDeleteRenderbuffers(1, &sceneTarget_.depth);
    glDeleteProgram(stretchProgram_);
    glDeleteProgram(particleProgram_);
    glDeleteProgram(trailProgram_);
}

void GlRenderer::pointInstanceAttributes(std::size_t firstInstance) {
    for (GLuint col = 0; col < 4; ++col)
        attribute(2 + col, 4, sizeof(Instance),
                  firstInstance * sizeof(Instance) + offsetof(Instance, model) + col * 4 * sizeof(float), 1);
    attribute(6, 4, sizeof(Instance), firstInstance * sizeof(Instance) + offsetof(Instance, color), 1);
}

// Used from the next draw on. The upper bound of 1 means the scene is never drawn larger than the
// framebuffer.
void GlRenderer::setRenderScale(float scale) {
    renderScale_ = std::clamp(scale, kMinRenderScale, 1.0f);
}

// The mesh pass relies on this range when it cuts its list of lights and picks a program for it.
void GlRenderer::setPointLightLimit(int lights) {
    pointLightLimit_ = std::clamp(lights, 0, kMaxPointLights);
}

// Only notes the wish; drawShadowMap reallocates the texture once it finds that the size differs
// from the one in use.
void GlRenderer::setShadowMapSize(int texels) {
    shadowMapSize_ = std::clamp(texels, 256, 2048);
}

bool GlRenderer::prepareSceneTarget(int width, int height) {
    SceneTarget& t = sceneTarget_;
    if (t.failed) return false;
    if (t.framebuffer && t.width == width && t.height == height) return true;
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    // The colour is a texture, which the stretch samples.
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint filter = softwareRasteriser_ ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    t.failed = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    t.width = width;
    t.height = height;
    return !t.failed;
}

void GlRenderer::draw(const WorldApi& world, int width, int height) {
    stats_ = {};
    particles_.update(world, world.time().deltaTime());
    trails_.update(world, world.time().time());

    const Camera* camera = Camera::main(world);
    const Color sky = camera ? camera->backgroundColor : Camera{}.backgroundColor;
    // A scaled scene goes to an offscreen target first, and is stretched over the framebuffer at the end.
    int sceneWidth = width, sceneHeight = height;
    if (renderScale_ < 1 && camera && width > 0 && height > 0) {
        sceneWidth = std::max(1, int(std::lround(float(width) * renderScale_)));
        sceneHeight = std::max(1, int(std::lround(float(height) * renderScale_)));
    }
    const bool scaled =
        (sceneWidth != width || sceneHeight != height) && prepareSceneTarget(sceneWidth, sceneHeight);
    if (!scaled) sceneWidth = width, sceneHeight = height;
    stats_.sceneWidth = sceneWidth;
    stats_.sceneHeight = sceneHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? sceneTarget_.framebuffer : 0);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || width <= 0 || height <= 0) return;

    const Quaternion rotation = camera->viewRotation();
    Vector3 eye = camera->viewPosition();
    if (const CameraShake* shake = CameraShake::shared(world))
        eye += rotation * (shake->offset() * shakeStrength_);
    const Camera::Lens lens = camera->lens();
    // Pixels of the window's height per unit at a distance of one unit.
    focalPixels_ = float(height) * 0.5f / std::tan(lens.fieldOfView * std::numbers::pi_v<float> / 360);
    const Matrix4 viewProjection =
        Matrix4::perspective(lens.fieldOfView, float(width) / float(height), lens.near, lens.far) *
        Matrix4::view(eye, rotation);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW); // the world is left-handed: outward faces wind clockwise on screen
    drawMeshes(world, *camera, viewProjection.m, eye);
    drawTrails(viewProjection.m, eye);
    drawParticles(viewProjection.m, eye, rotation * Vector3::right(), rotation * Vector3::up(),
                  rotation * Vector3::forward());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
    if (scaled) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glUseProgram(stretchProgram_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneTarget_.color);
        glUniform1i(stretchScene_, 0);
        glBindVertexArray(stretchVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
        ++stats_.drawCalls;
    }
}

void GlRenderer::LitProgram::locate() {
    viewProjection = at(id, "uViewProjection");
    shadowMatrix = at(id, "uShadowMatrix");
    shadowMap = at(id, "uShadowMap");
    skyAmbient = at(id, "uSkyAmbient");
    groundAmbient = at(id, "uGroundAmbient");
    fogColor = at(id, "uFogColor");
    eye = at(id, "uEye");
    fogDensity = at(id, "uFogDensity");
    directionalCount = at(id, "uDirectionalCount");
    for (int i = 0; i < kMaxDirectionalLights; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        directionalToLight[std::size_t(i)] = at(id, ("uDirectionalToLight" + index).c_str());
        directionalColor[std::size_t(i)] = at(id, ("uDirectionalColor" + index).c_str());
    }
    // -1 past the program's own number of point lights, which GL ignores.
    for (int i = 0; i < kMaxPointLights; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        pointPositionInverseRange[std::size_t(i)] = at(id, ("uPointPositionInverseRange" + index).c_str());
        pointColor[std::size_t(i)] = at(id, ("uPointColor" + index).c_str());
    }
}

GlRenderer::Frustum::Frustum(const float* m) {
    // Each plane is the last row of the matrix plus or minus one of the others (the matrix is stored by
    // columns); a point is inside where every plane's value is positive.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const float sign = side ? -1.0f : 1.0f;
            auto& p = planes[std::size_t(axis * 2 + side)];
            for (int col = 0; col < 4; ++col)
                p[std::size_t(col)] = m[col * 4 + 3] + sign * m[col * 4 + axis];
            const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (length > 0)
                for (float& v : p)
                    v /= length;
        }
}

bool GlRenderer::Frustum::holds(Vector3 c, float radius) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

void GlRenderer::drawMeshes(const WorldApi& world, const Camera& camera, const float* viewProjection,
                            Vector3 eye) {
    const auto started = std::chrono::steady_clock::now();
    collectLights(world, eye);
    const bool shadowed = shadowsOn_ && shadowsWanted_ && lights_.directional > 0;
    // Around the view without its shake, so that a shaking camera does not redraw the map every frame.
    const Matrix4 lightViewProjection =
        shadowed ? shadowView(lights_.toLight[0],
                              camera.viewPosition() + camera.transform().forward() * (kShadowReach * 0.8f))
                 : Matrix4{};
    const Frustum lightVolume(lightViewProjection.m);
    collectInstances(world, Frustum(viewProjection), shadowed ? &lightVolume : nullptr, eye);
    sortInstances(eye);
    stats_.prepareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    uploadInstances();
    Matrix4 shadowMatrix;
    if (shadowed) {
        drawShadowMap(lightViewProjection);
        Matrix4 toTexture; // clip space -1..1 to texture coordinates and depth 0..1
        toTexture.m[0] = toTexture.m[5] = toTexture.m[10] = 0.5f;
        toTexture.m[12] = toTexture.m[13] = toTexture.m[14] = 0.5f;
        shadowMatrix = toTexture * lightViewProjection;
    } else {
        shadowMapValid_ = false;
    }
    beginLit(shadowed, viewProjection, shadowMatrix, camera.backgroundColor, eye);
    drawOpaque();
    drawTranslucent(eye);
}

void GlRenderer::collectInstances(const WorldApi& world, const Frustum& view, const Frustum* light,
                                  Vector3 eye) {
    for (auto& list : instances_)
        list.clear();
    for (auto& list : translucent_)
        list.clear();
    casterPoses_.clear();
    for (const Component* c : world.active<Renderer>().all()) {
        const auto* r = static_cast<const Renderer*>(c);
        std::optional<MeshKind> kind = r->mesh.kind();
        if (!kind) {
            // Mesh files are not drawn yet; their objects show as boxes.
            if (unknownMeshes_.insert(r->mesh.name()).second)
                world.log().write("render: mesh '" + r->mesh.name() + "' is drawn as a box");
            kind = MeshKind::Box;
        }
        const Transform& tr = r->transform();
        const auto [position, rotation, scale] = tr.pose();
        const float radius = meshes_[std::size_t(*kind)].radius *
                             std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        const Color color = r->color;
        const bool translucent = color.a < 1;
        const bool seen = view.holds(position, radius);
        // What the view does not show may still cast a shadow into it.
        const bool casts = !translucent && r->castShadows && light && light->holds(position, radius);
        if (!seen && !casts) continue;
        std::size_t slot = std::size_t(*kind);
        if (*kind == MeshKind::Cylinder)
            slot = cylinderSlot(0.5f * std::max(std::abs(scale.x), std::abs(scale.z)) * focalPixels_ /
                                std::max(distance(position, eye), 1e-3f));
        Instance instance;
        const Matrix4 model = Matrix4::trs(position, rotation, scale);
        std::memcpy(instance.model, model.m, sizeof instance.model);
        instance.color[0] = color.r;
        instance.color[1] = color.g;
        instance.color[2] = color.b;
        instance.color[3] = color.a;
        instance.passes = !casts ? Passes::ViewOnly : seen ? Passes::ViewAndShadow : Passes::ShadowOnly;
        instance.lights = seen ? lightsReaching({position, rotation, scale, meshes_[slot].halfExtents}) : 0;
        instance.caster = kNotCaster;
        if (translucent) {
            translucent_[slot].push_back(instance);
            continue;
        }
        if (casts) {
            instance.caster = std::uint32_t(casterPoses_.size());
            CasterPose& pose = casterPoses_.emplace_back();
            std::memcpy(pose.model, model.m, sizeof pose.model);
            pose.key = (std::uint64_t(r->handleId().index) << 32) | r->handleId().generation;
            pose.kind = int(slot);
            pose.radius = radius;
        }
        instances_[slot].push_back(instance);
    }
}

std::size_t GlRenderer::cylinderSlot(float radiusPixels) {
    // The fewest sides whose outline strays from the circle by at most a quarter of a pixel: a polygon of
    // n sides lies within r (1 - cos(pi / n)) of its circle.
    for (std::size_t i = kFewerCylinderSides.size(); i-- > 0;) {
        const float sides = float(kFewerCylinderSides[i]);
        if (radiusPixels * (1 - std::cos(std::numbers::pi_v<float> / sides)) <= 0.25f)
            return kMeshKinds.size() + i;
    }
    return std::size_t(MeshKind::Cylinder);
}

void GlRenderer::collectLights(const WorldApi& world, Vector3 eye) {
    FrameLights& l = lights_;
    l.directional = 0;
    l.points.clear();
    // In scene order: the first directional light casts the shadows.
    for (const Component* c : world.active<Light>().inSceneOrder()) {
        const auto* light = static_cast<const Light*>(c);
        const Transform& tr = light->transform();
        if (light->kind == LightKind::Directional) {
            if (l.directional < kMaxDirectionalLights) {
                l.toLight[std::size_t(l.directional)] = -(tr.rotation() * Vector3::forward());
                l.directionalColor[std::size_t(l.directional)] = rgb(light->color, light->intensity);
                ++l.directional;
            }
        } else if (light->range > 0 && light->intensity > 0) {
            const Vector3 p = tr.position();
            // The lights that matter most to the view: bright, wide and near the camera.
            const float weight = light->intensity * light->range / (1 + distance(p, eye));
            l.points.push_back({p, light->range, rgb(light->color, light->intensity), weight});
        }
    }
    if (l.points.size() > std::size_t(pointLightLimit_)) {
        std::partial_sort(l.points.begin(), l.points.begin() + pointLightLimit_, l.points.end(),
                          [](const PointLight& a, const PointLight& b) { return a.weight > b.weight; });
        l.points.resize(std::size_t(pointLightLimit_));
    }
    stats_.directionalLights = l.directional;
    stats_.pointLights = int(l.points.size());
}

void GlRenderer::sortInstances(Vector3 eye) {
    ranges_.fill({});
    for (std::size_t kind = 0; kind < kMeshSlots; ++kind) {
        auto& list = instances_[kind];
        if (list.empty()) continue;
        // By the passes that draw them: the view draws a prefix and the shadow map a suffix. Within a pass,
        // by the point lights that reach them: the view draws each run of the same lights with only those
        // lights. Within those, near to far: hidden fragments then fail the depth test before they are
        // shaded. One key of eight bytes for each instance carries all three (a squared distance's bits
        // order as the distances do), sorted with the instance's index, and the list is gathered after.
        static_assert(kMaxPointLights <= 8, "the lights take a byte of the key");
        sortKeys_.clear();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            const Instance& instance = list[i];
            const float d2 =
                (Vector3{instance.model[12], instance.model[13], instance.model[14]} - eye).sqrMagnitude();
            std::uint32_t distanceBits = 0; // (std::bit_cast, which the browser build's library lacks)
            std::memcpy(&distanceBits, &d2, sizeof d2);
            const std::uint64_t key =
                std::uint64_t(instance.passes) << 40 | std::uint64_t(instance.lights) << 32 | distanceBits;
            sortKeys_.push_back({key, i});
        }
        std::sort(sortKeys_.begin(), sortKeys_.end());
        sorted_.clear();
        Ranges& r = ranges_[kind];
        for (const auto& [key, index] : sortKeys_) {
            const Instance& instance = list[index];
            if (instance.passes == Passes::ViewOnly) ++r.casterStart;
            if (instance.passes != Passes::ShadowOnly) ++r.viewCount;
            sorted_.push_back(instance);
        }
        r.casterCount = list.size() - r.casterStart;
        list.swap(sorted_);
    }
}

void GlRenderer::uploadInstances() {
    for (std::size_t kind = 0; kind < kMeshSlots; ++kind) {
        const auto& list = instances_[kind];
        if (!list.empty())
            upload(GL_ARRAY_BUFFER, meshes_[kind].instanceBuffer, list.data(),
                   list.size() * sizeof(Instance));
    }
}

std::uint32_t GlRenderer::lightsReaching(const PlacedBox& box) const {
    std::uint32_t lights = 0;
    for (std::size_t i = 0; i < lights_.points.size(); ++i)
        if (pointLightReaches(lights_.points[i].position, lights_.points[i].range, box)) lights |= 1u << i;
    return lights;
}

void GlRenderer::beginLit(bool shadowed, const float* viewProjection, const Matrix4& shadowMatrix, Color sky,
                          Vector3 eye) {
    litFrame_ = {shadowed, viewProjection, shadowMatrix, sky, eye, {}, {}};
}

void GlRenderer::useLitProgram(std::uint32_t lights) {
    const int count = std::popcount(lights);
    std::size_t variant = 0;
    while (kPointLightVariants[variant] < count)
        ++variant;
    LitFrame& f = litFrame_;
    const LitProgram& program = litPrograms_[f.shadowed ? 1 : 0][variant];
    glUseProgram(program.id);
    stats_.pointLightsShaded += count;
    if (!f.ready[variant]) {
        f.ready[variant] = true;
        glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, f.viewProjection);
        if (f.shadowed) {
            glUniformMatrix4fv(program.shadowMatrix, 1, GL_FALSE, f.shadowMatrix.m);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, shadowMap_);
            glUniform1i(program.shadowMap, 0);
        }
        // A hemisphere ambient: the sky's colour from above, a dim earth tone from below.
        setVector(program.skyAmbient, rgb(f.sky, 0.45f));
        setVector(program.groundAmbient, Vector3{0.16f, 0.15f, 0.14f} + rgb(f.sky, 0.08f));
        setVector(program.fogColor, rgb(f.sky));
        setVector(program.eye, f.eye);
        glUniform1f(program.fogDensity, 0.006f);
        const FrameLights& l = lights_;
        glUniform1i(program.directionalCount, l.directional);
        for (std::size_t i = 0; i < std::size_t(l.directional); ++i) {
            setVector(program.directionalToLight[i], l.toLight[i].normalized());
            setVector(program.directionalColor[i], l.directionalColor[i]);
        }
    } else if (f.lights[variant] == lights) {
        return;
    }
    f.lights[variant] = lights;
    // The chosen lights packed first, in the frame's order, so that the sum runs as with every light
    // (the others add exactly zero here); slots beyond them stay dark.
    std::size_t slot = 0;
    for (std::size_t i = 0; i < lights_.points.size(); ++i)
        if (lights & (1u << i)) {
            const PointLight& p = lights_.points[i];
            glUniform4f(program.pointPositionInverseRange[slot], p.position.x, p.position.y, p.position.z,
                        1 / p.range);
            setVector(program.pointColor[slot], p.color);
            ++slot;
        }
    for (; slot < std::size_t(kPointLightVariants[variant]); ++slot) {
        glUniform4f(program.pointPositionInverseRange[slot], 0, 0, 0, 1);
        setVector(program.pointColor[slot], {});
    }
}

void GlRenderer::drawOpaque() {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (std::size_t kind = 0; kind < kMeshSlots; ++kind) {
        const auto& list = instances_[kind];
        const std::size_t count = ranges_[kind].viewCount;
        if (count == 0) continue;
        const Mesh& m = meshes_[kind];
        // A half mesh turned toward the eye winds either way; every face of it that is drawn faces the eye.
        const bool half = m.halfMesh && halfMeshes_;
        if (m.twoSided || half)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glVertexAttrib1f(kFacingAttribute, half ? 1 : 0);
        const int indices = half ? m.indexCount / 2 : m.indexCount;
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
        // One draw for each run of instances reached by the same point lights.
        for (std::size_t start = 0, end = 0; start < count; start = end) {
            end = start + 1;
            while (end < count && list[end].lights == list[start].lights)
                ++end;
            useLitProgram(list[start].lights);
            pointInstanceAttributes(start);
            glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr, GLsizei(end - start));
            ++stats_.drawCalls;
        }
        pointInstanceAttributes(0);
        stats_.meshInstances += count;
    }
}

void GlRenderer::drawTranslucent(Vector3 eye) {
    // After every opaque mesh, with the lit program: blended over what is behind, without
    // writing depth, far to near within each kind, so that panes behind panes still show.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glVertexAttrib1f(kFacingAttribute, 0); // whole meshes: the far side shows through
    for (std::size_t kind = 0; kind < kMeshSlots; ++kind) {
        auto& list = translucent_[kind];
        if (list.empty()) continue;
        std::sort(list.begin(), list.end(), [eye](const Instance& a, const Instance& b) {
            const Vector3 pa{a.model[12], a.model[13], a.model[14]},
                pb{b.model[12], b.model[13], b.model[14]};
            return (pa - eye).sqrMagnitude() > (pb - eye).sqrMagnitude();
        });
        const Mesh& m = meshes_[kind];
        upload(GL_ARRAY_BUFFER, m.instanceBuffer, list.data(), list.size() * sizeof(Instance));
        // Far to near across the kind's panes in one draw, so with every light that reaches any of them.
        std::uint32_t lights = 0;
        for (const Instance& pane : list)
            lights |= pane.lights;
        useLitProgram(lights);
        glDisable(GL_CULL_FACE); // both faces of a pane
        glBindVertexArray(m.vao);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
        ++stats_.drawCalls;
        stats_.meshInstances += list.size();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

Matrix4 GlRenderer::shadowView(Vector3 toLight, Vector3 centre) const {
    // An orthographic view along the light over a square of kShadowReach around the centre, moved in
    // whole texels so that the shadows' edges do not crawl as the camera moves.
    const Quaternion rotation = Quaternion::lookRotation(-toLight);
    const Matrix4 view = Matrix4::view({}, rotation);
    const float half = kShadowReach, depth = kShadowReach * 2;
    const float texel = 2 * half / float(shadowMapSize_);
    Vector3 c = view.multiplyPointAffine(centre);
    c.x = std::round(c.x / texel) * texel;
    c.y = std::round(c.y / texel) * texel;
    Matrix4 projection;
    projection.m[0] = 1 / half;
    projection.m[5] = 1 / half;
    projection.m[10] = 1 / depth;
    projection.m[12] = -c.x / half;
    projection.m[13] = -c.y / half;
    projection.m[14] = -c.z / depth;
    return projection * view;
}

bool GlRenderer::isMover(std::uint64_t key) const {
    const auto it = std::lower_bound(movers_.begin(), movers_.end(), key,
                                     [](const Mover& m, std::uint64_t k) { return m.key < k; });
    return it != movers_.end() && it->key == key;
}

void GlRenderer::drawShadowMap(const Matrix4& lightViewProjection) {
    // The last map still holds when it was drawn at this size, from this view, of the same casters in the
    // same places. With the same casters in the same order, those that moved are noted.
    bool sameCasters =
        shadowMapValid_ && shadowTextureSize_ == shadowMapSize_ &&
        std::memcmp(shadowViewProjection_.m, lightViewProjection.m, sizeof lightViewProjection.m) == 0 &&
        casterPoses_.size() == shadowCasters_.size();
    changed_.clear();
    for (std::size_t i = 0; sameCasters && i < casterPoses_.size(); ++i) {
        const CasterPose &now = casterPoses_[i], &drawn = shadowCasters_[i];
        sameCasters = now.key == drawn.key && now.kind == drawn.kind;
        if (std::memcmp(now.model, drawn.model, sizeof now.model) != 0) changed_.push_back(i);
    }
    if (sameCasters && changed_.empty()) return;
    stats_.shadowMapDrawn = true;

    if (shadowTextureSize_ != shadowMapSize_) {
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        allocateDepthTexture(shadowMapSize_);
        shadowTextureSize_ = shadowMapSize_;
    }
    GLint viewport[4], target = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glViewport(0, 0, shadowMapSize_, shadowMapSize_);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    // Closed meshes cast with their far sides only: half the triangles, and lit faces cannot shadow
    // themselves.
    glCullFace(GL_FRONT);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowLightViewProjection_, 1, GL_FALSE, lightViewProjection.m);
    if (!sameCasters || !mendShadowMap()) {
        movers_.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(Casters::All);
    }
    glCullFace(GL_BACK);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    shadowViewProjection_ = lightViewProjection;
    shadowCasters_.swap(casterPoses_);
    shadowMapValid_ = true;
}

bool GlRenderer::mendShadowMap() {
    for (Mover& m : movers_)
        ++m.stillFrames;
    bool layerMoved = false;
    for (const std::size_t i : changed_) {
        const auto it = std::lower_bound(movers_.begin(), movers_.end(), casterPoses_[i].key,
                                         [](const Mover& m, std::uint64_t k) { return m.key < k; });
        if (it != movers_.end() && it->key == casterPoses_[i].key)
            it->stillFrames = 0;
        else
            layerMoved = true;
    }
    if (layerMoved) {
        // Those of the layer that moved become movers, and movers that have settled go back into it.
        std::erase_if(movers_, [](const Mover& m) { return m.stillFrames >= kSettledFrames; });
        for (const std::size_t i : changed_) {
            const std::uint64_t key = casterPoses_[i].key;
            const auto it = std::lower_bound(movers_.begin(), movers_.end(), key,
                                             [](const Mover& m, std::uint64_t k) { return m.key < k; });
            if (it == movers_.end() || it->key != key) movers_.insert(it, {key, 0});
            if (movers_.size() > kMaxMovers) return false;
        }
        if (!prepareShadowLayer()) return false;
    }
    moving_.resize(casterPoses_.size());
    for (std::size_t i = 0; i < casterPoses_.size(); ++i)
        moving_[i] = isMover(casterPoses_[i].key) ? 1 : 0;
    if (layerMoved) {
        glBindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer_);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawCasters(Casters::Layer);
        copyLayer(0, 0, shadowMapSize_, shadowMapSize_);
    } else {
        // Only movers moved: where they were drawn, the map is the layer again, and there the movers are
        // drawn again, with those that moved wherever they are now. A mover drawn where it already was
        // changes no depth.
        TexelRect mended;
        for (const std::size_t i : changed_)
            mended.add(footprint(shadowCasters_[i]));
        mended.clip(shadowMapSize_);
        if (!mended.empty()) copyLayer(mended.x0, mended.y0, mended.x1, mended.y1);
        for (std::size_t i = 0; i < casterPoses_.size(); ++i)
            if (moving_[i] && !mended.overlaps(footprint(casterPoses_[i]))) moving_[i] = 0;
        for (const std::size_t i : changed_)
            moving_[i] = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    drawCasters(Casters::Movers);
    return true;
}

GlRenderer::TexelRect GlRenderer::footprint(const CasterPose& pose) const {
    // The light's projection is orthographic, kShadowReach metres from the map's centre to its edges.
    const float* m = shadowViewProjection_.m;
    const float x = pose.model[12], y = pose.model[13], z = pose.model[14];
    const float cx = m[0] * x + m[4] * y + m[8] * z + m[12], cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const float r = pose.radius / kShadowReach, size = float(shadowMapSize_);
    // Two texels more on each side, for rounding.
    return {int(std::floor(((cx - r) * 0.5f + 0.5f) * size)) - 2,
            int(std::floor(((cy - r) * 0.5f + 0.5f) * size)) - 2,
            int(std::ceil(((cx + r) * 0.5f + 0.5f) * size)) + 2,
            int(std::ceil(((cy + r) * 0.5f + 0.5f) * size)) + 2};
}

bool GlRenderer::prepareShadowLayer() {
    if (layerFailed_) return false;
    if (layerFramebuffer_ && layerSize_ == shadowMapSize_) return true;
    if (!layerFramebuffer_) {
        glGenFramebuffers(1, &layerFramebuffer_);
        glGenTextures(1, &layerDepth_);
    }
    // Made as the map is, so that its depth copies over the map's as it is.
    glBindTexture(GL_TEXTURE_2D, layerDepth_);
    allocateDepthTexture(shadowMapSize_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layerDepth_, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    layerSize_ = shadowMapSize_;
    layerFailed_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
    if (!layerFailed_) {
        // One copy to learn whether the driver copies depth between them (it may refuse formats it
        // stores differently); errors of earlier calls are not this one's.
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
        copyLayer(0, 0, 1, 1);
        layerFailed_ = glGetError() != GL_NO_ERROR;
        if (layerFailed_) shadowMapValid_ = false;
    }
    return !layerFailed_;
}

void GlRenderer::copyLayer(int x0, int y0, int x1, int y1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layerFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFramebuffer_);
    glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void GlRenderer::drawCasters(Casters which) {
    for (std::size_t kind = 0; kind < kMeshSlots; ++kind) {
        const Ranges& r = ranges_[kind];
        if (r.casterCount == 0) continue;
        const Mesh& m = meshes_[kind];
        if (m.twoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindVertexArray(m.vao);
        // The casters start part way into the instance buffer: the model's columns are read from there
        // for each draw.
        glBindBuffer(GL_ARRAY_BUFFER, m.instanceBuffer);
        const auto& list = instances_[kind];
        const auto drawn = [&](const Instance& i) {
            return which == Casters::All || (moving_[i.caster] != 0) == (which == Casters::Movers);
        };
        for (std::size_t start = r.casterStart, end = r.casterStart + r.casterCount; start < end;) {
            if (!drawn(list[start])) {
                ++start;
                continue;
            }
            std::size_t stop = start + 1;
            while (stop < end && drawn(list[stop]))
                ++stop;
            pointInstanceAttributes(start);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(stop - start));
            ++stats_.drawCalls;
            stats_.shadowCastersDrawn += stop - start;
            start = stop;
        }
        pointInstanceAttributes(0);
    }
}

void GlRenderer::drawTrails(const float* viewProjection, Vector3 eye) {
    trailVertices_.clear();
    trails_.collect(eye, trailVertices_);
    stats_.trailVertices = trailVertices_.size();
    if (trailVertices_.empty()) return;
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(trailProgram_);
    glUniformMatrix4fv(trailViewProjection_, 1, GL_FALSE, viewProjection);
    glBindVertexArray(trailVao_);
    upload(GL_ARRAY_BUFFER, trailBuffer_, trailVertices_.data(), trailVertices_.size() * sizeof(TrailVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(trailVertices_.size()));
    ++stats_.drawCalls;
}

void GlRenderer::drawParticles(const float* viewProjection, Vector3 eye, Vector3 right, Vector3 up,
                               Vector3 forward) {
    billboards_.clear();
    particles_.collect(billboards_);
    stats_.particles = billboards_.size();
    if (billboards_.empty()) return;
    // Back to front, so that smoke covers what is behind it in the right order.
    std::sort(billboards_.begin(), billboards_.end(), [eye, forward](const Billboard& a, const Billboard& b) {
        return dot(a.position - eye, forward) > dot(b.position - eye, forward);
    });
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(particleViewProjection_, 1, GL_FALSE, viewProjection);
    setVector(particleRight_, right);
    setVector(particleUp_, up);
    glBindVertexArray(particleVao_);
    upload(GL_ARRAY_BUFFER, particleInstances_, billboards_.data(), billboards_.size() * sizeof(Billboard));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(billboards_.size()));
    ++stats_.drawCalls;
}

// Returns tightly packed RGB with the top row first, read from whichever framebuffer is bound for
// reading; after draw that is framebuffer 0.
std::vector<unsigned char> GlRenderer::readPixels(int width, int height) {
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    // No padding between rows, so a row's offset is simply its number times the row's width in
    // bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // GL delivers the bottom row first, so the rows are turned over: with a height of 3,
        // output row 0 comes from row 2.
        const unsigned char* src = rgba.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4;
        unsigned char* dst = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    return rgb;
}

} // namespace host
