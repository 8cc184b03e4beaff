// The desktop window end to end: `sandbox` draws the demo scene under a virtual X display and writes its
// last frame as PNG, which is checked against what the scene says should be where. Run through
// with_xvfb.sh, which provides DISPLAY.

#include "headless_replay.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Rgb {
    int r, g, b;
};

/// The demo scene's sky (its camera's backgroundColor) and its "Drop a box" button's Image colour.
constexpr Rgb kSky{135, 189, 235};
constexpr Rgb kButtonOrange{242, 140, 38};

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
    [[nodiscard]] Rgb at(int x, int y) const {
        const unsigned char* p = pixels.get() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
};

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// How many of the sampled pixels around the centre show lit geometry, neither sky nor unlit black.
struct Sampled {
    int lit = 0, total = 0;
};
Sampled litAroundTheCentre(const Picture& p) {
    Sampled s;
    for (int y = 320; y <= 400; y += 4)
        for (int x = 600; x <= 680; x += 4, ++s.total) {
            const Rgb c = p.at(x, y);
            if (distance(c, kSky) > 30 && std::max({c.r, c.g, c.b}) > 50) ++s.lit;
        }
    return s;
}

class Window : public ::testing::Test {
  protected:
    test_support::ScratchFolder scratch_{"sandbox-window"};
    const std::filesystem::path& dir_ = scratch_.path();

    /// Runs the game for `frames` frames in a window of that size and reads the last frame; the game's
    /// output goes to `output` when given.
    Picture shoot(int width, int height, int frames = 40, const std::string& extra = "",
                  std::string* output = nullptr, const std::string& data = "data --scene Demo") {
        const std::filesystem::path png =
            dir_ / ("shot-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const char* preload = std::getenv("SANDBOX_PRELOAD"); // set by the build for sanitizer runs
        const std::string env = preload ? std::string("LD_PRELOAD='") + preload + "' " : std::string();
        const std::string command = env + "SDL_AUDIODRIVER=dummy '" + SANDBOX_EXE + "' --data " +
                                    SANDBOX_SOURCE_DIR + "/" + data + " --prefs '" +
                                    (dir_ / "prefs.json").string() + "' --windowed " + size + " --frames " +
                                    std::to_string(frames) + " --screenshot '" + png.string() + "' " + extra +
                                    " >'" + (dir_ / "output.txt").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command;
        if (output) {
            std::ifstream in(dir_ / "output.txt");
            *output = std::string(std::istreambuf_iterator<char>(in), {});
        }
        Picture p;
        int channels = 0;
        p.pixels.reset(stbi_load(png.string().c_str(), &p.width, &p.height, &channels, 3));
        EXPECT_TRUE(p.pixels) << png << " cannot be read";
        return p;
    }

    /// The centre of the "Drop a box" button as its RectTransform places it: anchor (0.5, 0), position
    /// (0, 70) interface units, at the interface scale of the screen.
    static std::pair<float, float> buttonCentre(int width, int height, float& scale) {
        scale = std::sqrt(float(width) * float(height) / (1280.0f * 720.0f));
        return {0.5f * float(width), float(height) - 70 * scale};
    }

    /// A run of the game in the gameplay scene, recorded, and its recording played in sandbox-run.
    struct Replayed {
        std::string game, script, replay;
        std::string recorded; // the world hash the game printed as it ended
    };
    /// Runs the game at 1280x720 without vsync for `frames` frames with `input` (--tap and --touch
    /// options), recording the session, then replays the recording headless.
    Replayed recordAndReplay(int frames, const std::string& input) {
        const std::filesystem::path script = dir_ / "recorded.session";
        const char* preload = std::getenv("SANDBOX_PRELOAD");
        const std::string env = preload ? std::string("LD_PRELOAD='") + preload + "' " : std::string();
        const std::filesystem::path data = std::filesystem::path(SANDBOX_SOURCE_DIR) / "data";
        Replayed run;
        run.game = test_support::commandOutput(
            env + "SDL_AUDIODRIVER=dummy '" + SANDBOX_EXE + "' --data '" + data.string() +
            "' --scene Gameplay --prefs '" + (dir_ / "prefs.json").string() +
            "' --windowed 1280x720 --no-vsync --frames " + std::to_string(frames) + " --record '" +
            script.string() + "' " + input + " 2>/dev/null");
        run.recorded = test_support::hashAfter(run.game, "world hash ");
        std::ifstream in(script);
        run.script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        run.replay = test_support::replayHeadless(SANDBOX_RUN, data, script);
        return run;
    }

    int shots_ = 0;
};

TEST_F(Window, LandscapeShowsSkyLitSceneAndTheButton) {
    const Picture p = shoot(1280, 720);
    ASSERT_TRUE(p.pixels);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);

    for (Rgb corner : {p.at(4, 4), p.at(1275, 4)})
        EXPECT_LE(distance(corner, kSky), 3) << "sky " << describe(corner);

    const auto [lit, total] = litAroundTheCentre(p);
    EXPECT_GT(lit, total * 9 / 10) << lit << " of " << total;

    float scale = 0;
    const auto [cx, cy] = buttonCentre(1280, 720, scale);
    EXPECT_EQ(cx, 640);
    EXPECT_EQ(cy, 650);
    // Inside the button (260 x 80) but clear of its label and its rim.
    for (auto [dx, dy] : {std::pair{-110, 0}, std::pair{110, 0}, std::pair{0, -30}, std::pair{0, 30}}) {
        const Rgb c = p.at(int(cx) + dx, int(cy) + dy);
        EXPECT_LE(distance(c, kButtonOrange), 6) << "button at +" << dx << ",+" << dy << " " << describe(c);
    }
    // Its white label in the middle, and sky-free floor just outside it.
    int white = 0;
    for (int x = int(cx) - 80; x <= int(cx) + 80; ++x)
        white += distance(p.at(x, int(cy)), {255, 255, 255}) < 40;
    EXPECT_GT(white, 10) << "the label's letters";
    EXPECT_GT(distance(p.at(int(cx) - 140, int(cy)), kButtonOrange), 40) << "left of the button";
}

TEST_F(Window, PortraitPhoneKeepsTheButtonWhereItsRectPutsIt) {
    const Picture p = shoot(720, 1280);
    ASSERT_TRUE(p.pixels);
    ASSERT_EQ(p.width, 720);
    ASSERT_EQ(p.height, 1280);
    EXPECT_LE(distance(p.at(4, 4), kSky), 3) << describe(p.at(4, 4));
    float scale = 0;
    const auto [cx, cy] = buttonCentre(720, 1280, scale);
    EXPECT_EQ(cx, 360);
    EXPECT_EQ(cy, 1210);
    // The left half: the speed slider, anchored to the right edge, sits over the right half here.
    for (auto [dx, dy] : {std::pair{-110, 0}, std::pair{-60, -30}, std::pair{-60, 30}}) {
        const Rgb c = p.at(int(cx) + dx, int(cy) + dy);
        EXPECT_LE(distance(c, kButtonOrange), 6) << "button at " << dx << "," << dy << " " << describe(c);
    }
}

TEST_F(Window, ATapOnTheButtonGoesThroughTheWindowsEventsToItsBinding) {
    // The counter above reads "Boxes dropped: 0" until the button's binding runs.
    const Picture before = shoot(1280, 720, 20);
    const Picture after = shoot(1280, 720, 20, "--tap 5,640,650");
    ASSERT_TRUE(before.pixels && after.pixels);
    int changed = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 430; x < 850; ++x)
            changed += distance(before.at(x, y), after.at(x, y)) > 60;
    EXPECT_GT(changed, 20) << "the counter's text changed";
    EXPECT_LE(distance(after.at(530, 650), kButtonOrange), 6) << "released: the button is not left pressed";
}

TEST_F(Window, ExtremeLensAndParticleSettingsAreDrawnWithinRange) {
    // A camera with no field of view and no depth, and a particle system at the edge of float range: the
    // build with the undefined-behaviour sanitizer stops the game at the first undefined operation.
    const Picture p = shoot(320, 240, 10, "", nullptr, "tests/desktop/window/data");
    EXPECT_TRUE(p.pixels);
}

TEST_F(Window, PreferencesThatAreNotARegularFileAreRefused) {
    const std::filesystem::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string command = "SDL_AUDIODRIVER=dummy '" + std::string(SANDBOX_EXE) + "' --data '" +
                                SANDBOX_SOURCE_DIR + "/data' --scene Demo --prefs '" + fifo.string() +
                                "' --frames 1 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << command;
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "fifo.damaged"));
}

// The advertising scenario's scene: "Break" at (420, 360) shows the interstitial, "Load reward" sits at
// (640, 360) under the card, and the card's close button is in the top-right corner.
constexpr const char* kAdsScene = "tests/scenarios/ads/data --scene Ads";
constexpr Rgb kCard{245, 246, 250};

TEST_F(Window, AnInterstitialCoversTheScreenAndTakesTheInputUntilClosed) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        const int breakX = width / 2 - 220, middleY = height / 2;
        const int panelX =
            width / 2 - std::min(width - 40, 760) / 2 + 12; // inside the card's panel, left of its text
        std::string output;
        const Picture card =
            shoot(width, height, 110, "--tap 90," + std::to_string(breakX) + "," + std::to_string(middleY),
                  &output, kAdsScene);
        ASSERT_TRUE(card.pixels);
        EXPECT_NE(output.find("Interstitial ad opening."), std::string::npos) << output;
        EXPECT_LE(distance(card.at(panelX, middleY), kCard), 4) << describe(card.at(panelX, middleY));
        EXPECT_LE(distance(card.at(width - 34, 56), kCard), 4) << "the close button, inside the screen";
        EXPECT_LE(distance(card.at(4, height - 4), {22, 27, 38}), 4) << "nothing of the game shows";

        // A tap on the button under the card does nothing; the close button closes it.
        const std::string taps = "--tap 90," + std::to_string(breakX) + "," + std::to_string(middleY) +
                                 " --tap 100," + std::to_string(width / 2) + "," + std::to_string(middleY) +
                                 " --tap 106," + std::to_string(width - 56) + ",56";
        const Picture after = shoot(width, height, 120, taps, &output, kAdsScene);
        ASSERT_TRUE(after.pixels);
        EXPECT_NE(output.find("Interstitial ad closed."), std::string::npos) << output;
        EXPECT_EQ(output.find("Requesting Rewarded ad."), std::string::npos)
            << "the tap under the card went through";
        EXPECT_GT(distance(after.at(panelX, middleY), kCard), 40) << "the card is gone";
    }
}

// What a command printed, or empty when it could not be run.
TEST_F(Window, ARecordedSessionReplaysHeadlessToTheSameWorld) {
    // Into the gameplay scene's play, a rocket at the guard's desk and a grenade at the crates, with real
    // frame times: the replay must see the same frames and input and end in the same world.
    const Replayed run = recordAndReplay(240, "--tap 10,640,570 --tap 30,360,658 --tap 50,1135,493 "
                                              "--tap 120,640,658 --tap 140,330,420");
    ASSERT_EQ(run.recorded.size(), 16u) << run.game;
    EXPECT_EQ(test_support::replayedHash(run.replay), run.recorded) << run.replay.substr(0, 2000);
    EXPECT_NE(run.replay.find("rocketLaunch"), std::string::npos) << "the taps reached the game";
}

TEST_F(Window, ARecordedSessionOfSeveralFingersAtOnceReplaysToTheSameWorld) {
    // Straight into play, the tank armed with two clicks, then its two sticks held by two fingers at once
    // (driving right and aiming up) while a third finger taps the room, all through SDL's finger events.
    {
        std::ofstream prefs(dir_ / "prefs.json");
        prefs << R"({"DirectPlay": 1})";
    }
    const Replayed run =
        recordAndReplay(200, "--tap 10,640,570 --tap 20,920,658 --touch 40,150,7,130,380,190,380 "
                             "--touch 45,170,8,1150,380,1150,320 --touch 90,92,9,640,300,640,300");
    ASSERT_EQ(run.recorded.size(), 16u) << run.game;
    EXPECT_NE(run.script.find("touch 2 down 640 300"), std::string::npos)
        << "a third finger, with an id of its own";
    EXPECT_EQ(test_support::replayedHash(run.replay), run.recorded) << run.replay.substr(0, 2000);
}

} // namespace

namespace {

TEST_F(Window, AScaledSceneLeavesTheWidgetsAtFullResolution) {
    // The low quality draws the 3D scene at 0.7 of the window's size; the widgets are painted after it is
    // scaled up, so the button keeps its exact colour to its edges, and the lit scene still fills the view.
    const Picture p = shoot(1280, 720, 40, "--quality low");
    ASSERT_TRUE(p.pixels);
    ASSERT_EQ(p.width, 1280);
    for (Rgb corner : {p.at(4, 4), p.at(1275, 4), p.at(4, 300)})
        EXPECT_LE(distance(corner, kSky), 3) << "sky " << describe(corner);
    const auto [lit, total] = litAroundTheCentre(p);
    EXPECT_GT(lit, total * 9 / 10) << lit << " of " << total;
    // Two pixels inside the button's left and right edges (260 units wide, centred on x = 640).
    for (int x : {640 - 128, 640 + 127}) {
        const Rgb c = p.at(x, 650);
        EXPECT_LE(distance(c, kButtonOrange), 6) << "button at x " << x << " " << describe(c);
    }
}

TEST_F(Window, TheShadowMapIsDrawnAgainOnlyWhenSomethingThatCastsMoves) {
    // A scene of its own: a sun, a floor and a box, and in the second run a box that falls onto the floor
    // (from low enough that its shadow is on the map from the start: a caster outside the light's volume
    // is not drawn into the map).
    const std::filesystem::path data = dir_ / "data";
    std::filesystem::create_directories(data / "scenes");
    auto write = [](const std::filesystem::path& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr) << path;
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    write(data / "scenes/build.json", R"({"scenes": ["Still", "Falling"]})");
    const std::string still =
        R"({"name": "Camera", "position": [0, 4, -8], "rotation": [20, 0, 0], "components": [{"type": "Camera"}]},
           {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "kind": "directional"}]},
           {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20],
            "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "BoxCollider"}]},
           {"name": "Box", "position": [1, 0.5, 0], "components": [{"type": "MeshRenderer", "mesh": "box"}]})";
    write(data / "scenes/Still.scene.json", R"({"name": "Still", "objects": [)" + still + "]}");
    write(
        data / "scenes/Falling.scene.json",
        R"({"name": "Falling", "objects": [)" + still +
            R"(, {"name": "Drop", "position": [-1, 6, 0], "components": [{"type": "MeshRenderer", "mesh": "box"},
                 {"type": "BoxCollider"}, {"type": "RigidBody"}]}]})");
    const char* preload = std::getenv("SANDBOX_PRELOAD");
    const std::string env = preload ? std::string("LD_PRELOAD='") + preload + "' " : std::string();
    auto drawnMaps = [&](const std::string& scene) {
        const std::string text = test_support::commandOutput(
            env + "SDL_AUDIODRIVER=dummy '" + SANDBOX_EXE + "' --data '" + data.string() + "' --scene " +
            scene + " --prefs '" + (dir_ / "prefs.json").string() +
            "' --windowed 320x180 --fps --frames 80 --quality high 2>/dev/null");
        const std::size_t at = text.find("shadow_maps_drawn=");
        EXPECT_NE(at, std::string::npos) << text;
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 18);
    };
    EXPECT_EQ(drawnMaps("Still"), 0) << "of the 60 frames measured, after the first 20";
    EXPECT_GT(drawnMaps("Falling"), 0);
}

} // namespace
