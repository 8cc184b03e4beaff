#include "host/render/gl/gl_renderer.h"

#include "host/math/matrix4.h"
#include "host/platform/log.h"
#include "host/render/gl/gl.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {

// Ambient, directional light and fog are worked out per vertex: on flat faces directional lambert is the
// same at every point of a face, and fog changes slowly. Point lights fall off within a face (the lamp's
// pool of light on the floor), so they are lit per fragment. Software renderers spend most of a frame in
// the fragment shader, which is therefore kept short.
constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uFogDensity;
uniform int uDirectionalCount;
uniform vec3 uDirectionalToLight[4];
uniform vec3 uDirectionalColor[4];
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vLight;
out float vFog;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // For rotation times scale, the inverse transpose is the same matrix divided by the squared scales.
    mat3 m = mat3(model);
    vec3 inverseSquares = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (aNormal * inverseSquares));
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    for (int i = 0; i < uDirectionalCount; ++i)
        light += uDirectionalColor[i] * max(dot(n, uDirectionalToLight[i]), 0.0);
    float fogDistance = length(world.xyz - uEye) * uFogDensity;
    vFog = 1.0 - exp(-fogDistance * fogDistance);
    vLight = light;
    vNormal = n;
    vWorld = world.xyz;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vLight;
in float vFog;
uniform vec3 uFogColor;
#if POINT_LIGHTS > 0
uniform vec4 uPointPositionInverseRange[POINT_LIGHTS]; // xyz, 1 / range
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
out vec4 fragColor;
void main() {
    vec3 light = vLight;
#if POINT_LIGHTS > 0
    for (int i = 0; i < POINT_LIGHTS; ++i) {
        vec3 d = uPointPositionInverseRange[i].xyz - vWorld;
        float d2 = dot(d, d);
        float inverse = inversesqrt(max(d2, 1e-8));
        float falloff = max(1.0 - d2 * inverse * uPointPositionInverseRange[i].w, 0.0);
        light += uPointColor[i] * (falloff * falloff * max(dot(vNormal, d) * inverse, 0.0));
    }
#endif
    fragColor = vec4(mix(vColor.rgb * light, uFogColor, vFog), vColor.a);
}
)";

// Colours leave the blended passes premultiplied; bright ones add light (fire, sparks), dark ones cover
// what is behind them (smoke).
constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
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

constexpr const char* kParticleFragment = R"(#version 330 core
in vec2 vCorner;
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

constexpr const char* kTrailVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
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

constexpr const char* kTrailFragment = R"(#version 330 core
in vec4 vColor;
in float vEdge;
out vec4 fragColor;
void main() {
    float a = vColor.a * (1.0 - smoothstep(0.5, 1.0, abs(vEdge)));
    float glow = clamp(dot(vColor.rgb, vec3(0.3, 0.5, 0.2)) * 1.2 - 0.35, 0.0, 0.8);
    fragColor = vec4(vColor.rgb * a, a * (1.0 - glow));
}
)";

unsigned compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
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

unsigned link(const char* vertex, const char* fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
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

GLint at(unsigned program, const char* name) {
    return glGetUniformLocation(program, name);
}

/// Replaces a stream buffer's contents, letting the driver hand out fresh storage instead of waiting.
void upload(GLenum target, unsigned buffer, const void* data, std::size_t bytes) {
    glBindBuffer(target, buffer);
    glBufferData(target, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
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
    // One program for each number of point lights: a loop of fixed length unrolls, and a software
    // renderer runs a loop bounded by a uniform several times slower.
    for (std::size_t i = 0; i < kPointLightVariants.size(); ++i) {
        std::string fragment = kLitFragment;
        fragment.insert(fragment.find('\n') + 1,
                        "#define POINT_LIGHTS " + std::to_string(kPointLightVariants[i]) + "\n");
        litPrograms_[i] = link(kLitVertex, fragment.c_str());
    }
    particleProgram_ = link(kParticleVertex, kParticleFragment);
    trailProgram_ = link(kTrailVertex, kTrailFragment);

    for (MeshKind kind : kMeshKinds) {
        const MeshData data = buildMesh(kind);
        Mesh& m = meshes_[std::size_t(kind)];
        m.indexCount = int(data.indices.size());
        m.twoSided = data.twoSided;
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
        for (GLuint col = 0; col < 4; ++col)
            attribute(2 + col, 4, sizeof(Instance), offsetof(Instance, model) + col * 4 * sizeof(float), 1);
        attribute(6, 4, sizeof(Instance), offsetof(Instance, color), 1);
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
    const GLuint arrays[] = {particleVao_, trailVao_};
    glDeleteVertexArrays(2, arrays);
    const GLuint buffers[] = {particleCorners_, particleInstances_, trailBuffer_};
    glDeleteBuffers(3, buffers);
    for (unsigned program : litPrograms_)
        glDeleteProgram(program);
    glDeleteProgram(particleProgram_);
    glDeleteProgram(trailProgram_);
}

void GlRenderer::draw(const World& world, int width, int height) {
    stats_ = {};
    particles_.update(world, world.time().deltaTime());
    trails_.update(world, world.time().time());

    const Camera* camera = Camera::main(world);
    const Color sky = camera ? camera->backgroundColor : Camera{}.backgroundColor;
    glViewport(0, 0, width, height);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera || width <= 0 || height <= 0) return;

    const Transform& t = camera->transform();
    const Quaternion rotation = t.rotation();
    Vector3 eye = t.position();
    if (const CameraShake* shake = CameraShake::shared(world)) eye += rotation * shake->offset();
    const Matrix4 viewProjection =
        Matrix4::perspective(camera->fieldOfView, float(width) / float(height), camera->near, camera->far) *
        Matrix4::view(eye, rotation);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW); // the world is left-handed: outward faces wind clockwise on screen
    drawMeshes(world, viewProjection.m, eye);
    drawTrails(viewProjection.m, eye);
    drawParticles(viewProjection.m, eye, rotation * Vector3::right(), rotation * Vector3::up(),
                  rotation * Vector3::forward());

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

void GlRenderer::drawMeshes(const World& world, const float* viewProjection, Vector3 eye) {
    for (auto& list : instances_)
        list.clear();
    struct PointLight {
        Vector3 position;
        float range;
        Vector3 color;
        float weight;
    };
    std::vector<PointLight> points;
    Vector3 toLight[kMaxDirectionalLights], directionalColor[kMaxDirectionalLights];
    int directional = 0;

    world.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (const auto* r = dynamic_cast<const Renderer*>(c.get())) {
                std::optional<MeshKind> kind = meshKindOf(r->mesh);
                if (!kind) {
                    // Mesh files are not drawn yet; their objects show as boxes.
                    if (unknownMeshes_.insert(r->mesh).second)
                        world.log().write("render: mesh '" + r->mesh + "' is drawn as a box");
                    kind = MeshKind::Box;
                }
                const Transform& tr = o.transform();
                Instance instance;
                const Matrix4 model = Matrix4::trs(tr.position(), tr.rotation(), tr.lossyScale());
                std::memcpy(instance.model, model.m, sizeof instance.model);
                const Color color = r->color;
                instance.color[0] = color.r;
                instance.color[1] = color.g;
                instance.color[2] = color.b;
                instance.color[3] = color.a;
                instances_[std::size_t(*kind)].push_back(instance);
            } else if (const auto* light = dynamic_cast<const Light*>(c.get())) {
                const Transform& tr = o.transform();
                if (light->kind == LightKind::Directional) {
                    if (directional < kMaxDirectionalLights) {
                        toLight[directional] = -(tr.rotation() * Vector3::forward());
                        directionalColor[directional] = rgb(light->color, light->intensity);
                        ++directional;
                    }
                } else if (light->range > 0 && light->intensity > 0) {
                    const Vector3 p = tr.position();
                    // The lights that matter most to the view: bright, wide and near the camera.
                    const float weight = light->intensity * light->range / (1 + distance(p, eye));
                    points.push_back({p, light->range, rgb(light->color, light->intensity), weight});
                }
            }
        }
    });
    if (points.size() > std::size_t(kMaxPointLights)) {
        std::partial_sort(points.begin(), points.begin() + kMaxPointLights, points.end(),
                          [](const PointLight& a, const PointLight& b) { return a.weight > b.weight; });
        points.resize(kMaxPointLights);
    }

    const Camera* camera = Camera::main(world);
    const Color sky = camera->backgroundColor;
    std::size_t variant = 0;
    while (kPointLightVariants[variant] < int(points.size()))
        ++variant;
    const unsigned program = litPrograms_[variant];
    glUseProgram(program);
    glUniformMatrix4fv(at(program, "uViewProjection"), 1, GL_FALSE, viewProjection);
    // A hemisphere ambient: the sky's colour from above, a dim earth tone from below.
    setVector(at(program, "uSkyAmbient"), rgb(sky, 0.45f));
    setVector(at(program, "uGroundAmbient"), Vector3{0.16f, 0.15f, 0.14f} + rgb(sky, 0.08f));
    setVector(at(program, "uFogColor"), rgb(sky));
    setVector(at(program, "uEye"), eye);
    glUniform1f(at(program, "uFogDensity"), 0.006f);
    glUniform1i(at(program, "uDirectionalCount"), directional);
    for (int i = 0; i < directional; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        setVector(at(program, ("uDirectionalToLight" + index).c_str()), toLight[i].normalized());
        setVector(at(program, ("uDirectionalColor" + index).c_str()), directionalColor[i]);
    }
    // Slots beyond the scene's lights stay dark.
    for (int i = 0; i < kPointLightVariants[variant]; ++i) {
        const std::string index = "[" + std::to_string(i) + "]";
        const PointLight p =
            std::size_t(i) < points.size() ? points[std::size_t(i)] : PointLight{{}, 1, {}, 0};
        glUniform4f(at(program, ("uPointPositionInverseRange" + index).c_str()), p.position.x, p.position.y,
                    p.position.z, 1 / p.range);
        setVector(at(program, ("uPointColor" + index).c_str()), p.color);
    }
    stats_.directionalLights = directional;
    stats_.pointLights = int(points.size());

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (MeshKind kind : kMeshKinds) {
        auto& list = instances_[std::size_t(kind)];
        if (list.empty()) continue;
        // Near to far: hidden fragments then fail the depth test before they are shaded.
        std::sort(list.begin(), list.end(), [eye](const Instance& a, const Instance& b) {
            const Vector3 pa{a.model[12], a.model[13], a.model[14]},
                pb{b.model[12], b.model[13], b.model[14]};
            return (pa - eye).sqrMagnitude() < (pb - eye).sqrMagnitude();
        });
        const Mesh& m = meshes_[std::size_t(kind)];
        if (m.twoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glBindVertexArray(m.vao);
        upload(GL_ARRAY_BUFFER, m.instanceBuffer, list.data(), list.size() * sizeof(Instance));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(list.size()));
        ++stats_.drawCalls;
        stats_.meshInstances += list.size();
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
    glUniformMatrix4fv(at(trailProgram_, "uViewProjection"), 1, GL_FALSE, viewProjection);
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
    glUniformMatrix4fv(at(particleProgram_, "uViewProjection"), 1, GL_FALSE, viewProjection);
    setVector(at(particleProgram_, "uRight"), right);
    setVector(at(particleProgram_, "uUp"), up);
    glBindVertexArray(particleVao_);
    upload(GL_ARRAY_BUFFER, particleInstances_, billboards_.data(), billboards_.size() * sizeof(Billboard));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(billboards_.size()));
    ++stats_.drawCalls;
}

std::vector<unsigned char> GlRenderer::readPixels(int width, int height) {
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = rgba.data() + std::size_t(height - 1 - y) * std::size_t(width) * 4;
        unsigned char* dst = rgb.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, src + x * 4, 3);
    }
    return rgb;
}

} // namespace host
