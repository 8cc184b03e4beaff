#pragma once

#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace host {

class Camera;

/// The play area that the main camera keeps in view on any screen shape: a box (centre and size in its
/// object's space). While it is active, the camera's view is fitted to it when it becomes active and
/// whenever the screen's size changes: the configured field of view is kept when the box fits, widened up
/// to `maxFieldOfView` when it does not, and past that the eye moves back along the view axis until the box
/// fits. On a screen taller than it is wide, a box of `portraitSize` (at `portraitCenter`), when set, fills
/// the screen's height instead: the view is tilted and its field of view chosen so that the box's top and
/// bottom meet the screen's, and the sides are cropped (a phone held upright shows the room floor to
/// ceiling; the player turns the camera to see the rest). The camera's own pose is untouched, so the
/// game's camera controls work as before, and taps cast their rays through the same fitted view that is
/// drawn.
class ViewFraming : public Component {
  public:
    Vector3 center;
    Vector3 size{10, 10, 10};
    float maxFieldOfView = 80;
    Vector3 portraitCenter;
    Vector3 portraitSize; // zero: tall screens fit `size` like any other

    void onActivate() override;
    void onDeactivate() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

    /// Fits `camera` to the box on a screen of that size.
    void fit(Camera& camera, int screenWidth, int screenHeight) const;

  private:
    /// Fills the screen's height with the portrait box; false when no corner of it lies ahead.
    bool fillHeight(Camera& camera) const;

    int fittedWidth_ = 0, fittedHeight_ = 0;
};

} // namespace host
