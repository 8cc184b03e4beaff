// A session recorded from SDL finger events, as the desktop records one, replays headless in sandbox-run to
// the same world: several fingers at once, each line `touch ID ...`, beside the mouse's `down`/`up`.

#include "headless_replay.h"

#include "app/app_host.h"
#include "app/desktop/input_mapper.h"
#include "app/session_recorder.h"
#include "app/world_digest.h"
#include "host/audio/recording_backend.h"
#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"
#include "host/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kBottom = "/Canvas/GameplayUi/Bottom";

class TouchRecording : public ::testing::Test {
  protected:
    TouchRecording()
        : dir_(std::filesystem::temp_directory_path() / ("sandbox-touch-" + std::to_string(::getpid()))),
          host_(audio_, dir_ / "prefs.json") {
        std::filesystem::create_directories(dir_);
    }
    ~TouchRecording() override { std::filesystem::remove_all(dir_); }

    host::World& world() { return host_.world(); }

    /// One frame as the desktop runs it: the frame's events through the mapper, then the recorder, then
    /// the world. Frame times vary, as real ones do.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        mapper_.beginFrame();
        for (const SDL_Event& e : events)
            mapper_.handle(e);
        const double dt = (frames_++ % 3 == 0) ? 1.0 / 50.0 : 1.0 / 60.0;
        recorder_.frame(dt);
        world().runFrame(dt);
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k)
            frame();
    }

    /// A finger event at a screen pixel.
    SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x / float(world().screenWidth());
        e.tfinger.y = y / float(world().screenHeight());
        return e;
    }
    SDL_Event finger(Uint32 type, SDL_FingerID id, host::Vector2 at) { return finger(type, id, at.x, at.y); }
    /// The centre pixel of a widget.
    host::Vector2 centre(const std::string& path) {
        host::SceneObject* o = world().find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->findComponent<host::RectTransform>()->screenRect().center() : host::Vector2{};
    }
    /// A finger's tap on a widget: down in one frame, up in the next.
    void tap(SDL_FingerID id, const std::string& path) {
        const host::Vector2 at = centre(path);
        frame({finger(SDL_FINGERDOWN, id, at)});
        frame({finger(SDL_FINGERUP, id, at)});
    }

    std::filesystem::path dir_;
    host::RecordingAudioBackend audio_;
    app::AppHost host_;
    app::SessionRecorder recorder_;
    app::InputMapper mapper_{host_.world().input()};
    int frames_ = 0;
};

TEST_F(TouchRecording, SeveralFingersAtOnceReplayToTheSameWorld) {
    const std::filesystem::path data = std::filesystem::path(SANDBOX_SOURCE_DIR) / "data";
    const std::filesystem::path script = dir_ / "touch.session";
    host_.prefs().setInt("DirectPlay", 1); // straight into play
    app::SessionRecorder::Start start{
        "Gameplay", world().screenWidth(), world().screenHeight(), {}, world().time().maximumDeltaTime()};
    for (const auto& [key, value] : host_.prefs().values())
        start.prefs[key] = value;
    std::string error;
    ASSERT_TRUE(recorder_.open(script, start, error)) << error;
    world().input().setListener(&recorder_);
    ASSERT_TRUE(host_.openData(data, error) && host_.loadFirstScene("Gameplay", error)) << error;

    frames(3);
    tap(0, kBottom + "/Tabs/Explosives");
    tap(0, kBottom + "/Explosives/Rocket");
    // One finger pushes the view stick and holds it, while two others tap the room, one of them twice
    // in the same frames as the stick's moves.
    const host::Vector2 stick = centre(kBottom + "/ViewStick");
    frame({finger(SDL_FINGERDOWN, 41, stick)});
    frame({finger(SDL_FINGERMOTION, 41, stick.x + 30, stick.y)});
    frame({finger(SDL_FINGERDOWN, 42, 700, 420), finger(SDL_FINGERMOTION, 41, stick.x + 40, stick.y - 5)});
    frame({finger(SDL_FINGERUP, 42, 700, 420), finger(SDL_FINGERDOWN, 43, 560, 470)});
    frame({finger(SDL_FINGERUP, 43, 562, 471)});
    frames(40);
    frame({finger(SDL_FINGERDOWN, 42, 640, 330), finger(SDL_FINGERUP, 42, 640, 330)});
    frames(60);
    frame({finger(SDL_FINGERUP, 41, stick.x + 40, stick.y - 5)});
    frames(30);
    world().input().setListener(nullptr);
    ASSERT_TRUE(recorder_.close());
    const std::string recorded = app::worldDigest(world());

    std::ifstream in(script);
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_NE(lines.str().find("\ntouch 0 down "), std::string::npos) << lines.str();
    EXPECT_NE(lines.str().find("\ntouch 2 up\n"), std::string::npos) << "a third finger at once";

    const std::string replay = test_support::replayHeadless(SANDBOX_RUN, data, script);
    EXPECT_EQ(test_support::replayedHash(replay), recorded) << replay.substr(0, 2000);
    EXPECT_NE(replay.find("rocketLaunch"), std::string::npos) << "the taps in the room reached the game";
}

} // namespace
