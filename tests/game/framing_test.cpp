// The gameplay camera keeps each environment's play area in view on every screen shape, and a tap still
// lands where the player sees it: the fitted view is the one that both draws and casts the tap's ray.

#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Rebuilds the camera's projection from a dump, independently of the game, and uses it in both
// directions. V is a plain vector in world space, and View turns a world point into screen
// coordinates. The first test projects the corners of each play area and asks whether they fall on
// the screen. The second projects a floor point to a pixel, taps that pixel in another run and
// checks that the game's ray went the same way. Both therefore depend on View following the same
// conventions as the game.
struct V {
    double x, y, z;
};

// The factor saves a separate subtraction: add(p, eye, -1) is the vector from the eye to p.
V add(V a, V b, double k = 1) {
    return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V at(const json& a) {
    return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>()};
}

// The fitted view of the camera as a dump shows it (no roll): eye, axes and the half-angle tangent.
struct View {
    V eye, right, up, forward;
    double tanHalf = 0, aspect = 1;

    View(const json& camera, int width, int height) {
        const json& f = camera["components"][0]["fields"];
        // A framing's tilt turns the view about the camera's right axis: with no roll, it adds to the pitch.
        const double pitch =
            (camera["rotation"][0].get<double>() + f["framingPitch"].get<double>()) * M_PI / 180;
        const double yaw = camera["rotation"][1].get<double>() * M_PI / 180;
        forward = {std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
        right = {std::cos(yaw), 0, -std::sin(yaw)};
        up = {std::sin(yaw) * std::sin(pitch), std::cos(pitch), std::cos(yaw) * std::sin(pitch)};
        const double fov = f["framedFieldOfView"].get<double>() > 0 ? f["framedFieldOfView"].get<double>()
                                                                    : f["fieldOfView"].get<double>();
        eye = add(at(camera["position"]), forward, -f["framingPullBack"].get<double>());
        tanHalf = std::tan(fov * M_PI / 360);
        aspect = double(width) / height;
    }
    // Normalised device coordinates of a world point, each in [-1, 1] when it is in view.
    [[nodiscard]] std::pair<double, double> ndc(V p) const {
        const V d = add(p, eye, -1);
        const double depth = dot(d, forward);
        return {dot(d, right) / (depth * tanHalf * aspect), dot(d, up) / (depth * tanHalf)};
    }
};

// The order matters: the position in this list is the MyLevel value that makes the game show that
// environment.
const std::vector<std::string> kEnvironments = {"/Jail", "/Classroom", "/SpaceStation"};
const std::vector<std::pair<int, int>> kScreens = {{1280, 720}, {720, 1280}, {2400, 1080}, {1080, 2400}};

V corner(V centre, V size, int k) {
    return {centre.x + (k & 1 ? 0.5 : -0.5) * size.x, centre.y + (k & 2 ? 0.5 : -0.5) * size.y,
            centre.z + (k & 4 ? 0.5 : -0.5) * size.z};
}

// Wide screens keep the whole play area in view; tall ones fill their height with the room, floor at the
// bottom edge and ceiling at the top, and crop the sides.
TEST(Framing, EveryEnvironmentIsFramedForEveryScreenShape) {
    for (std::size_t level = 0; level < kEnvironments.size(); ++level) {
        for (const auto& [w, h] : kScreens) {
            const std::string env = kEnvironments[level];
            SCOPED_TRACE(env + " " + std::to_string(w) + "x" + std::to_string(h));
            Session s(Session::ProjectData{});
            s.setPrefs({{"MyLevel", int(level)}});
            const RunResult run = s.play("frames 3\ndump /MainCamera " + env + "/PlayArea\n", "Gameplay",
                                         std::to_string(w) + "x" + std::to_string(h));
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const View view(run.dump("/MainCamera"), w, h);
            const json area = run.dump(env + "/PlayArea");
            const json& framing = area["components"][0]["fields"];
            const V origin = at(area["position"]);
            if (w > h) {
                const V centre = add(origin, at(framing["center"])), size = at(framing["size"]);
                for (int k = 0; k < 8; ++k) {
                    const auto [x, y] = view.ndc(corner(centre, size, k));
                    EXPECT_LE(std::abs(x), 1.0001) << "corner " << k << " is off the side of the screen";
                    EXPECT_LE(std::abs(y), 1.0001) << "corner " << k << " is off the top or bottom";
                }
                continue;
            }
            const V centre = add(origin, at(framing["portraitCenter"])), size = at(framing["portraitSize"]);
            double top = -1e9, bottom = 1e9;
            for (int k = 0; k < 8; ++k) {
                const double y = view.ndc(corner(centre, size, k)).second;
                top = std::max(top, y);
                bottom = std::min(bottom, y);
            }
            EXPECT_NEAR(top, 1, 1e-3) << "the ceiling over the back wall meets the top edge";
            EXPECT_NEAR(bottom, -1, 1e-3) << "the floor at the play area's near edge meets the bottom edge";
            const auto [x, y] = view.ndc(add(origin, at(framing["center"])));
            EXPECT_LE(std::abs(x), 1.0) << "the play area's centre is in view";
            EXPECT_LE(std::abs(y), 1.0);
        }
    }
}

TEST(Framing, ATapInPortraitLandsWhereThePlayerSeesIt) {
    const std::vector<V> floorPoints = {{9, 0, 11}, {2, 0, -10}, {15, 0, 0}, {0, 0, 12}};
    for (const V p : floorPoints) {
        Session s(Session::ProjectData{});
        const RunResult look = s.play("frames 3\ndump /MainCamera\n", "Gameplay", "720x1280");
        ASSERT_EQ(look.exitCode, 0) << look.err;
        const View view(look.dump("/MainCamera"), 720, 1280);
        const auto [x, y] = view.ndc(p);
        char pixel[64];
        // Pixels count from the top left corner, so y is turned over. On 720 by 1280, (0, 0)
        // becomes 360 640 and (0.5, 0.5) becomes 540 320.
        std::snprintf(pixel, sizeof pixel, "%.2f %.2f", 360 * (1 + x), 640 * (1 - y));
        // Play and the rocket button come first so that an attack is armed when the tap arrives;
        // the targeting object then shows where the ray hit.
        const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick "
                                     "/Canvas/GameplayUi/Bottom/Explosives/Rocket\ntap " +
                                         std::string(pixel) + "\nframes 2\ndump /Targeting\n",
                                     "Gameplay", "720x1280");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The ray through that pixel passes through the point (what it hits first may stand in front).
        const V toHit = add(at(run.dump("/Targeting")["position"]), view.eye, -1),
                toPoint = add(p, view.eye, -1);
        const double cosine = dot(toHit, toPoint) / std::sqrt(dot(toHit, toHit) * dot(toPoint, toPoint));
        // A cosine of 0.99999 allows about a quarter of a degree between the two directions.
        EXPECT_GT(cosine, 0.99999) << pixel;
    }
}

} // namespace
