// The renderer against a live GL context (a hidden window under a virtual X display, from with_xvfb.sh):
// the shadow map that is mended frame to frame must give the picture a map drawn from scratch gives.

#include "app/app_host.h"
#include "host/audio/recording_backend.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include "gl_window.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 180;

class ShadowMap : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string failed = window_.open("shadow map", kWidth, kHeight);
        ASSERT_TRUE(failed.empty()) << failed;

        add("Camera", {0, 4, -8}, {20, 0, 0}).addComponent<host::Camera>();
        add("Sun", {}, {50, -30, 0}).addComponent<host::Light>().kind = host::LightKind::Directional;
        host::SceneObject& floor = add("Floor", {0, -0.5f, 0});
        floor.transform().setLocalScale({20, 1, 20});
        floor.addComponent<host::MeshRenderer>();
        // A row of still boxes and two that will move among them.
        for (int i = 0; i < 12; ++i)
            add("Box", {float(i % 4) * 1.5f - 2.5f, 0.5f, float(i / 4) * 1.5f - 1})
                .addComponent<host::MeshRenderer>();
        first_ = &add("First", {-3, 0.5f, -2.5f});
        first_->addComponent<host::MeshRenderer>().mesh = "cylinder";
        second_ = &add("Second", {2, 0.5f, -2.5f});
        second_->addComponent<host::MeshRenderer>().mesh = "wedge";
    }
    void TearDown() override {
        renderer_.reset();
        window_.close();
    }

    host::SceneObject& add(const char* name, host::Vector3 at, host::Vector3 euler = {}) {
        host::SceneObject& o = host_.world().createObject(name);
        o.transform().setLocalPosition(at);
        o.transform().setLocalRotation(host::Quaternion::fromEuler(euler.x, euler.y, euler.z));
        return o;
    }

    /// One frame of the renderer that lives through the test.
    const host::RenderStats& frame() {
        if (!renderer_) renderer_ = std::make_unique<host::GlRenderer>();
        renderer_->draw(host_.world(), kWidth, kHeight);
        return renderer_->stats();
    }
    /// The same scene as a renderer of its own draws it in its first frame, shadow map and all.
    std::vector<unsigned char> drawnFromScratch() {
        host::GlRenderer fresh;
        fresh.draw(host_.world(), kWidth, kHeight);
        return host::GlRenderer::readPixels(kWidth, kHeight);
    }
    /// The pixels that differ between the kept renderer's picture now and one drawn from scratch.
    std::size_t differsFromScratch() {
        frame();
        const std::vector<unsigned char> kept = host::GlRenderer::readPixels(kWidth, kHeight);
        const std::vector<unsigned char> fresh = drawnFromScratch();
        std::size_t differ = 0;
        for (std::size_t i = 0; i < kept.size(); i += 3)
            differ += kept[i] != fresh[i] || kept[i + 1] != fresh[i + 1] || kept[i + 2] != fresh[i + 2];
        return differ;
    }

    test_support::ScratchFolder scratch_{"sandbox-shadow-map"};
    host::RecordingAudioBackend audio_;
    app::AppHost host_{audio_, scratch_ / "prefs.json"};
    test_support::GlWindow window_;
    std::unique_ptr<host::GlRenderer> renderer_;
    host::SceneObject* first_ = nullptr;
    host::SceneObject* second_ = nullptr;
};

TEST_F(ShadowMap, WhileAFewCastersMoveOnlyTheyAreDrawnAndThePictureIsAsIfAllWere) {
    EXPECT_TRUE(frame().shadowMapDrawn);
    EXPECT_FALSE(frame().shadowMapDrawn) << "nothing moved";

    // The first one moves, frame after frame, past the still boxes' shadows.
    std::size_t drawnWhileMoving = 0;
    for (int f = 1; f <= 20; ++f) {
        first_->transform().setLocalPosition({-3 + 0.3f * float(f), 0.5f + 0.05f * float(f % 3), -2.5f});
        first_->transform().setLocalRotation(host::Quaternion::fromEuler(float(f) * 9, 0, float(f) * 4));
        const host::RenderStats& s = frame();
        EXPECT_TRUE(s.shadowMapDrawn) << "frame " << f;
        if (f > 1) drawnWhileMoving = std::max(drawnWhileMoving, s.shadowCastersDrawn);
    }
    EXPECT_EQ(drawnWhileMoving, 1u) << "only the mover, over the still ones kept";
    EXPECT_EQ(differsFromScratch(), 0u) << "after the first one moved";

    // It rests; then the second moves, and the first, settled, goes back among the still ones.
    for (int f = 0; f < 40; ++f)
        frame();
    for (int f = 0; f < 3; ++f) {
        second_->transform().setLocalPosition({2 - 0.4f * float(f), 0.5f, -2.5f + 0.2f * float(f)});
        EXPECT_EQ(differsFromScratch(), 0u) << "the second one's frame " << f;
    }
    first_->transform().setLocalPosition({-3, 0.5f, -2.5f});
    EXPECT_EQ(differsFromScratch(), 0u) << "both moved in one frame";
    // A caster gone is a map drawn whole again.
    host_.world().destroy(*second_);
    host_.world().runFrame(1.0f / 60);
    EXPECT_EQ(differsFromScratch(), 0u) << "after the second one went";
}

} // namespace
