#include "host/render/gl/effects.h"

#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
std::uint64_t keyOf(const Component& c) {
    return (std::uint64_t(c.handleId().index) << 32) | c.handleId().generation;
}
} // namespace

// ---- particles ------------------------------------------------------------------------------------------

float ParticleEffects::random01() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return float(random_ >> 8) / float(1u << 24);
}

void ParticleEffects::emit(Emitter& e, const ParticleSystem& s, int count) {
    const Transform& t = s.transform();
    const Vector3 origin = t.position(), up = t.up();
    count = std::min(count, int(kMaxPerSystem - std::min(kMaxPerSystem, e.particles.size())));
    for (int k = 0; k < count; ++k) {
        // A direction in the unit ball, leaning toward the emitter's up axis so that effects on the ground
        // rise rather than sink into it.
        Vector3 d;
        do {
            d = {random01() * 2 - 1, random01() * 2 - 1, random01() * 2 - 1};
        } while (d.sqrMagnitude() > 1 || d.sqrMagnitude() < 1e-4f);
        d = (d.normalized() + up * 0.6f).normalized();
        Particle p;
        p.position = origin;
        p.velocity = d * (s.speed * (0.5f + 0.5f * random01()));
        p.lifetime = std::max(0.01f, s.lifetime * (0.75f + 0.25f * random01()));
        e.particles.push_back(p);
    }
}

void ParticleEffects::update(const WorldApi& world, float dt) {
    for (auto& [key, e] : emitters_)
        e.seen = false;
    const double now = world.time().time();
    for (Component* c : world.active<ParticleSystem>().all()) {
        auto* s = static_cast<ParticleSystem*>(c);
        Emitter& e = emitters_[keyOf(*s)];
        const bool fresh = !e.system.isSet();
        e.system = Ref<ParticleSystem>(s);
        e.seen = true;
        e.size = s->size;
        e.gravity = s->gravity;
        e.sizeOverLife = s->sizeOverLife;
        e.colorOverLife = s->colorOverLife;
        e.startColor = s->startColor;
        const bool restarted = fresh || s->startedAt() != e.startedAt;
        // Clear() moves the start far enough back that everything it emitted has expired.
        if (restarted && now - s->startedAt() >= double(s->lifetime) + double(s->duration) - 1e-6) {
            e.particles.clear();
        } else if (s->isPlaying() && (restarted || !e.wasPlaying)) {
            e.carry = 0;
            emit(e, *s, s->burst);
        }
        e.startedAt = s->startedAt();
        e.wasPlaying = s->isPlaying();
        if (s->isPlaying() && s->rate > 0) {
            // The scene's rate may be anything: no frame emits more than a system may hold.
            e.carry = std::min(e.carry + s->rate * dt, float(kMaxPerSystem));
            const int n = int(e.carry);
            e.carry -= float(n);
            emit(e, *s, n);
        }
    }
    // A system that is switched off, not gone, takes its particles with it.
    for (auto& [key, e] : emitters_)
        if (!e.seen && e.system.get()) {
            e.seen = true;
            e.particles.clear();
            e.wasPlaying = false;
        }
    for (auto it = emitters_.begin(); it != emitters_.end();) {
        Emitter& e = it->second;
        for (Particle& p : e.particles) {
            p.age += dt;
            p.velocity.y -= e.gravity * dt;
            p.position += p.velocity * dt;
        }
        // A particle flung beyond any camera's far plane is gone: it could not be seen, and its distance
        // would no longer be a number to sort by.
        std::erase_if(e.particles, [](const Particle& p) {
            const Vector3& at = p.position;
            return p.age >= p.lifetime ||
                   !(std::abs(at.x) <= kReach && std::abs(at.y) <= kReach && std::abs(at.z) <= kReach);
        });
        // A system that is gone keeps its particles until they have all died.
        if (!e.seen && e.particles.empty())
            it = emitters_.erase(it);
        else
            ++it;
    }
}

void ParticleEffects::collect(std::vector<Billboard>& out) const {
    for (const auto& [key, e] : emitters_)
        for (const Particle& p : e.particles) {
            const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const float size = e.size * (e.sizeOverLife.empty() ? 1.0f : e.sizeOverLife.evaluate(life));
            const Color color = e.colorOverLife.keys.empty() ? e.startColor : e.colorOverLife.evaluate(life);
            if (size <= 0 || color.a <= 0) continue;
            out.push_back({p.position, size, color});
        }
}

std::size_t ParticleEffects::particleCount() const {
    std::size_t n = 0;
    for (const auto& [key, e] : emitters_)
        n += e.particles.size();
    return n;
}

// ---- trails ---------------------------------------------------------------------------------------------

void TrailEffects::update(const WorldApi& world, double now) {
    now_ = now;
    for (auto& [key, t] : trails_)
        t.seen = false;
    for (Component* c : world.active<TrailRenderer>().all()) {
        auto* r = static_cast<TrailRenderer*>(c);
        Trail& t = trails_[keyOf(*r)];
        t.renderer = Ref<TrailRenderer>(r);
        t.seen = true;
        t.time = std::max(r->time, 1e-3f);
        t.width = r->widthCurve;
        t.colors = r->colorGradient;
        if (r->takeClearRequest()) {
            t.points.clear();
            t.live = false;
            continue;
        }
        const Vector3 at = r->transform().position();
        if (!r->emitting) {
            t.live = false;
        } else if (t.points.empty() || !t.live) {
            // The head, and the first point it leaves behind.
            t.points.push_front({at, now});
            t.points.push_front({at, now});
            t.live = true;
        } else {
            // points[0] is the head; where it is far enough from the last fixed point, it leaves one.
            t.points[0] = {at, now};
            if (t.points.size() < 2 || distance(t.points[1].position, at) >= r->minVertexDistance)
                t.points.push_front({at, now});
        }
    }
    // A renderer that is switched off, not gone, drops its trail at once.
    for (auto& [key, t] : trails_)
        if (TrailRenderer* r = t.seen ? nullptr : t.renderer.get()) {
            (void)r->takeClearRequest();
            t.seen = true;
            t.points.clear();
            t.live = false;
        }
    for (auto it = trails_.begin(); it != trails_.end();) {
        Trail& t = it->second;
        if (!t.seen) t.live = false;
        while (!t.points.empty() && now - t.points.back().time > t.time)
            t.points.pop_back();
        if (!t.seen && t.points.empty())
            it = trails_.erase(it);
        else
            ++it;
    }
}

std::size_t TrailEffects::pointCount(std::size_t trail) const {
    auto it = trails_.begin();
    std::advance(it, std::ptrdiff_t(trail));
    return it->second.points.size();
}

void TrailEffects::collect(Vector3 eye, std::vector<TrailVertex>& out) const {
    for (const auto& [key, t] : trails_) {
        const auto& p = t.points;
        if (p.size() < 2) continue;
        std::vector<Vector3> left(p.size()), right(p.size());
        std::vector<Color> colors(p.size());
        Vector3 lastSide;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const float life = std::clamp(float((now_ - p[i].time) / t.time), 0.0f, 1.0f);
            const float width = t.width.empty() ? 1.0f : t.width.evaluate(life);
            colors[i] = t.colors.keys.empty() ? Color{} : t.colors.evaluate(life);
            // Along the ribbon from the nearest distinct neighbours (the head may sit on a fixed point).
            std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, p.size() - 1);
            while (b + 1 < p.size() && (p[a].position - p[b].position).sqrMagnitude() < 1e-12f)
                ++b;
            Vector3 side = cross(p[a].position - p[b].position, p[i].position - eye).normalized();
            if (side.sqrMagnitude() == 0) side = lastSide;
            lastSide = side;
            left[i] = p[i].position - side * (width * 0.5f);
            right[i] = p[i].position + side * (width * 0.5f);
        }
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const TrailVertex a{left[i], colors[i], -1}, b{right[i], colors[i], 1};
            const TrailVertex c{left[i + 1], colors[i + 1], -1}, d{right[i + 1], colors[i + 1], 1};
            for (const TrailVertex& v : {a, b, d, a, d, c})
                out.push_back(v);
        }
    }
}

} // namespace host
