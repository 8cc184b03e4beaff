// The debris of the shipped structures, read from the Gameplay scene file: every structure's pieces lie
// inside its intact shape and fill most of it, are shaped like the part they come from (planks, rods,
// slabs, glass shards, chunks), keep its colours, collide as the shape they are drawn as, and an
// environment's pieces stay within the debris budget.

#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/mesh/primitive_meshes.h"
#include "host/physics/physics_world.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using host::Quaternion;
using host::Vector3;
using nlohmann::json;

namespace {

const json& scene() {
    static const json s = [] {
        std::ifstream in(std::string(SANDBOX_SOURCE_DIR) + "/data/scenes/Gameplay.scene.json");
        return json::parse(in);
    }();
    return s;
}

Vector3 vec(const json& v, Vector3 otherwise = {}) {
    return v.is_array() ? Vector3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()} : otherwise;
}

/// The entries of a list field, or none (a reference into the scene itself, never into a copy).
const json& listOf(const json& o, const char* key) {
    static const json none = json::array();
    const auto it = o.find(key);
    return it == o.end() ? none : *it;
}

const json* component(const json& o, const std::string& type) {
    for (const auto& c : listOf(o, "components"))
        if (c["type"] == type) return &c;
    return nullptr;
}

const json* child(const json& o, const std::string& name) {
    for (const auto& c : listOf(o, "children"))
        if (c["name"] == name) return &c;
    return nullptr;
}

struct Box {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(Vector3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    [[nodiscard]] bool holds(const Box& b, float slack) const {
        return b.lo.x >= lo.x - slack && b.lo.y >= lo.y - slack && b.lo.z >= lo.z - slack &&
               b.hi.x <= hi.x + slack && b.hi.y <= hi.y + slack && b.hi.z <= hi.z + slack;
    }
};

/// A drawn part or piece: its mesh at its pose in the structure's own space.
struct Solid {
    std::string name, mesh;
    Vector3 position, scale;
    Quaternion rotation;
    std::vector<float> color;

    explicit Solid(const json& o) : name(o["name"]) {
        const json& r = *component(o, "MeshRenderer");
        mesh = r["mesh"];
        color = r["color"].get<std::vector<float>>();
        position = vec(o.value("position", json()));
        scale = vec(o.value("scale", json()), {1, 1, 1});
        rotation = Quaternion::fromEuler(vec(o.value("rotation", json())));
    }
    [[nodiscard]] const host::MeshData& data() const { return host::primitiveMesh(*host::meshKindOf(mesh)); }
    [[nodiscard]] Box bounds() const {
        Box b;
        for (Vector3 p : data().points)
            b.add(position + rotation * Vector3{p.x * scale.x, p.y * scale.y, p.z * scale.z});
        return b;
    }
    [[nodiscard]] double volume() const {
        const host::MeshData& m = data();
        double v = 0;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                          c = m.vertices[m.indices[i + 2]].position;
            v += dot(a, cross(b, c)) / 6.0;
        }
        return v * std::abs(scale.x * scale.y * scale.z);
    }
};

struct Structure {
    std::string path;
    std::vector<Solid> intact, pieces;
};

std::vector<Structure> structures(const std::string& environment) {
    std::vector<Structure> out;
    for (const auto& root : scene()["objects"]) {
        if (root["name"] != environment) continue;
        for (const auto& s : root["children"]) {
            if (!component(s, "OnTriggerEnablePieces")) continue;
            Structure st{environment + "/" + s["name"].get<std::string>(), {}, {}};
            for (const auto& part : (*child(s, "Intact"))["children"])
                if (component(part, "MeshRenderer")) st.intact.emplace_back(part);
            // Beside the pieces, what the break sets going (a roof that falls, a vent's draught) comes on
            // with them; a piece is a drawn debris body.
            for (const auto& piece : (*child(s, "Pieces"))["children"])
                if (component(piece, "MeshRenderer") && component(piece, "RigidBody"))
                    st.pieces.emplace_back(piece);
            out.push_back(std::move(st));
        }
    }
    return out;
}

const std::vector<std::string> kEnvironments = {"Jail", "Classroom", "SpaceStation"};

/// The intact part a piece comes from: pieces are named after their part with a number.
const Solid* partOf(const Structure& s, const Solid& piece) {
    const Solid* best = nullptr;
    for (const Solid& part : s.intact)
        if (piece.name.rfind(part.name, 0) == 0 &&
            piece.name.find_first_not_of("0123456789", part.name.size()) == std::string::npos &&
            (!best || part.name.size() > best->name.size()))
            best = &part;
    return best;
}

double sharedVolume(const Solid& a, const Solid& b) {
    const Box ba = a.bounds(), bb = b.bounds();
    const double x = std::min(ba.hi.x, bb.hi.x) - std::max(ba.lo.x, bb.lo.x);
    const double y = std::min(ba.hi.y, bb.hi.y) - std::max(ba.lo.y, bb.lo.y);
    const double z = std::min(ba.hi.z, bb.hi.z) - std::max(ba.lo.z, bb.lo.z);
    if (x <= 0 || y <= 0 || z <= 0) return 0;
    const auto fill = [](const Solid& s, const Box& box) {
        const Vector3 d = box.hi - box.lo;
        return s.volume() / (double(d.x) * d.y * d.z);
    };
    return x * y * z * std::min(fill(a, ba), fill(b, bb));
}

TEST(GameplayDebris, EveryStructuresPiecesLieInsideItsIntactShapeAndFillMostOfIt) {
    for (const std::string& e : kEnvironments) {
        const auto all = structures(e);
        ASSERT_GE(all.size(), 6u) << e;
        std::size_t count = 0;
        for (const Structure& s : all) {
            SCOPED_TRACE(s.path);
            count += s.pieces.size();
            Box shape;
            double intact = 0;
            for (const Solid& part : s.intact) {
                const Box b = part.bounds();
                shape.add(b.lo);
                shape.add(b.hi);
            }
            for (const Solid& piece : s.pieces) {
                const Solid* part = partOf(s, piece);
                ASSERT_NE(part, nullptr) << piece.name << " comes from no part";
                EXPECT_TRUE(shape.holds(piece.bounds(), 0.02f))
                    << piece.name << " reaches out of the intact shape";
                // The part's own colour, a little lighter or darker; glass stays as clear.
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(piece.color[k], part->color[k], 0.1 * part->color[k] + 0.005) << piece.name;
                EXPECT_EQ(piece.color.size(), part->color.size()) << piece.name;
            }
            std::vector<const Solid*> broken;
            for (const Solid& part : s.intact)
                if (std::any_of(s.pieces.begin(), s.pieces.end(),
                                [&](const Solid& p) { return partOf(s, p) == &part; }))
                    broken.push_back(&part);
            for (std::size_t i = 0; i < broken.size(); ++i) {
                intact += broken[i]->volume();
                // Where two parts run through each other (a bar through its rail), the space they share is
                // counted once: about the boxes' overlap, as full as the emptier of the two fills its box.
                for (std::size_t j = 0; j < i; ++j)
                    intact -= sharedVolume(*broken[i], *broken[j]);
            }
            double pieces = 0;
            for (const Solid& piece : s.pieces)
                pieces += piece.volume();
            EXPECT_GT(pieces, 0.8 * intact) << "the pieces leave much of it empty";
            EXPECT_LT(pieces, 1.0 * intact) << "the pieces hold more than it did";
        }
        EXPECT_LE(count, std::size_t(host::PhysicsWorld::kDefaultDebrisBudget)) << e;
    }
}

TEST(GameplayDebris, PiecesAreShapedLikeWhatBrokeAndCollideAsTheyAreDrawn) {
    struct Case {
        std::string structure, part;
        std::string mesh; // what every piece of that part is drawn as
        float aspect;     // the least ratio of a piece's longest side to its shortest
        bool translucent;
    };
    const std::vector<Case> cases = {
        {"Classroom/Desk2", "Top", "box", 3, false},         // planks
        {"Jail/Bunk1", "Frame", "box", 3, false},            // planks
        {"Jail/Bars2", "Bar", "cylinder", 3, false},         // rods
        {"Jail/CellWall1", "Brick", "box", 2, false},        // slabs of the wall's thickness
        {"Classroom/Window1", "Glass", "wedge", 5, true},    // shards
        {"SpaceStation/Window2", "Glass", "wedge", 5, true}, // shards of a pane along x
        {"SpaceStation/Reactor", "Core", "wedge", 1, false}, // chunks of a round core
        {"SpaceStation/Console1", "Body", "chunk", 1, false},
        {"Jail/Toilet1", "Bowl", "chunk", 1, false},
    };
    std::map<std::string, Structure> byPath;
    for (const std::string& e : kEnvironments)
        for (Structure& s : structures(e))
            byPath.emplace(s.path, std::move(s));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.structure + "/" + c.part);
        const Structure& s = byPath.at(c.structure);
        int n = 0;
        for (const Solid& piece : s.pieces) {
            const Solid* part = partOf(s, piece);
            if (!part || part->name.rfind(c.part, 0) != 0) continue;
            ++n;
            EXPECT_EQ(piece.mesh, c.mesh) << piece.name;
            const Box b = piece.bounds();
            const Vector3 d = b.hi - b.lo;
            const float longest = std::max({d.x, d.y, d.z}), shortest = std::min({d.x, d.y, d.z});
            EXPECT_GE(longest / shortest, c.aspect) << piece.name;
            EXPECT_EQ(piece.color.size() == 4 && piece.color[3] < 1, c.translucent) << piece.name;
        }
        EXPECT_GE(n, 4) << "too few pieces";
    }
    // A piece collides as it is drawn, or as the box around it where that box is nearly the piece: a box
    // and a chunk (a box with corners cut off) as a box, a thin round bar as the box around it; anything
    // else as its own mesh (the host makes a pointed or thick round piece its convex hull).
    for (const std::string& e : kEnvironments)
        for (const auto& root : scene()["objects"]) {
            if (root["name"] != e) continue;
            for (const auto& s : root["children"])
                if (const json* pieces = child(s, "Pieces"))
                    for (const auto& piece : (*pieces)["children"]) {
                        if (!component(piece, "MeshRenderer")) continue;
                        const std::string mesh = (*component(piece, "MeshRenderer"))["mesh"];
                        const json* box = component(piece, "BoxCollider");
                        const json* hull = component(piece, "MeshCollider");
                        const float across =
                            std::max(piece["scale"][0].get<float>(), piece["scale"][2].get<float>());
                        if (mesh == "box" || mesh == "chunk") {
                            EXPECT_NE(box, nullptr) << piece["name"];
                        } else if (mesh == "cylinder" && across < 0.3f) {
                            ASSERT_NE(box, nullptr) << piece["name"];
                            EXPECT_EQ((*box)["size"], json::array({1, 2, 1})) << piece["name"];
                        } else {
                            ASSERT_NE(hull, nullptr) << piece["name"];
                            EXPECT_EQ((*hull)["mesh"], mesh) << piece["name"];
                        }
                    }
        }
}

} // namespace
