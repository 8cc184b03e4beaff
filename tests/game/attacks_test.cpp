// Tap targeting and launch, the delayed attack effects, the guided projectile and the ballistic launcher,
// played through sandbox-run on the scene of tests/scenarios/attacks: a camera 60 units above the origin
// looking straight down, a "blank" ground at y = 0, 4-unit blocks tagged "Hit", "break", "break2" and
// "ground", a "blank" platform, and MousePosition with a template for every launch.

#include "projectiles/arrow_launcher.h"
#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using game_test::withoutClicks;
using nlohmann::json;

namespace {

// Passed to the Session constructor in these tests, so they all play the same scene.
constexpr const char* kScenario = "attacks";

struct Point {
    float x, y, z;
};

// The pixel that sees the world point (x, y, z) from the scene's camera: (0, 60, 0), looking down, vertical
// field of view 60 degrees, 1280x720, screen up = world +z.
std::string pixel(Point p) {
    // At a given depth the camera sees depth * tan(30 degrees) units up and down from the centre,
    // and that times the aspect ratio to the sides. Depth is measured to the height of the point,
    // so a point on a block's top face is projected from 56 units and not 60.
    const double tanHalf = std::tan(30.0 * M_PI / 180.0), depth = 60.0 - p.y, aspect = 1280.0 / 720.0;
    const double px = 640.0 * (1 + p.x / (depth * tanHalf * aspect));
    // Pixel rows grow downward while world z grows upward on the screen, hence the minus. For (25,
    // 0, -20) the half extents are 61.58 by 34.64 units, which gives pixel (899.81, 567.85).
    const double py = 360.0 * (1 - p.z / (depth * tanHalf));
    char text[64];
    // One pixel covers about 0.1 units on the ground, so whole pixels would miss the 0.01
    // tolerance used on hit points. Three decimals keep the error far below it.
    std::snprintf(text, sizeof text, "%.3f %.3f", px, py);
    return text;
}

// Surfaces of the scene, with the top-face point a tap aims at.
const Point kOpenGround{25, 0, -20};
// The blocks are 4 units high and centred at y = 2, so a tap from above meets them at y = 4. The
// object's own position is therefore 2 units below the tapped point.
const Point kTower{15, 4, 10};   // "Hit", centre (15, 2, 10)
const Point kWall{-15, 4, 10};   // "break"
const Point kPillar{15, 4, -10}; // "break2"
const Point kRock{-15, 4, -10};  // "ground"
const Point kPlatform{0, 5.5f, 15};

// Root names of the copies that the launches and effects in these tests can make. Counting the
// whole list after a launch also catches a copy from the wrong attack. A new launch template has
// to be added here to be covered.
const std::vector<std::string> kCopies = {
    "Rocket", "PistolShot", "ShotgunShot", "Drop",     "Lob3",         "Lob4",     "Lob5",
    "Bomb",   "Charge11",   "BlackHole13", "Magnet15", "ImpactEffect", "Explosion"};

std::vector<float> vec(const json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The world position in the last dump of an object.
std::vector<float> position(const RunResult& run, const std::string& path) {
    // When a script dumps the same object several times, this reads the last one; tests that need
    // an earlier state go through run.dumps instead.
    return vec(run.dump(path)["position"]);
}

std::string countAll() {
    std::string s;
    for (const auto& c : kCopies)
        s += "count /" + c + "\n";
    return s;
}

::testing::AssertionResult vecNear(const std::vector<float>& a, double x, double y, double z, double tol) {
    // The comparison includes the limit, so a tolerance of 0 is valid and means exact equality.
    // Several checks below use it that way.
    if (std::abs(a[0] - x) <= tol && std::abs(a[1] - y) <= tol && std::abs(a[2] - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") is not within "
                                         << tol << " of (" << x << ", " << y << ", " << z << ")";
}
// A macro and not a function, so that a failure is reported at the line of the calling test.
#define EXPECT_VEC_NEAR(actual, x, y, z, tol) EXPECT_TRUE(vecNear((actual), (x), (y), (z), (tol)))

// ---- the launch tables ------------------------------------------------------------------------------------

enum class Check {
    None,        // nothing is launched
    Destination, // a guided projectile heading for the hit point, copied at its template's pose
    Target,      // a launcher whose target stands on the hit point, copied at its template's pose
    Placed,      // an object placed at the hit point plus `offset`
    Drop,        // the drop from above: 56.1 over the hit point, heading for the hit object
};

// One row of a launch table: what to arm, and what must be seen one frame after the press.
struct Launch {
    std::string arm; // the script line that arms the attack
    // Name of the MousePosition field that holds the armed state; it is compared with flagAfter.
    std::string flag;
    // One-shot clips expected in the whole run, in order, with the clicks filtered out.
    std::vector<std::string> cues;
    // Root name of the copy, also used to build the paths to dump. Empty when nothing is launched.
    std::string copy;
    Check check;
    Point offset = {0, 0, 0};
    // Child of the canvas that the launch must switch on; an empty name leaves the bars unchecked.
    std::string bar = "";
    // True for attacks that stay armed after the tap, false for those that disarm themselves by
    // launching.
    bool flagAfter = true;
};

// The method name is appended directly, so the string has to end with the dot.
const std::string kGm = "call /GameManager GameManager.";
// Attack 13 is armed on the targeting object and not through the game manager, and the object is
// activated first, so its arming takes two script lines.
const std::string kAttack13 = "activate /Targeting\ncall /Targeting MousePosition.Attack13Selected";

// Template poses (scene file).
const std::vector<std::pair<std::string, Point>> kTemplatePositions = {
    {"Rocket", {0, 10, -30}}, {"PistolShot", {2, 5, -30}}, {"ShotgunShot", {-2, 5, -30}},
    {"Lob3", {0, 1, -30}},    {"Lob4", {5, 1, -30}},       {"Lob5", {-5, 1, -30}}};

Point templatePosition(const std::string& name) {
    for (const auto& [n, p] : kTemplatePositions)
        if (n == name) return p;
    // A name missing from the table fails the test here, and the zero point returned lets the
    // caller finish its other checks.
    ADD_FAILURE() << "no template position for " << name;
    return {};
}

// Arms, presses the pointer on `at` for one frame and looks at everything the frame made.
RunResult launchOnce(const Launch& l, Point at) {
    // The dump is taken after a single frame, with the pointer still down. The copy exists by then
    // but has not had its first flight frame, so its position can be compared with the template's.
    // The leading frame lets the scene start before the attack is armed.
    std::string script = "frames 1\n" + l.arm + "\n" + "down " + pixel(at) + "\nframes 1\n" +
                         "dump /Targeting /GameManager\n" + countAll();
    if (l.check != Check::None) script += "dump /" + l.copy + "\n";
    if (l.check == Check::Target) script += "dump /" + l.copy + "/Target\n";
    if (!l.bar.empty()) script += "dump /Canvas/" + l.bar + "\n";
    script += "up\nframes 1\n";
    // A new session for each launch, so that neither an armed flag nor a copy carries over from
    // one table row to the next.
    Session s(kScenario);
    return s.play(script);
}

void expectLaunch(const Launch& l, Point at, const std::string& surface) {
    SCOPED_TRACE(surface + ", " + l.arm);
    const RunResult run = launchOnce(l, at);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(), std::vector<std::string>{});
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), l.cues);

    // The targeting object moves to the hit point. It is checked against the intended point with a
    // tolerance for the projection, and from then on the measured position is the reference, which
    // allows much tighter checks, down to exact equality.
    const std::vector<float> p = position(run, "/Targeting");
    EXPECT_NEAR(p[0], at.x, 0.01);
    EXPECT_NEAR(p[1], at.y, 0.01);
    EXPECT_NEAR(p[2], at.z, 0.01);
    for (const auto& c : kCopies)
        EXPECT_EQ(run.count("/" + c), c == l.copy && l.check != Check::None ? 1 : 0) << c;
    // Read after the launch frame: the flag tells whether a second tap would launch again without
    // arming.
    EXPECT_EQ(run.field("/Targeting", "MousePosition", l.flag), l.flagAfter) << l.flag;
    if (!l.bar.empty()) {
        EXPECT_TRUE(run.active("/Canvas/" + l.bar));
    }

    const std::string copy = "/" + l.copy;
    switch (l.check) {
    case Check::None:
        break;
    case Check::Destination: {
        EXPECT_TRUE(run.active(copy));
        const Point t = templatePosition(l.copy);
        EXPECT_VEC_NEAR(position(run, copy), t.x, t.y, t.z, 1e-4);
        // Tolerance 0: the projectile must receive the very hit point, not one computed again.
        EXPECT_VEC_NEAR(vec(run.field(copy, "ObjLerp", "destination")), p[0], p[1], p[2], 0);
        EXPECT_EQ(run.field(copy, "ObjLerp", "canLerp"), true);
        break;
    }
    case Check::Target: {
        EXPECT_TRUE(run.active(copy));
        const Point t = templatePosition(l.copy);
        EXPECT_VEC_NEAR(position(run, copy), t.x, t.y, t.z, 1e-4);
        // The launcher itself stays at its template's position; its child named Target is what
        // moves to the hit point.
        EXPECT_VEC_NEAR(position(run, copy + "/Target"), p[0], p[1], p[2], 1e-5);
        break;
    }
    case Check::Placed:
        EXPECT_TRUE(run.active(copy));
        // The offset is added to the measured hit point. For example, attack 13 tapped at (25, 0,
        // -20) puts its copy at (27, 0, -18).
        EXPECT_VEC_NEAR(position(run, copy), p[0] + l.offset.x, p[1] + l.offset.y, p[2] + l.offset.z, 1e-5);
        break;
    case Check::Drop:
        EXPECT_TRUE(run.active(copy));
        // The height is a fixed 56.1 whatever the surface, while x and z come from the tap. On a
        // block whose top is at 4, the drop starts 52.1 units above it.
        EXPECT_VEC_NEAR(position(run, copy), p[0], 56.1f, p[2], 1e-5);
        EXPECT_EQ(run.field("/GameManager", "GameManager", "isUfoEnabled"), true);
        break;
    }
}

// Attacks that launch nothing on either kind of surface; their flags stay armed.
const std::vector<Launch> kLaunchNothing = {
    {kGm + "Category2Attack2", "attack7Selected", {}, "", Check::None},
    {kGm + "Category1Attack6", "attack9Selected", {}, "", Check::None},
    {kGm + "Category3Attack4", "attack14Selected", {}, "", Check::None},
    {kGm + "Category2Attack5", "bulletAttackEnabled", {}, "", Check::None, {}, "", false},
};

TEST(TapLaunch, OpenSurface) {
    // Open ground differs from structures in three rows: attack 5 throws without a cue, attack 11
    // places its charge 10 units further along x, and attack 12 launches nothing and stays armed.
    // Keep these rows in step with the table of the next test.
    std::vector<Launch> table = {
        {kGm + "Category1Attack1", "attack1Selected", {"rocketLaunch"}, "Rocket", Check::Destination},
        {kGm + "Category1Attack2", "attack2Selected", {"alarm"}, "Bomb", Check::Placed, {}, "Bar2", false},
        {kGm + "Category1Attack3", "attack3Selected", {"rocketLaunch"}, "Lob3", Check::Target},
        {kGm + "Category1Attack4", "attack4Selected", {"rocketLaunch"}, "Lob4", Check::Target},
        {kGm + "Category1Attack5", "attack5Selected", {}, "Lob5", Check::Target},
        {kGm + "Category2Attack1", "attack6Selected", {"pistol"}, "PistolShot", Check::Destination},
        {kGm + "Category2Attack3", "attack8Selected", {"shotGun"}, "ShotgunShot", Check::Destination},
        {kGm + "Category3Attack1",
         "attack11Selected",
         {},
         "Charge11",
         Check::Placed,
         {10, 0, 0},
         "Bar11",
         false},
        {kAttack13,
         "attack13Selected",
         {"blackHole"},
         "BlackHole13",
         Check::Placed,
         {2, 0, 2},
         "Bar13",
         false},
        {kGm + "Category3Attack5",
         "attack15Selected",
         {"magnet"},
         "Magnet15",
         Check::Placed,
         {},
         "Bar15",
         false},
        {kGm + "Category3Attack2", "attack12Selected", {}, "", Check::None},
    };
    // The attacks that launch nothing are shared by both tests, so that they are tried on open
    // ground as well as on structures.
    table.insert(table.end(), kLaunchNothing.begin(), kLaunchNothing.end());
    for (const auto& l : table)
        expectLaunch(l, kOpenGround, "blank");
}

TEST(TapLaunch, StructureSurfaces) {
    // On structures attack 5 has a cue, attack 11 places its charge on the hit point itself, and
    // attack 12 launches the drop and disarms.
    std::vector<Launch> table = {
        {kGm + "Category1Attack1", "attack1Selected", {"rocketLaunch"}, "Rocket", Check::Destination},
        {kGm + "Category1Attack2", "attack2Selected", {"alarm"}, "Bomb", Check::Placed, {}, "Bar2", false},
        {kGm + "Category1Attack3", "attack3Selected", {"rocketLaunch"}, "Lob3", Check::Target},
        {kGm + "Category1Attack4", "attack4Selected", {"rocketLaunch"}, "Lob4", Check::Target},
        {kGm + "Category1Attack5", "attack5Selected", {"rocketLaunch"}, "Lob5", Check::Target},
        {kGm + "Category2Attack1", "attack6Selected", {"pistol"}, "PistolShot", Check::Destination},
        {kGm + "Category2Attack3", "attack8Selected", {"shotGun"}, "ShotgunShot", Check::Destination},
        {kGm + "Category3Attack1", "attack11Selected", {}, "Charge11", Check::Placed, {}, "Bar11", false},
        {kGm + "Category3Attack2",
         "attack12Selected",
         {"rocketLaunch"},
         "Drop",
         Check::Drop,
         {},
         "Bar12",
         false},
        {kAttack13,
         "attack13Selected",
         {"blackHole"},
         "BlackHole13",
         Check::Placed,
         {2, 0, 2},
         "Bar13",
         false},
        {kGm + "Category3Attack5",
         "attack15Selected",
         {"magnet"},
         "Magnet15",
         Check::Placed,
         {},
         "Bar15",
         false},
    };
    table.insert(table.end(), kLaunchNothing.begin(), kLaunchNothing.end());
    // The three structure tags must behave alike, so the whole table runs on each: 15 rows on 3
    // surfaces make 45 sessions.
    for (const auto& [surface, at] : {std::pair{"Hit", kTower}, {"break", kWall}, {"break2", kPillar}})
        for (const auto& l : table)
            expectLaunch(l, at, surface);
}

TEST(TapLaunch, PlacedCopiesKeepTheirTemplateRotation) {
    Session s(kScenario);
    // The two templates are turned by different angles, 90 and 45 degrees about y, so a rotation
    // taken from the wrong template, or reset to zero, would show.
    const RunResult run = s.play("frames 1\n" + kGm + "Category3Attack5\ntap " + pixel(kOpenGround) + "\n" +
                                 kGm + "Category1Attack2\ntap " + pixel(kTower) + "\ndump /Magnet15 /Bomb\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_VEC_NEAR(vec(run.dump("/Magnet15")["rotation"]), 0, 90, 0, 1e-3);
    EXPECT_VEC_NEAR(vec(run.dump("/Bomb")["rotation"]), 0, 45, 0, 1e-3);
}

TEST(TapLaunch, OtherTagsAndWidgetsLaunchNothing) {
    Session s(kScenario);
    // "ground": the targeting object moves, nothing is launched.
    const RunResult ground = s.play("frames 1\n" + kGm + "Category1Attack1\ntap " + pixel(kRock) +
                                    "\ndump /Targeting\n" + countAll());
    ASSERT_EQ(ground.exitCode, 0) << ground.err;
    // The tap is noticed, since the targeting object moves to the rock; it is the tag that
    // prevents the launch.
    EXPECT_VEC_NEAR(position(ground, "/Targeting"), kRock.x, kRock.y, kRock.z, 0.01);
    EXPECT_EQ(ground.count("/Rocket"), 0);
    EXPECT_TRUE(withoutClicks(ground.clips("oneshot")).empty());

    // A press on a widget selects it: the tap is ignored entirely, though the ground lies under it.
    const RunResult widget =
        s.play("frames 1\n" + kGm + "Category1Attack1\ntap 60 60\nworld\ndump /Targeting\n" + countAll());
    ASSERT_EQ(widget.exitCode, 0) << widget.err;
    EXPECT_EQ(widget.world()["selection"], "/Canvas/Detonate");
    // The previous run moved this object to the rock. It is expected at exactly zero here because
    // a new play starts from the scene's initial state.
    EXPECT_VEC_NEAR(position(widget, "/Targeting"), 0, 0, 0, 0);
    EXPECT_EQ(widget.count("/Rocket"), 0);

    // A ray that hits nothing launches nothing and leaves the targeting object where it was.
    const RunResult sky = s.play("frames 1\nplace /MainCamera 0 60 500\n" + kGm +
                                 "Category1Attack1\ntap 640 0\n" + "dump /Targeting\n" + countAll());
    ASSERT_EQ(sky.exitCode, 0) << sky.err;
    EXPECT_VEC_NEAR(position(sky, "/Targeting"), 0, 0, 0, 0);
    EXPECT_EQ(sky.count("/Rocket"), 0);
}

TEST(TapLaunch, RepeatableAttacksLaunchAgainOneShotsDisarm) {
    Session s(kScenario);
    // Two taps with the pistol armed, then two with attack 11 armed. The second pair must add one
    // charge and no pistol shot, which also shows that arming one attack replaces the other.
    const RunResult run = s.play("frames 1\n" + kGm + "Category2Attack1\ntap " + pixel(kOpenGround) +
                                 "\ntap " + pixel(kTower) + "\n" + kGm + "Category3Attack1\ntap " +
                                 pixel(kOpenGround) + "\ntap " + pixel(kTower) + "\n" + countAll());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/PistolShot"), 2);
    EXPECT_EQ(run.count("/Charge11"), 1);
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), (std::vector<std::string>{"pistol", "pistol"}));
}

// ---- the impact effect of the guided shot -----------------------------------------------------------------

TEST(ImpactEffect, FollowsAGuidedShotOnStructuresOnly) {
    for (const auto& [surface, at, expected] :
         {std::tuple{"break2", kPillar, true}, {"Hit", kTower, true}, {"blank", kOpenGround, false}}) {
        SCOPED_TRACE(surface);
        Session s(kScenario);
        // The shot puts the game into slow motion, so 0.03 s of game time take about 0.06 s of frames.
        std::string script = "frames 1\n" + kGm + "Category1Attack1\ndown " + pixel(at) + "\nframes 1\nup\n";
        // Counting after each frame finds the exact frame in which the effect appears. The first
        // flight frame adds 1/60 s of game time and later ones 1/120 s, so the waits are 0.0167,
        // 0.025 and 0.0333 s, and the third count is the first to reach 0.03.
        for (int i = 0; i < 8; ++i)
            script += "frames 1\ncount /ImpactEffect\n";
        const RunResult run = s.play(script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto counts = run.ofKind("count");
        ASSERT_EQ(counts.size(), 8u);
        // Without an effect the count must stay at zero in all eight frames, and the position
        // checks below have nothing to look at.
        if (!expected) {
            for (const auto& c : counts)
                EXPECT_EQ(c["n"], 0);
            continue;
        }
        // The tap frame ends at game time 1/30 (two frames at time scale 1); the effect appears in the
        // first frame that ends 0.03 s of game time later.
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // The wait is computed from the game time recorded with the count and not from the
            // frame number, so the check holds whatever the time scale does. The 1e-6 in the
            // comparison absorbs rounding in the summed frame times.
            const double waited = counts[i]["gameTime"].get<double>() - 2.0 / 60.0;
            EXPECT_EQ(counts[i]["n"], waited >= 0.03 - 1e-6 ? 1 : 0) << "after " << waited << " s";
        }
        // A second run without the counts, long enough for the effect to be there: ten frames of
        // flight give about 0.09 s of game time.
        const RunResult effect = s.play("frames 1\n" + kGm + "Category1Attack1\ntap " + pixel(at) +
                                        "\nframes 10\ndump /ImpactEffect /Targeting\n");
        ASSERT_EQ(effect.exitCode, 0) << effect.err;
        const auto p = position(effect, "/Targeting");
        // The effect stands exactly on the hit point, and the 30 degrees below are the rotation of
        // its template.
        EXPECT_VEC_NEAR(position(effect, "/ImpactEffect"), p[0], p[1], p[2], 0);
        EXPECT_VEC_NEAR(vec(effect.dump("/ImpactEffect")["rotation"]), 0, 30, 0, 1e-3);
        EXPECT_TRUE(effect.active("/ImpactEffect")) << "the template is active and the copy is left as it is";
    }
}

// ---- the planted bomb
// ---------------------------------------------------------------------------------------

const Point kBombA{25, 0, -20};
// Mirrored in x from the first spot, so that a bomb's position tells which tap planted it.
const Point kBombB{-25, 0, -20};

TEST(PlantedBomb, PlantDetonateAndRemove) {
    Session s(kScenario);
    const std::string detonate = "call /Targeting MousePosition.ExplodeBombAttack2\n";
    // The script runs one bomb through its whole life. The adjacent string literals are joined
    // before the + operators apply, so the order of the pieces is the order of the commands, and
    // the seven counts below are read by that order.
    const RunResult run = s.play(
        "frames 1\n" + kGm + "Category1Attack2\ntap " + pixel(kBombA) +
        "\n"
        // Attack 2 is disarmed by the planting; re-armed, it still plants nothing before the detonation.
        "tap " +
        pixel(kBombB) + "\n" + kGm + "Category1Attack2\ntap " + pixel(kBombB) +
        "\ncount /Bomb\ndump /Bomb /Targeting\n" + detonate +
        "dump /Bomb /Targeting\ncount /Explosion\n"
        // Within the removal delay a second detonation explodes again.
        "frames 10\n" +
        detonate + "count /Explosion\ndump /Explosion[1]\n" +
        "frames 7\ncount /Bomb\nframes 2\ncount /Bomb\n" +
        // Gone: a detonation does nothing, and the re-armed attack plants at once.
        detonate + "count /Explosion\ntap " + pixel(kBombB) + "\ncount /Bomb\ndump /Bomb\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(), std::vector<std::string>{});
    // Three of the five taps aim at the second spot, but an alarm is heard for the first bomb and
    // for the last one only; the taps in between are silent because they plant nothing.
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), (std::vector<std::string>{"alarm", "alarm"}))
        << "the detonation plays no cue";

    const auto counts = run.ofKind("count");
    // Checked before the indexing below. A count command added to the script shifts the meaning of
    // all later entries.
    ASSERT_EQ(counts.size(), 7u);
    EXPECT_EQ(counts[0]["n"], 1) << "one bomb before the detonation";
    EXPECT_EQ(counts[1]["n"], 1) << "one explosion";
    EXPECT_EQ(counts[2]["n"], 2) << "a second explosion while the bomb is there";
    // Ten and seven frames after the first detonation are 17/60 = 0.283 s, just short of 0.3. Two
    // more make 0.317 s and the bomb is gone. A delay restarted by the second detonation would end
    // at about 0.467 s instead.
    EXPECT_EQ(counts[3]["n"], 1) << "the bomb stays until 0.3 s after the first detonation";
    EXPECT_EQ(counts[4]["n"], 0);
    EXPECT_EQ(counts[5]["n"], 2) << "no explosion without a bomb";
    EXPECT_EQ(counts[6]["n"], 1) << "a new bomb";
    // Measured from the count taken straight after the first detonation to the first count without
    // a bomb. The upper limit allows for the two frames between the last two looks.
    const double removedBy = counts[4]["gameTime"].get<double>() - counts[1]["gameTime"].get<double>();
    EXPECT_GE(removedBy, 0.3 - 1e-6);
    EXPECT_LE(removedBy, 0.3 + 2.0 / 60);

    const auto bombs = run.dumps("/Bomb");
    // The three dumps are the planted bomb, the same bomb just after its detonation, and the new
    // bomb planted once the old one was removed.
    ASSERT_EQ(bombs.size(), 3u);
    EXPECT_VEC_NEAR(vec(bombs[0]["position"]), kBombA.x, kBombA.y, kBombA.z, 0.01);
    // The collider is the first component of the bomb. It is off while the bomb lies planted.
    EXPECT_EQ(bombs[0]["components"][0]["enabled"], false);
    EXPECT_EQ(bombs[1]["components"][0]["enabled"], true) << "the detonation switches the collider on";
    EXPECT_VEC_NEAR(vec(bombs[2]["position"]), kBombB.x, kBombB.y, kBombB.z, 0.01);
    // The new copy starts with its collider off again, so the detonation changed the first copy
    // and not the template.
    EXPECT_EQ(bombs[2]["components"][0]["enabled"], false);

    const auto targeting = run.dumps("/Targeting");
    // Planting needs both the armed flag and canPlaceBomb. Here the flag is set but the bomb still
    // lies there, which is why the second and third taps planted nothing.
    EXPECT_EQ(fieldOf(targeting[0], "MousePosition", "canPlaceBomb"), false);
    EXPECT_EQ(fieldOf(targeting[0], "MousePosition", "attack2Selected"), true) << "re-armed";
    EXPECT_EQ(fieldOf(targeting[0], "MousePosition", "bombAttack2Temp"), "/Bomb");
    EXPECT_EQ(fieldOf(targeting[1], "MousePosition", "canPlaceBomb"), true) << "at once, not at the removal";
    // The index in brackets starts at 0, so this is the second explosion, and it stands where the
    // first bomb was planted.
    EXPECT_VEC_NEAR(position(run, "/Explosion[1]"), kBombA.x, kBombA.y, kBombA.z, 0.01);
    EXPECT_TRUE(run.active("/Explosion[1]"));
}

TEST(PlantedBomb, ARemovalTakesTheDetonatedBombNotOnePlantedSince) {
    Session s(kScenario);
    // The second bomb is planted straight after the first detonation, inside the 0.3 s before the
    // removal, so for a moment two objects named Bomb exist. The 0.5 s wait then passes the
    // removal of the first.
    const RunResult run =
        s.play("frames 1\n" + kGm + "Category1Attack2\ntap " + pixel(kBombA) +
               "\ncall /Targeting MousePosition.ExplodeBombAttack2\n" + kGm + "Category1Attack2\ntap " +
               pixel(kBombB) + "\nseconds 0.5\ncount /Bomb\ndump /Bomb /Targeting\n" +
               "call /Targeting MousePosition.ExplodeBombAttack2\nseconds 0.5\ncount /Bomb\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_VEC_NEAR(position(run, "/Bomb"), kBombB.x, kBombB.y, kBombB.z, 0.01) << "the new bomb stays";
    // The removal of the old bomb must not open planting again while the new one still waits for
    // its detonation.
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "canPlaceBomb"), false);
    EXPECT_EQ(counts[1]["n"], 0) << "and goes after its own detonation";
}

// ---- the drop from above ----------------------------------------------------------------------------------

const Point kWallCorner{-13.5f, 4, 11.5f};
// The wall object's own position. The tap is aimed 1.5 units off it in x and z and 2 units above,
// so a drop heading for the tapped point and one heading for the object end in different places.
const Point kWallCentre{-15, 2, 10};

TEST(DropFromAbove, FliesToTheHitObjectStopsAfter038SecondsAndFalls) {
    Session s(kScenario);
    std::string script = "frames 1\n" + kGm + "Category3Attack2\ndown " + pixel(kWallCorner) +
                         "\nframes 1\nup\ndump /Targeting /Drop /GameManager\n";
    // Three frames are 0.025 s of game time at half speed: at least one physics step between dumps.
    for (int i = 0; i < 50; ++i)
        script += "frames 3\ndump /Drop /GameManager\n";
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(), std::vector<std::string>{});

    const auto drops = run.dumps("/Drop");
    const auto managers = run.dumps("/GameManager");
    // One dump at the launch and 50 during the flight. At 3 frames of 1/120 s each they span about
    // 1.25 s of game time, enough for both the stop at 0.38 s and the end at 1 s.
    ASSERT_EQ(drops.size(), 51u);
    // Game time at the end of the launch frame; the waits below are counted from here.
    const double launched = drops[0]["gameTime"];
    const auto p = position(run, "/Targeting");
    EXPECT_VEC_NEAR(vec(drops[0]["position"]), p[0], 56.1f, p[2], 1e-5);
    EXPECT_VEC_NEAR(vec(fieldOf(drops[0], "ObjLerp", "destination")), kWallCentre.x, kWallCentre.y,
                    kWallCentre.z, 0)
        << "the wall's own position";

    bool stopped = false, ufoOff = false;
    std::vector<float> stopPoint;
    for (std::size_t i = 1; i < drops.size(); ++i) {
        // The two objects are dumped by the same command, so the same index gives their state at
        // the same moment.
        const double since = drops[i]["gameTime"].get<double>() - launched;
        const bool lerping = fieldOf(drops[i], "ObjLerp", "canLerp");
        const bool ufo = fieldOf(managers[i], "GameManager", "isUfoEnabled");
        // Game time runs at half speed from the drop's first frame; frames are 1/120 s of game time apart.
        if (since < 0.38 - 1e-6) {
            EXPECT_TRUE(lerping) << since;
        }
        // Between 0.38 s and one frame later neither state is demanded, because the switch happens
        // in whichever frame first passes the limit. The same gap is left after 1 s for the other
        // flag.
        if (since > 0.38 + 1.0 / 60) {
            EXPECT_FALSE(lerping) << since;
        }
        if (since < 1 - 1e-6) {
            EXPECT_TRUE(ufo) << since;
        }
        if (since > 1 + 1.0 / 60) {
            EXPECT_FALSE(ufo) << since;
        }
        const auto at = vec(drops[i]["position"]);
        const auto before = vec(drops[i - 1]["position"]);
        // This stands before the block that records the stop, so the checks begin with the sample
        // after it. In the interval that contains the stop the drop was still steered for a while
        // and may have moved sideways.
        if (!lerping && stopped) {
            EXPECT_FLOAT_EQ(at[0], stopPoint[0]) << "no more steering after the stop";
            EXPECT_FLOAT_EQ(at[2], stopPoint[2]);
            EXPECT_LT(at[1], before[1]) << "falls under gravity at " << since;
        }
        if (!lerping && !stopped) {
            stopped = true;
            stopPoint = at;
        }
        if (lerping) {
            auto toWall = [](const std::vector<float>& q) {
                return std::sqrt((q[0] - kWallCentre.x) * (q[0] - kWallCentre.x) +
                                 (q[1] - kWallCentre.y) * (q[1] - kWallCentre.y) +
                                 (q[2] - kWallCentre.z) * (q[2] - kWallCentre.z));
            };
            // Compared with the previous sample and not with a computed path, because gravity may
            // act on the body while it is steered.
            EXPECT_LT(toWall(at), toWall(before)) << "closes in while steered, at " << since;
        }
        // The checks in the loop depend on the state they find, so a drop that never stopped could
        // pass many of them. These two flags make sure that both changes were really seen.
        ufoOff = ufoOff || !ufo;
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(ufoOff);
}

TEST(DropFromAbove, LaunchesOnStructuresOnlyAndArmingTheLaserDuringItStillEndsWithTheUfoOff) {
    Session s(kScenario);
    // The first tap lands on open ground and must leave attack 12 armed, so the tap on the tower
    // launches without arming again. The laser is then armed while the drop is under way. Even at
    // half speed, 2.5 s leave 1.25 s of game time, more than the 1 s after which the flag is
    // cleared.
    const RunResult run = s.play("frames 1\n" + kGm + "Category3Attack2\ntap " + pixel(kOpenGround) +
                                 "\ncount /Drop\ndump /Targeting\ntap " + pixel(kTower) + "\n" + kGm +
                                 "Category3Attack4\ndump /GameManager\nseconds 2.5\ndump /GameManager\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.ofKind("count")[0]["n"], 0);
    EXPECT_EQ(fieldOf(run.dumps("/Targeting")[0], "MousePosition", "attack12Selected"), true);
    const auto managers = run.dumps("/GameManager");
    EXPECT_EQ(fieldOf(managers[0], "GameManager", "isUfoEnabled"), true);
    EXPECT_EQ(fieldOf(managers[1], "GameManager", "isUfoEnabled"), false);
}

// ---- lobbed charges ---------------------------------------------------------------------------------------

TEST(LobbedCharge, StartsHigherOnlyAboveHeight5_5) {
    // The platform's top lies 0.5 above its position, so 5.0 puts the hit point exactly on the 5.5
    // limit and 5.01 puts it 0.01 above. The pair fixes the comparison as strictly greater.
    for (const auto& [platformY, raised] : {std::pair{5.0f, false}, {5.01f, true}}) {
        SCOPED_TRACE(platformY);
        Session s(kScenario);
        char place[64];
        // The platform is moved first and two frames are run, so that the tap meets it at its new
        // height.
        std::snprintf(place, sizeof place, "place /Platform 0 %.2f 15\nframes 2\n", platformY);
        const RunResult run = s.play(std::string(place) + kGm + "Category1Attack3\ndown " + pixel(kPlatform) +
                                     "\nframes 1\ndump /Targeting /Lob3\nup\nframes 1\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const float y = position(run, "/Targeting")[1];
        if (raised) {
            EXPECT_FLOAT_EQ(y, 5.51f);
            // The launcher starts 1.4 units higher than its template: 1 + 1.4 = 2.4. The other
            // coordinates are unchanged.
            EXPECT_VEC_NEAR(position(run, "/Lob3"), 0, 2.4f, -30, 1e-6);
        } else {
            EXPECT_EQ(y, 5.5f) << "exactly the threshold";
            EXPECT_VEC_NEAR(position(run, "/Lob3"), 0, 1, -30, 0);
        }
    }
}

TEST(LobbedCharge, LandsOnTheTappedPointUnderTheGravityItSet) {
    const Point target{10, 0, -10};
    Session s(kScenario);
    std::string script =
        "frames 1\n" + kGm + "Category1Attack3\ndown " + pixel(target) + "\nframes 1\nup\ndump /Targeting\n";
    script += "frames 1\nworld\ndump /Lob3\n";
    // The flight takes about 3.16 s, or 190 frames; 230 frames leave a margin for the landing.
    for (int i = 0; i < 230; ++i)
        script += "frames 1\ndump /Lob3\n";
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.world()["gravity"], json::array({0, -18, 0})) << "set by the throw over gravity mode 0";
    // Negative zero compares equal to zero, so the check above would accept it; the sign has to be
    // looked at separately.
    EXPECT_FALSE(std::signbit(run.world()["gravity"][0].get<double>())) << "(0, g, 0), not (-0, g, -0)";
    EXPECT_FALSE(std::signbit(run.world()["gravity"][2].get<double>()));

    const auto p = position(run, "/Targeting");
    const auto lobs = run.dumps("/Lob3");
    const double thrown = lobs[0]["gameTime"].get<double>() - 1.0 / 60; // the throw's frame began here
    // Recomputed from the launcher's template position to the measured hit point, with the apex
    // and gravity the throw is expected to use.
    const host::Vector3 v0 = projectiles::ballisticLaunchVelocity({0, 1, -30}, {p[0], p[1], p[2]}, 22, -18);
    const auto v = vec(fieldOf(lobs[0], "RigidBody", "velocity"));
    // Only the sideways parts are compared, since gravity may already have changed the vertical
    // speed by the end of the throw's frame.
    EXPECT_NEAR(v[0], v0.x, 1e-4);
    EXPECT_NEAR(v[2], v0.z, 1e-4);

    // The sample closest to the target's height on the way down.
    std::size_t best = 0;
    // A sample counts only if it is below 5, lower than the one before and nearer the target's
    // height than the best so far. Without the test for falling, a sample from the start of the
    // rise could win, because the charge leaves from a height of only 1.
    for (std::size_t i = 1; i < lobs.size(); ++i)
        if (vec(lobs[i]["position"])[1] < 5 &&
            vec(lobs[i - 1]["position"])[1] > vec(lobs[i]["position"])[1] &&
            std::abs(vec(lobs[i]["position"])[1] - p[1]) < std::abs(vec(lobs[best]["position"])[1] - p[1]))
            best = i;
    const auto landed = vec(lobs[best]["position"]);
    // Rise of 22 units in 1.563 s and fall of 23 units in 1.599 s, about 3.162 s together. The
    // fall is longer because the launcher stands 1 unit above the ground.
    const double flight =
        std::sqrt(2 * 22 / 18.0) + std::sqrt(2 * (22 + 1) / 18.0); // 1 unit down to the ground
    // One physics step (0.02 s) at the landing speed: 0.13 units across, 0.58 units down.
    EXPECT_NEAR(landed[0], p[0], 0.15);
    EXPECT_NEAR(landed[2], p[2], 0.15);
    EXPECT_NEAR(landed[1], p[1], 0.6);
    // Two physics steps of 0.02 s are allowed, as the landing is known only from sampled
    // positions.
    EXPECT_NEAR(lobs[best]["gameTime"].get<double>() - thrown, flight, 0.04);
}

TEST(LobbedCharge, ALauncherThatRemovesItselfLeavesTheBodyFlying) {
    Session s(kScenario);
    // The first two dumps lie on either side of the launcher's removal, and the third comes five
    // frames later to show that the body still moves.
    const RunResult run =
        s.play("frames 1\n" + kGm + "Category1Attack4\ntap " + pixel(kOpenGround) +
               "\nseconds 1.25\ndump /Lob4\nseconds 0.1\ndump /Lob4\nframes 5\ndump /Lob4\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lobs = run.dumps("/Lob4");
    auto types = [](const json& d) {
        std::vector<std::string> t;
        for (const auto& c : d["components"])
            t.push_back(c["type"]);
        return t;
    };
    // The order matters in this comparison: the list must match the components as they are dumped.
    EXPECT_EQ(types(lobs[0]), (std::vector<std::string>{"RigidBody", "SphereCollider", "ArrowLauncher"}));
    EXPECT_EQ(types(lobs[1]), (std::vector<std::string>{"RigidBody", "SphereCollider"}));
    EXPECT_NE(vec(lobs[2]["position"]), vec(lobs[1]["position"])) << "the body keeps flying";
}

TEST(ByName, TheLaunchersRetargetingAndTheImpactEffectRoutineTakeTheirArgumentsFromACall) {
    Session s(kScenario);
    // A thrown charge thrown again at the tower, and an impact effect asked for at a point of our own.
    const RunResult run = s.play("frames 1\n" + kGm + "Category1Attack3\ntap " + pixel(kOpenGround) +
                                 "\nframes 3\ncall /Lob3 ArrowLauncher.SetTargetAndLaunch 0 0 0 /Tower\n"
                                 "dump /Lob3\n"
                                 "call /Targeting MousePosition.CallInvokeFunctionNewEffect 3 1 -4\n"
                                 "frames 1\ncount /ImpactEffect\nframes 2\ndump /ImpactEffect\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lob = run.dump("/Lob3");
    EXPECT_EQ(fieldOf(lob, "ArrowLauncher", "targetOld"), "/Tower");
    // The dump follows the call without a frame in between, so this is the position the second
    // throw started from, and the vertical speed can be compared too, untouched by gravity.
    const auto at = vec(lob["position"]);
    // The end point is the tower's own position (15, 2, 10), not its top face and not the three
    // zeros given in the call.
    const host::Vector3 v0 =
        projectiles::ballisticLaunchVelocity({at[0], at[1], at[2]}, {15, 2, 10}, 22, -18);
    const auto v = vec(fieldOf(lob, "RigidBody", "velocity"));
    EXPECT_VEC_NEAR(v, v0.x, v0.y, v0.z, 1e-4);
    // One frame is 0.0167 s, too short for the effect. Two more bring the wait to 0.05 s, so the
    // dump after them finds it.
    EXPECT_EQ(run.count("/ImpactEffect"), 0) << "0.03 s of game time have not passed yet";
    EXPECT_VEC_NEAR(position(run, "/ImpactEffect"), 3, 1, -4, 0);
}

// ---- guided shots -----------------------------------------------------------------------------------------

TEST(GuidedShot, ClosesInByItsSmoothingAndSlowsTheGame) {
    Session s(kScenario);
    std::string script = "frames 1\n" + kGm + "Category1Attack1\ndown " + pixel(kOpenGround) +
                         "\nframes 1\nup\ndump /Targeting /Rocket\n";
    for (int i = 0; i < 5; ++i)
        script += "frames 1\ndump /Rocket\n";
    script += "world\n";
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.world()["timeScale"], 0.5);
    const auto p = position(run, "/Targeting");
    // The first dump shows the rocket before its first flight frame, the other five show one
    // flight frame each.
    const auto rockets = run.dumps("/Rocket");
    ASSERT_EQ(rockets.size(), 6u);
    // A step of the smoothing multiplies the distance left by 1 - f wherever the shot is, so the
    // ratio of two neighbouring samples shows f directly: 0.8333 for the first frame and 0.9167
    // for the later ones.
    auto remaining = [&](const json& d) {
        const auto at = vec(d["position"]);
        return std::sqrt((at[0] - p[0]) * (at[0] - p[0]) + (at[1] - p[1]) * (at[1] - p[1]) +
                         (at[2] - p[2]) * (at[2] - p[2]));
    };
    // The first flight frame still runs at time scale 1 (f = 10/60); the later ones at 0.5 (f = 10/120).
    EXPECT_NEAR(remaining(rockets[1]) / remaining(rockets[0]), 1 - 10.0 / 60, 1e-5);
    for (std::size_t i = 2; i < rockets.size(); ++i)
        EXPECT_NEAR(remaining(rockets[i]) / remaining(rockets[i - 1]), 1 - 10.0 / 120, 1e-5);
    EXPECT_EQ(fieldOf(rockets.back(), "RigidBody", "useGravity"), false) << "hasRbCall leaves the body alone";
    // Turned toward the point at launch: pitch down by atan(10 / distance) on the way from (0, 10, -30).
    const auto r = vec(rockets[0]["rotation"]);
    EXPECT_GT(r[0], 0);
}

TEST(GuidedShot, SwitchesOnGravityForItsBodyWhenTheFlightStarts) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\n" + kGm + "Category2Attack1\ndown " + pixel(kOpenGround) +
                                 "\nframes 1\nup\ndump /PistolShot\nframes 1\ndump /PistolShot\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One dump before the first flight frame and one after it. Gravity is switched on at the start
    // of the flight and not when the shot is copied; the rocket of the previous test never
    // switches it on.
    const auto shots = run.dumps("/PistolShot");
    EXPECT_EQ(fieldOf(shots[0], "RigidBody", "useGravity"), false);
    EXPECT_EQ(fieldOf(shots[1], "RigidBody", "useGravity"), true);
    EXPECT_EQ(fieldOf(shots[1], "ObjLerp", "oneTime"), true);
}

// ---- aiming
// ------------------------------------------------------------------------------------------------

TEST(Aiming, TheLaserSlidesInDepthTowardThePointer) {
    // Far from the laser in both x and z, so that a sideways movement would be noticed.
    const Point aimed{-30, 0, 25};
    Session s(kScenario);
    const RunResult run = s.play("frames 1\n" + kGm + "Category3Attack4\nmove " + pixel(aimed) +
                                 "\nframes 1\ndump /Laser\nframes 9\ndump /Laser /Canvas/DragHandle\ntap " +
                                 pixel(kTower) + "\n" + countAll());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lasers = run.dumps("/Laser");
    // The share of the remaining depth covered in one frame. From z = -5 toward 25, the first
    // frame moves the laser 30 / 30 = 1 unit to -4, and after ten frames it stands at 25 - 30 *
    // (29/30)^10, about 3.63.
    const double f = 2.0 / 60;
    EXPECT_VEC_NEAR(vec(lasers[0]["position"]), 0, 3, -5 + (aimed.z + 5) * f, 1e-3);
    EXPECT_VEC_NEAR(vec(lasers[1]["position"]), 0, 3, aimed.z - (aimed.z + 5) * std::pow(1 - f, 10), 1e-3);
    EXPECT_TRUE(run.active("/Canvas/DragHandle"));
    // The tap on the tower at the end of the script launches nothing, since attack 14 only aims.
    for (const auto& c : kCopies)
        EXPECT_EQ(run.count("/" + c), 0) << c;
}

TEST(Aiming, HeldFireAttacksKeepThePointUnderThePointer) {
    Session s(kScenario);
    // The pointer is only moved and never pressed, so the hit point has to be kept up to date by
    // the frame itself. The second half arms attack 1 and moves to the wall, where the stored
    // point must still be the tower's.
    const RunResult run = s.play("frames 1\n" + kGm + "Category2Attack2\nmove " + pixel(kTower) +
                                 "\nframes 1\ndump /Targeting\n" + kGm + "Category1Attack1\nmove " +
                                 pixel(kWall) + "\nframes 1\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto targeting = run.dumps("/Targeting");
    EXPECT_VEC_NEAR(vec(fieldOf(targeting[0], "MousePosition", "hitPointPos")), kTower.x, kTower.y, kTower.z,
                    0.01);
    EXPECT_EQ(fieldOf(targeting[0], "MousePosition", "hitPointTransform"), "/Tower");
    EXPECT_VEC_NEAR(vec(fieldOf(targeting[1], "MousePosition", "hitPointPos")), kTower.x, kTower.y, kTower.z,
                    0.01)
        << "kept while neither attack 7 nor 9 is armed";
}

// ---- missing references -----------------------------------------------------------------------------------

TEST(MissingReferences, ALaunchWithoutItsTemplateOrBarDoesNotTakePlace) {
    // The cases take away a template, a bar or the camera. The surface is chosen so that the
    // attack would launch there if nothing were missing; attack 12, for example, needs a
    // structure.
    const struct {
        std::string field, arm, flag;
        Point at;
    } cases[] = {
        {"_bulletAttack1", kGm + "Category1Attack1", "attack1Selected", kOpenGround},
        {"bombAttack2", kGm + "Category1Attack2", "attack2Selected", kTower},
        {"barAttack2", kGm + "Category1Attack2", "attack2Selected", kOpenGround},
        {"bombAttack3", kGm + "Category1Attack3", "attack3Selected", kOpenGround},
        {"barAttack11", kGm + "Category3Attack1", "attack11Selected", kTower},
        {"bombAttack15", kGm + "Category3Attack5", "attack15Selected", kOpenGround},
        {"_bulletAttack12", kGm + "Category3Attack2", "attack12Selected", kWall},
        {"mainCam", kGm + "Category1Attack1", "attack1Selected", kOpenGround},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Session s(kScenario);
        // After the failed launch the controller goes on: a pistol shot launches normally.
        const RunResult run =
            s.play("set /Targeting MousePosition." + c.field + " null\nframes 1\n" + c.arm + "\ntap " +
                   pixel(c.at) + "\ndump /Targeting /Canvas/Bar2 /Canvas/Bar11 /GameManager\n" + countAll() +
                   kGm + "Category2Attack1\ntap " + pixel(kOpenGround) + "\ncount /PistolShot\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string line = "missing reference: MousePosition." + c.field + " on 'Targeting'";
        // Only the first line is compared, because a missing camera also affects the pistol shot
        // that follows and may be reported again.
        const auto lines = run.logLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], line);
        // Without a camera no tap can find its point, so the later pistol shot fails as well. In
        // the other cases it must work and be the only cue heard.
        const bool withCamera = c.field != "mainCam";
        EXPECT_EQ(withoutClicks(run.clips("oneshot")),
                  withCamera ? std::vector<std::string>{"pistol"} : std::vector<std::string>{});
        EXPECT_EQ(run.field("/Targeting", "MousePosition", c.flag), true) << "still armed";
        // A launch is all or nothing: when one of its parts is missing, no bar is shown, no copy
        // is made and the attack stays armed.
        EXPECT_FALSE(run.active("/Canvas/Bar2"));
        EXPECT_FALSE(run.active("/Canvas/Bar11"));
        EXPECT_EQ(run.field("/GameManager", "GameManager", "isUfoEnabled"), false);
        for (const auto& copy : kCopies)
            EXPECT_EQ(run.count("/" + copy), 0) << copy;
        // The pistol shot is counted a second time at the end of the script. The loop above reads
        // the earlier answer, taken before that shot, so the later one has to be picked by its
        // position.
        EXPECT_EQ(run.ofKind("count").back()["n"], withCamera ? 1 : 0);
    }
}

TEST(MissingReferences, EffectsWithoutTheirTemplatesEndQuietlyApartFromTheLine) {
    Session s(kScenario);
    // The guided shot flies; its impact effect has no template.
    const RunResult effect =
        s.play("set /Targeting MousePosition.explosionAttack1NewEffect null\nframes 1\n" + kGm +
               "Category1Attack1\ntap " + pixel(kTower) + "\nframes 10\n" + countAll());
    ASSERT_EQ(effect.exitCode, 0) << effect.err;
    // The whole log is compared, so the missing effect may be reported once and nothing else may
    // be logged.
    EXPECT_EQ(effect.logLines(),
              std::vector<std::string>{
                  "missing reference: MousePosition.explosionAttack1NewEffect on 'Targeting'"});
    // The missing effect does not touch the shot itself, which was launched before the effect was
    // due.
    EXPECT_EQ(effect.count("/Rocket"), 1);
    EXPECT_EQ(effect.count("/ImpactEffect"), 0);

    // A detonation without its explosion template changes nothing: the bomb stays planted and armed to go.
    const RunResult bomb = s.play("set /Targeting MousePosition.explosionAttack1 null\nframes 1\n" + kGm +
                                  "Category1Attack2\ntap " + pixel(kOpenGround) +
                                  "\ncall /Targeting MousePosition.ExplodeBombAttack2\nseconds 0.5\n"
                                  "dump /Bomb /Targeting\n");
    ASSERT_EQ(bomb.exitCode, 0) << bomb.err;
    EXPECT_EQ(bomb.logLines(),
              std::vector<std::string>{"missing reference: MousePosition.explosionAttack1 on 'Targeting'"});
    // Half a second is longer than the 0.3 s removal delay. The bomb is still there with its
    // collider off, so the failed detonation neither switched it on nor started the removal.
    EXPECT_EQ(bomb.dump("/Bomb")["components"][0]["enabled"], false);
    EXPECT_EQ(bomb.field("/Targeting", "MousePosition", "canPlaceBomb"), false);
}

} // namespace
