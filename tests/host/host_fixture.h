#pragma once

// A whole scene host for one test: platform services, preferences in a throwaway file, recorded audio
// and a world, plus the few helpers every host test needs (frames, scenes from JSON text, the log).
// `world` is the world as its components see it; a test of the World's own insides includes
// host/scene/world.h and reaches it as host.world().

#include "host/audio/audio_system.h"
#include "host/audio/recording_backend.h"
#include "host/meta/class_builder.h"
#include "host/meta/class_registry.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"
#include "host/scene_host.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host::testing {

/// What test components saw, in order. Components are made by the registry without arguments, so they
/// write here; every fixture starts it empty.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}
inline void note(std::string line) {
    journal().push_back(std::move(line));
}

/// Writes every handler it gets to the journal as "LABEL.handler", LABEL being its `label` field or else
/// its object's name. onFrame is written only the first time; `frames` counts them all.
class Tracer : public Component {
  public:
    std::string label;
    int frames = 0;

    void onCreate() override { trace("create"); }
    void onActivate() override { trace("activate"); }
    void onStart() override { trace("start"); }
    void onFrame() override {
        if (frames++ == 0) trace("frame");
    }
    void onDeactivate() override { trace("deactivate"); }
    void onDestroy() override { trace("destroy"); }
    static void describe(ClassBuilder& c);

  protected:
    void trace(std::string_view what) const {
        note((label.empty() ? object().name() : label) + "." + std::string(what));
    }
};

class HostFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    HostFixture();
    ~HostFixture() override { journal().clear(); }

    void runFrames(int n, double seconds = kFrame);

    /// Loads a scene from JSON text named "test.scene.json" in errors.
    [[nodiscard]] ::testing::AssertionResult load(std::string_view json);
    /// Loads a scene that must be refused and returns the error ("" if it loaded).
    [[nodiscard]] std::string loadError(std::string_view json);

    /// The live object at an absolute path; throws (failing the test) when there is none.
    [[nodiscard]] SceneObject& object(std::string_view path) const {
        SceneObject* o = world.find(path);
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        return *o;
    }
    /// The first T on the object at `path`; throws when there is none.
    template <class T> [[nodiscard]] T& component(std::string_view path) const {
        T* c = object(path).findComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + std::string(path));
        return *c;
    }

    [[nodiscard]] const std::vector<std::string>& logLines() const { return platform.log.lines(); }
    [[nodiscard]] static const std::vector<std::string>& seen() { return journal(); }

    static constexpr const char* kSceneFile = "test.scene.json";

    test_support::ScratchFolder temp{"host-test"};
    Platform platform;
    Preferences prefs{temp.path() / "prefs.json", platform.log};
    RecordingAudioBackend audioBackend;
    AudioSystem audio{audioBackend};
    SceneHost host{platform, prefs, audio};
    WorldApi& world;
};

} // namespace host::testing
