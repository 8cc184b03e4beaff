// Boxes drawn as the half that faces the eye must look as the whole boxes do, from wherever the eye is.

#include "app/app_host.h"
#include "host/audio/recording_backend.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include "gl_window.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 180;

class HalfMeshes : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string failed = window_.open("half meshes", kWidth, kHeight);
        ASSERT_TRUE(failed.empty()) << failed;
        camera_ = &add("Camera", {0, 1, -6}, {10, 0, 0});
        camera_->addComponent<host::Camera>();
        add("Sun", {}, {50, -30, 0}).addComponent<host::Light>().kind = host::LightKind::Directional;
        // Turned and stretched boxes around the view.
        for (int i = 0; i < 12; ++i) {
            host::SceneObject& box = add("Box", {float(i % 4) * 1.6f - 2.4f, float(i / 4) * 0.9f - 0.4f, 0},
                                         {float(i * 37 % 90), float(i * 53 % 360), float(i * 11 % 60)});
            box.transform().setLocalScale(
                {0.5f + 0.1f * float(i % 3), 0.4f + 0.2f * float(i % 2), 0.6f + 0.15f * float(i % 4)});
            box.addComponent<host::MeshRenderer>().color = {0.3f + 0.05f * float(i), 0.6f, 0.4f, 1};
        }
        // Square on to the eye, which is level with its top and bottom and with its sides.
        add("Facing", {0, 1, -3}).addComponent<host::MeshRenderer>().color = {0.8f, 0.3f, 0.2f, 1};
        // Near the eye, past the edge of the view on one side.
        add("Near", {-0.9f, 0.6f, -5}, {0, 30, 0}).addComponent<host::MeshRenderer>();
        // The eye inside a box: from within, a whole box shows nothing.
        around_ = &add("Around", {0, 1, -6});
        around_->transform().setLocalScale({0.6f, 0.6f, 0.6f});
        around_->addComponent<host::MeshRenderer>().color = {0.1f, 0.1f, 0.9f, 1};
    }
    void TearDown() override { window_.close(); }

    host::SceneObject& add(const char* name, host::Vector3 at, host::Vector3 euler = {}) {
        host::SceneObject& o = host_.world().createObject(name);
        o.transform().setLocalPosition(at);
        o.transform().setLocalRotation(host::Quaternion::fromEuler(euler.x, euler.y, euler.z));
        return o;
    }
    std::vector<unsigned char> picture(bool halves) {
        host::GlRenderer renderer;
        renderer.setHalfMeshes(halves);
        renderer.draw(host_.world(), kWidth, kHeight);
        return host::GlRenderer::readPixels(kWidth, kHeight);
    }
    /// Pixels whose colour differs between the two by more than a step of rounding.
    std::size_t halvesDiffer() {
        const std::vector<unsigned char> halves = picture(true), whole = picture(false);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < halves.size(); i += 3) {
            int most = 0;
            for (std::size_t c = 0; c < 3; ++c)
                most = std::max(most, std::abs(int(halves[i + c]) - int(whole[i + c])));
            differ += most > 1;
        }
        return differ;
    }

    test_support::ScratchFolder scratch_{"sandbox-half-meshes"};
    host::RecordingAudioBackend audio_;
    app::AppHost host_{audio_, scratch_ / "prefs.json"};
    test_support::GlWindow window_;
    host::SceneObject* camera_ = nullptr;
    host::SceneObject* around_ = nullptr;
};

TEST_F(HalfMeshes, LookTheSameAsWholeMeshesFromAnywhere) {
    const struct {
        host::Vector3 eye, euler;
    } views[] = {{{0, 1, -6}, {10, 0, 0}},         // straight on, the eye within the box around it
                 {{4, 3, 3}, {30, 225, 0}},        // from above and behind
                 {{-5, -1.5f, -1}, {-15, 80, 0}}}; // from below, beside the row
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.eye.x << ", " << v.eye.y << ", " << v.eye.z);
        camera_->transform().setLocalPosition(v.eye);
        camera_->transform().setLocalRotation(host::Quaternion::fromEuler(v.euler.x, v.euler.y, v.euler.z));
        around_->transform().setLocalPosition(v.eye);
        // A pixel whose centre lies on an edge may go to the face on either side of it: the halves' faces
        // are split into triangles along other diagonals.
        EXPECT_LE(halvesDiffer(), 4u);
    }
}

} // namespace
