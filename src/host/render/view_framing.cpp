/*
 * Fits the main camera's view to a box by setting its framing, never its transform. onFrame refits
 * only when the screen size differs from the last fitted one, and deactivation clears the framing.
 */
#include "host/render/view_framing.h"

#include "host/input/input.h"
#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/render/render_components.h"
#include "host/scene/world.h"

#include <algorithm>
#include <cmath>

namespace host {

HOST_COMPONENT(ViewFraming)

namespace {
constexpr float kLowestFieldOfView = 1;
constexpr float kHighestFieldOfView = 150;
constexpr float kNearestCorner = 0.1f; // corners closer than this along the view axis are not fitted
} // namespace

void ViewFraming::describe(ClassBuilder& c) {
    c.field<&ViewFraming::center>("center");
    c.field<&ViewFraming::size>("size");
    c.field<&ViewFraming::maxFieldOfView>("maxFieldOfView");
}

void ViewFraming::onActivate() {
    // Zero matches no real screen size, so the next frame fits again.
    fittedWidth_ = fittedHeight_ = 0;
}

void ViewFraming::onDeactivate() {
    if (Camera* camera = Camera::main(world())) camera->clearFraming();
}

void ViewFraming::onFrame() {
    const int width = world().input().screenWidth(), height = world().input().screenHeight();
    if (width == fittedWidth_ && height == fittedHeight_) return;
    Camera* camera = Camera::main(world());
    // The size is not recorded without a camera, so the fit is retried next frame.
    if (!camera) return;
    fit(*camera, width, height);
    fittedWidth_ = width;
    fittedHeight_ = height;
}

void ViewFraming::fit(Camera& camera, int screenWidth, int screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const float aspect = float(screenWidth) / float(screenHeight);
    const Transform& eye = camera.transform();
    const Quaternion toCamera = eye.rotation().inverse();
    const float configured = std::clamp(camera.fieldOfView, kLowestFieldOfView, kHighestFieldOfView);
    // The configured angle is the lower bound, so a smaller maxFieldOfView cannot narrow the view.
    const float widest = std::clamp(maxFieldOfView, configured, kHighestFieldOfView);
    const float widestTan = std::tan(widest * 0.5f * kDeg2Rad);

    // Each corner in the camera's space (x right, y up, z forward) asks for a half-angle tangent.
    float needed = 0, pullBack = 0;
    for (int k = 0; k < 8; ++k) {
        // The bits of k pick the signs: k = 5 is +x, -y, +z.
        const Vector3 offset{(k & 1 ? 0.5f : -0.5f) * size.x, (k & 2 ? 0.5f : -0.5f) * size.y,
                             (k & 4 ? 0.5f : -0.5f) * size.z};
        const Vector3 p = toCamera * (transform().transformPoint(center + offset) - eye.position());
        // Dividing by the aspect turns a horizontal distance into its vertical equivalent: at
        // aspect 2, x = 4 counts as 2.
        const float sideways = std::max(std::abs(p.y), std::abs(p.x) / aspect);
        if (p.z > kNearestCorner) needed = std::max(needed, sideways / p.z);
        // Moving back by d adds d to the corner's depth, so this solves sideways / (p.z + d) =
        // widestTan. With sideways 10, depth 5 and a tangent of 1, d is 5; a negative result means
        // the corner already fits.
        pullBack = std::max(pullBack, sideways / widestTan - p.z);
    }
    const float neededFov = 2 * std::atan(needed) * kRad2Deg;
    if (neededFov <= configured) {
        camera.setFraming(configured, 0);
    } else if (neededFov <= widest && pullBack <= 0) {
        camera.setFraming(neededFov, 0);
    } else {
        camera.setFraming(widest, std::max(0.0f, pullBack));
    }
}

} // namespace host
