/*
 * Fits the main camera's view to a box by setting a framing on the camera, whose own pose and
 * field of view are only read. onFrame does the work, and only when the screen size differs from
 * the last one fitted. fit first offers a tall screen to fillHeight, then falls back to widening
 * the view and moving the eye back.
 */
#include "host/render/view_framing.h"

#include "host/input/input.h"
#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/render/render_components.h"
#include "host/scene/world_api.h"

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
    c.field<&ViewFraming::portraitCenter>("portraitCenter");
    c.field<&ViewFraming::portraitSize>("portraitSize");
}

void ViewFraming::onActivate() {
    // A real screen never measures zero, so the next onFrame fits again even if the size is
    // unchanged.
    fittedWidth_ = fittedHeight_ = 0;
}

void ViewFraming::onDeactivate() {
    if (Camera* camera = Camera::main(world())) camera->clearFraming();
}

void ViewFraming::onFrame() {
    const int width = world().input().screenWidth(), height = world().input().screenHeight();
    if (width == fittedWidth_ && height == fittedHeight_) return;
    Camera* camera = Camera::main(world());
    // Leaves before the size is stored, so the fit is tried again each frame until there is a main
    // camera.
    if (!camera) return;
    fit(*camera, width, height);
    fittedWidth_ = width;
    fittedHeight_ = height;
}

void ViewFraming::fit(Camera& camera, int screenWidth, int screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    const bool hasPortraitBox = portraitSize.x > 0 && portraitSize.y > 0 && portraitSize.z > 0;
    if (screenHeight > screenWidth && hasPortraitBox && fillHeight(camera)) return;
    const float aspect = float(screenWidth) / float(screenHeight);
    const Transform& eye = camera.transform();
    const Quaternion toCamera = eye.rotation().inverse();
    const float configured = std::clamp(camera.fieldOfView, kLowestFieldOfView, kHighestFieldOfView);
    // The configured angle is the lower bound, so a smaller maxFieldOfView can't narrow the view.
    const float widest = std::clamp(maxFieldOfView, configured, kHighestFieldOfView);
    const float widestTan = std::tan(widest * 0.5f * kDeg2Rad);

    // Each corner in the camera's space (x right, y up, z forward) asks for a half-angle tangent.
    float needed = 0, pullBack = 0;
    // The three low bits of k pick the signs of x, y and z: k = 5 is the corner at +x, -y, +z.
    for (int k = 0; k < 8; ++k) {
        const Vector3 offset{(k & 1 ? 0.5f : -0.5f) * size.x, (k & 2 ? 0.5f : -0.5f) * size.y,
                             (k & 4 ? 0.5f : -0.5f) * size.z};
        const Vector3 p = toCamera * (transform().transformPoint(center + offset) - eye.position());
        // Dividing by the aspect turns a horizontal extent into the vertical one that asks for the
        // same field of view: at aspect 2, x = 4 counts as y = 2.
        const float sideways = std::max(std::abs(p.y), std::abs(p.x) / aspect);
        if (p.z > kNearestCorner) needed = std::max(needed, sideways / p.z);
        // Moving back by d adds d to p.z, so the corner fits once sideways / (p.z + d) is at most
        // widestTan. With sideways 6, depth 4 and tangent 1, d is 2.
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

bool ViewFraming::fillHeight(Camera& camera) const {
    const Transform& eye = camera.transform();
    const Quaternion toCamera = eye.rotation().inverse();
    // The angles above (positive) and below the camera's own axis of the box's corners ahead of it.
    float top = -90, bottom = 90;
    bool ahead = false;
    for (int k = 0; k < 8; ++k) {
        const Vector3 offset{(k & 1 ? 0.5f : -0.5f) * portraitSize.x, (k & 2 ? 0.5f : -0.5f) * portraitSize.y,
                             (k & 4 ? 0.5f : -0.5f) * portraitSize.z};
        const Vector3 p = toCamera * (transform().transformPoint(portraitCenter + offset) - eye.position());
        // A corner behind the eye would give an angle beyond 90 degrees and distort the span.
        if (p.z <= kNearestCorner) continue;
        const float angle = std::atan2(p.y, p.z) * kRad2Deg;
        top = std::max(top, angle);
        bottom = std::min(bottom, angle);
        ahead = true;
    }
    if (!ahead) return false;
    // Corners reaching 10 degrees above the axis and 30 below give a field of view of 40 and a
    // downward pitch of 10.
    const float widest = std::clamp(maxFieldOfView, kLowestFieldOfView, kHighestFieldOfView);
    // Tilted to the middle of the two (a positive pitch looks down), and just wide enough for both.
    camera.setFraming(std::clamp(top - bottom, kLowestFieldOfView, widest), 0, -(top + bottom) / 2);
    return true;
}

} // namespace host
