/*
 * Binds the render components' fields and operations to names for the class registry, reads and
 * writes material references as JSON, and holds the components' time and view calculations.
 * Particle playback and camera shake run off the world clock: a call such as Play or Clear sets
 * state, and onFrame later ends or counts it down. A camera's view starts from its transform, then
 * takes the pitch and pull-back given to setFraming, and screen rays are built from that same
 * framed view. The main camera and the shared shake are looked up afresh on each call, as the
 * first active one in scene order.
 */
#include "host/render/render_components.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cmath>

namespace host {

HOST_COMPONENT(Renderer)
HOST_COMPONENT(MeshRenderer)
HOST_COMPONENT(Light)
HOST_COMPONENT(ParticleSystem)
HOST_COMPONENT(TrailRenderer)
HOST_COMPONENT(Camera)
HOST_COMPONENT(CameraShake)

bool FieldType<Material>::read(FieldReader& r, Material& m) {
    if (r.value().is_null()) {
        m = {};
        return true;
    }
    std::string_view name;
    simdjson::dom::object object;
    // The checks short-circuit, so the object is only inspected once it has parsed. Requiring
    // exactly one key rejects input with extra members, and a failure leaves m as it was.
    if (r.value().get_object().get(object) != simdjson::SUCCESS || object.size() != 1 ||
        object["material"].get_string().get(name) != simdjson::SUCCESS)
        return r.fail("{\"material\": NAME} or null");
    m.name.assign(name);
    return true;
}

void FieldType<Material>::dump(const Material& m, nlohmann::json& out) {
    out = m.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(m.name);
}

void Renderer::describe(ClassBuilder& c) {
    c.field<&Renderer::mesh>("mesh");
    c.field<&Renderer::material>("material");
    c.field<&Renderer::color>("color");
    c.field<&Renderer::castShadows>("castShadows");
}

void Light::describe(ClassBuilder& c) {
    c.field<&Light::kind>("kind");
    c.field<&Light::intensity>("intensity");
    c.field<&Light::range>("range");
    c.field<&Light::spotAngle>("spotAngle");
    c.field<&Light::color>("color");
}

void ParticleSystem::describe(ClassBuilder& c) {
    c.field<&ParticleSystem::playOnActivate>("playOnActivate");
    c.field<&ParticleSystem::loop>("loop");
    c.field<&ParticleSystem::duration>("duration");
    c.field<&ParticleSystem::burst>("burst");
    c.field<&ParticleSystem::rate>("rate");
    c.field<&ParticleSystem::lifetime>("lifetime");
    c.field<&ParticleSystem::speed>("speed");
    c.field<&ParticleSystem::size>("size");
    c.field<&ParticleSystem::sizeOverLife>("sizeOverLife");
    c.field<&ParticleSystem::colorOverLife>("colorOverLife");
    c.field<&ParticleSystem::startColor>("startColor");
    c.field<&ParticleSystem::gravity>("gravity");
    // Registered without the underscore. startedAt_ is not registered, so playback progress does
    // not show among these fields.
    c.privateField<&ParticleSystem::playing_>("playing");
    c.operation<&ParticleSystem::Play>("Play");
    c.operation<&ParticleSystem::Stop>("Stop");
    c.operation<&ParticleSystem::Clear>("Clear");
}

void ParticleSystem::Play() {
    playing_ = true;
    startedAt_ = world().time().time();
}

void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::Clear() {
    // Moves the start back past a whole run plus one particle lifetime. At time 100 with duration
    // 5 and lifetime 2 it becomes 93, so the next onFrame also ends a system that does not loop,
    // while a looping one keeps playing.
    startedAt_ = world().time().time() - double(lifetime) - double(duration);
}

void ParticleSystem::onActivate() {
    if (playOnActivate) Play();
}

void ParticleSystem::onFrame() {
    if (playing_ && !loop && world().time().time() - startedAt_ >= duration) playing_ = false;
}

void TrailRenderer::describe(ClassBuilder& c) {
    c.field<&TrailRenderer::time>("time");
    c.field<&TrailRenderer::minVertexDistance>("minVertexDistance");
    c.field<&TrailRenderer::widthCurve>("widthCurve");
    c.field<&TrailRenderer::colorGradient>("colorGradient");
    c.field<&TrailRenderer::material>("material");
    c.field<&TrailRenderer::cornerVertices>("cornerVertices");
    c.field<&TrailRenderer::endCapVertices>("endCapVertices");
    c.field<&TrailRenderer::emitting>("emitting");
    c.operation<&TrailRenderer::Clear>("Clear");
}

void Camera::describe(ClassBuilder& c) {
    c.field<&Camera::fieldOfView>("fieldOfView");
    c.field<&Camera::near>("near");
    c.field<&Camera::far>("far");
    c.field<&Camera::backgroundColor>("backgroundColor");
    c.privateField<&Camera::framedFieldOfView>("framedFieldOfView");
    c.privateField<&Camera::framingPullBack>("framingPullBack");
    c.privateField<&Camera::framingPitch>("framingPitch");
}

Vector3 Camera::viewPosition() const {
    const Vector3 position = transform().position();
    // The pull-back follows the pitched view direction, not the transform's own, so what lies at
    // the centre of the view stays there.
    return framingPullBack > 0 ? position - viewRotation() * Vector3::forward() * framingPullBack : position;
}

Quaternion Camera::viewRotation() const {
    const Quaternion own = transform().rotation();
    // Multiplying on the right applies the pitch about the camera's own x axis rather than the
    // world's.
    return framingPitch != 0 ? own * Quaternion::fromEuler(framingPitch, 0, 0) : own;
}

void Camera::setFraming(float fieldOfViewDegrees, float pullBack, float pitchDegrees) {
    framedFieldOfView = fieldOfViewDegrees;
    framingPullBack = pullBack;
    framingPitch = pitchDegrees;
}

Camera::Lens Camera::lens() const {
    // NaN needs its own test because std::clamp would pass it through.
    const auto held = [](float v, float lo, float hi, float otherwise) {
        return std::isnan(v) ? otherwise : std::clamp(v, lo, hi);
    };
    Lens l{};
    l.fieldOfView = held(viewFieldOfView(), 1, 179, 60);
    l.near = held(near, 0.001f, 1e6f, 0.3f);
    // Depends on the near plane already being held, which keeps far beyond it: near 10 with far 5
    // gives 10.01.
    l.far = held(far, l.near * 1.001f, 1e7f, std::max(1000.0f, l.near * 1.001f));
    return l;
}

Ray Camera::screenPointToRay(Vector2 pixel) const {
    const float width = float(world().screenWidth()), height = float(world().screenHeight());
    const float tanHalf = std::tan(lens().fieldOfView * 0.5f * kDeg2Rad);
    const float ndcX = (2 * pixel.x / width) - 1;
    const float ndcY = 1 - (2 * pixel.y / height);
    // A point on the plane one unit ahead, where tanHalf is half the view's height. At 1920 x 1080
    // and 60 degrees, pixel (960, 540) gives (0, 0, 1) and the top right corner about (1.03, 0.58,
    // 1).
    const Vector3 local{ndcX * tanHalf * (width / height), ndcY * tanHalf, 1};
    return {viewPosition(), (viewRotation() * local).normalized()};
}

Camera* Camera::main(const WorldApi& world) {
    const auto cameras = world.active<Camera>().inSceneOrder();
    return cameras.empty() ? nullptr : static_cast<Camera*>(cameras.front());
}

void CameraShake::describe(ClassBuilder& c) {
    c.field<&CameraShake::duration>("duration");
    c.field<&CameraShake::amplitude>("amplitude");
    c.field<&CameraShake::shakeTime>("shakeTime");
    c.operation<&CameraShake::Shake>("Shake");
    c.operation<&CameraShake::Reset>("Reset");
}

void CameraShake::onFrame() {
    if (shakeTime > 0) shakeTime = std::max(0.0f, shakeTime - world().time().deltaTime());
}

Vector3 CameraShake::offset() const {
    // Also keeps the division below from meeting a zero duration.
    if (shakeTime <= 0 || duration <= 0) return {};
    // A deterministic wobble that fades out as the remaining time runs down.
    const float strength = amplitude * clamp01(shakeTime / duration);
    // Taken from world time, so calls within one frame agree. The differing rates and the phase
    // keep x and y from moving in step.
    const double t = world().time().time() * 40.0;
    return {strength * float(std::sin(t * 1.3)), strength * float(std::sin(t * 1.7 + 1)), 0};
}

CameraShake* CameraShake::shared(const WorldApi& world) {
    const auto shakes = world.active<CameraShake>().inSceneOrder();
    return shakes.empty() ? nullptr : static_cast<CameraShake*>(shakes.front());
}

} // namespace host
