/*
 * Folds a world's state into one running 64-bit hash and returns it as text. worldDigest feeds in
 * the time scale and gravity first, then walks the roots depth first through addObject, which
 * hashes an object before its children. Everything goes through the same Digest, so the order of
 * the calls is part of the result: reordering roots, children, components or fields changes it.
 */
#include "app/world_digest.h"

#include "host/meta/class_info.h"
#include "host/physics/physics_world.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace app {

namespace {

// 64-bit FNV-1a: simple, stable across builds and machines, and enough to tell two worlds apart.
class Digest {
  public:
    void add(std::string_view bytes) {
        for (unsigned char c : bytes)
            hash_ = (hash_ ^ c) * 0x100000001b3ull;
        add32(0xffffffffu); // a separator, so that "ab"+"c" and "a"+"bc" differ
    }
    // Negative zero compares equal to 0 and is folded into positive zero, because the two have
    // different bits and would otherwise split equal worlds.
    void add(float v) {
        // The float's bits (memcpy rather than std::bit_cast, which the web build's libc++ lacks).
        const float canonical = v == 0 ? 0.0f : v;
        std::uint32_t bits = 0;
        std::memcpy(&bits, &canonical, sizeof bits);
        add32(bits);
    }
    void add(host::Vector3 v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    [[nodiscard]] std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

  private:
    // Takes the low byte first by shifting, so the result does not depend on the machine's byte
    // order.
    void add32(std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            hash_ = (hash_ ^ ((v >> (8 * k)) & 0xff)) * 0x100000001b3ull;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void addObject(Digest& digest, const host::SceneObject& o) {
    // An inactive or destroyed object ends the walk here, so its whole subtree adds nothing to the
    // digest.
    if (o.destroyed() || !o.activeInHierarchy()) return;
    const host::Transform& t = o.transform();
    digest.add(o.path());
    digest.add(t.position());
    const host::Quaternion q = t.rotation();
    digest.add(host::Vector3{q.x, q.y, q.z});
    digest.add(q.w);
    digest.add(t.lossyScale());
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        digest.add(c->classInfo().name);
        digest.add(c->enabled() ? "on" : "off");
        for (const host::FieldInfo& f : c->classInfo().fields)
            if (f.isPublic) digest.add(f.dump(f.access(*c)).dump());
    }
    for (const host::SceneObject* child : t.children())
        addObject(digest, *child);
}

} // namespace

std::string worldDigest(host::WorldApi& world) {
    Digest digest;
    digest.add(world.time().timeScale());
    digest.add(world.physics().gravity());
    for (const host::SceneObject* root : world.roots())
        addObject(digest, *root);
    return digest.hex();
}

} // namespace app
