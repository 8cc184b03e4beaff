/*
 * Tells a run as short timed lines by comparing the world with what was last told. After a frame,
 * the three follow methods look for a newly armed attack, a changed gravity and freshly broken
 * structures; event() adds scene loads and quitting, and counts sounds and advertisements. Both
 * feed the same totals, which summary() puts into one closing line, so it belongs after the last
 * frame and event.
 */
#include "app/runner/commentary.h"

#include "attacks/mouse_position.h"
#include "reactions/on_trigger_enable_pieces.h"

#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace app {

namespace {

/// The attacks by the flag that arms them, in the order a player meets them in the panels.
const std::pair<bool MousePosition::*, const char*> kAttacks[] = {
    {&MousePosition::attack1Selected, "the rocket"},
    {&MousePosition::attack2Selected, "the bomb"},
    {&MousePosition::attack3Selected, "the grenade"},
    {&MousePosition::attack4Selected, "the firework"},
    {&MousePosition::attack5Selected, "the heavy shell"},
    {&MousePosition::attack9Selected, "the fire stream"},
    {&MousePosition::attack6Selected, "the pistol"},
    {&MousePosition::attack7Selected, "the machine gun"},
    {&MousePosition::attack8Selected, "the shotgun"},
    {&MousePosition::attack11Selected, "the mine"},
    {&MousePosition::attack12Selected, "the air drop"},
    {&MousePosition::attack13Selected, "the black hole"},
    {&MousePosition::attack14Selected, "the laser"},
    {&MousePosition::attack15Selected, "the magnet"},
};

const std::pair<host::Vector3, const char*> kGravities[] = {
    {{0, -25, 0}, "normal"}, {{0, 5, 0}, "upward"}, {{0, 0, 0}, "none"}, {{-12, 0, -13}, "sideways"}};

// The tolerance is per axis and absorbs float rounding; the entries of kGravities lie much further
// apart, so at most one of them matches.
bool same(host::Vector3 a, host::Vector3 b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f;
}

// Counts the object itself and its whole subtree, since bodies may sit at any depth.
int bodiesUnder(const host::SceneObject& o) {
    int n = o.findComponent<host::RigidBody>() ? 1 : 0;
    for (const host::SceneObject* child : o.transform().children())
        n += bodiesUnder(*child);
    return n;
}

// One item stands alone, two give "a and b", three give "a, b and c". The k == 0 test comes first
// so that a single item, which is also the last, gets no " and ".
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t k = 0; k < items.size(); ++k)
        out += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return out;
}

} // namespace

// Flushed line by line, so that a reader on a pipe sees each one as it happens.
void Commentary::say(const std::string& line) const {
    std::fprintf(out_, "%7.2fs  %s\n", world_.time().unscaledTime(), line.c_str());
    std::fflush(out_);
}

void Commentary::afterFrame() {
    followAttack();
    followGravity();
    followBreaks();
}

// The first flag set in the order of kAttacks names the attack. Only the first active
// MousePosition in scene order is asked; without one the attack counts as "nothing".
void Commentary::followAttack() {
    std::string armed = "nothing";
    for (host::Component* c : world_.active<MousePosition>().inSceneOrder()) {
        const auto& targeting = static_cast<const MousePosition&>(*c);
        for (const auto& [flag, name] : kAttacks)
            if (targeting.*flag) {
                armed = name;
                break;
            }
        break;
    }
    if (armed == armed_) return;
    // Stored even for "nothing", so that arming the same attack again later is told again, while
    // attacksArmed_ keeps it once.
    armed_ = armed;
    if (armed == "nothing") return; // a one-shot attack went off, or the player left the attack
    say("armed " + armed);
    if (std::find(attacksArmed_.begin(), attacksArmed_.end(), armed) == attacksArmed_.end())
        attacksArmed_.push_back(armed);
}

void Commentary::followGravity() {
    const host::Vector3 gravity = world_.physics().gravity();
    // gravity_ moves only when a change is noticed, so a slow drift adds up against the stored
    // value until it passes the tolerance.
    if (gravityKnown_ && same(gravity, gravity_)) return;
    const bool first = !gravityKnown_;
    gravityKnown_ = true;
    gravity_ = gravity;
    // The first reading is a baseline, not a change.
    if (first) return;
    std::string name = "changed";
    for (const auto& [vector, label] : kGravities)
        if (same(gravity, vector)) name = label;
    say("gravity: " + name);
}

void Commentary::followBreaks() {
    for (host::Component* c : world_.active<OnTriggerEnablePieces>().inSceneOrder()) {
        const auto& structure = static_cast<const OnTriggerEnablePieces&>(*c);
        if (!structure.broken()) continue;
        const host::HandleId id = structure.handleId();
        // The generation fills the upper half, so a reused index with a new generation counts as
        // another structure: generation 2, index 5 gives 0x200000005.
        const unsigned long long key = (static_cast<unsigned long long>(id.generation) << 32) | id.index;
        // broken() stays true on later frames; the insert succeeds once per handle, so each break
        // is told and counted once.
        if (!broken_.insert(key).second) continue;
        const host::SceneObject* pieces = structure.pieces.get();
        const int n = pieces ? bodiesUnder(*pieces) : 0;
        pieces_ += n;
        brokenNames_.push_back(structure.object().name());
        say("broke " + structure.object().name() + (n > 0 ? " into " + std::to_string(n) + " pieces" : ""));
    }
}

void Commentary::event(const nlohmann::ordered_json& e) {
    const std::string kind = e.value("kind", "");
    if (kind == "scene") {
        say("the " + e.value("name", "") + " scene");
        // Both are reset without a line: the new scene starts with nothing armed, and its first
        // gravity is a new baseline. The totals carry on across scenes.
        armed_ = "nothing";
        gravityKnown_ = false;
    } else if (kind == "audio") {
        ++sounds_;
    } else if (kind == "ad" && e.value("event", "") == "show") {
        ++advertisements_;
    } else if (kind == "quit") {
        say("the game quit");
    }
}

void Commentary::summary() {
    std::string line =
        "summary: " + std::to_string(int(std::lround(world_.time().unscaledTime()))) + " s of play; ";
    line += attacksArmed_.empty() ? "no attack armed" : "armed " + joined(attacksArmed_);
    if (brokenNames_.empty())
        line += "; nothing broke";
    else
        line += "; broke " + std::to_string(brokenNames_.size()) +
                (brokenNames_.size() == 1 ? " structure (" : " structures (") + joined(brokenNames_) +
                ") into " + std::to_string(pieces_) + " pieces";
    line += "; " + std::to_string(sounds_) + " sounds, " + std::to_string(advertisements_) +
            (advertisements_ == 1 ? " advertisement shown" : " advertisements shown");
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

} // namespace app
