/*
 * Runs a blast from two running totals, both advanced by frame time: the shock wave's scale, which
 * has no upper bound, and the elapsed time, which progress() turns into a fraction for sampling
 * the light curves. The two are independent, so changing NukeDuration reshapes the light but not
 * the wave. The elapsed time also decides when the object is removed.
 */
#include "projectiles/nuclear_bomb.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/render/render_components.h"
#include "host/scene/world_api.h"

#include <cmath>

HOST_COMPONENT(Nuclear_bomb)

namespace {
constexpr float kRemoveAfter = 40; // seconds, whatever NukeDuration says

/// How far the blast has run, 0 to 1. A duration that is not above 0 has no course to run: the blast is
/// at its end from the start, rather than at the NaN or infinity that the division would give.
float progress(float elapsed, float duration) {
    // Written as a negation so that a NaN duration also ends here, since comparing with NaN gives
    // false.
    if (!(duration > 0)) return 1;
    return host::clamp01(elapsed / duration);
}
} // namespace

void Nuclear_bomb::describe(host::ClassBuilder& c) {
    using N = Nuclear_bomb;
    c.field<&N::NukeDuration>("NukeDuration");
    c.privateField<&N::CurrentDuration>("CurrentDuration");
    c.field<&N::SizeCurve>("SizeCurve");
    c.field<&N::SizeCurve_multiply>("SizeCurve_multiply");
    c.field<&N::LightRadius>("LightRadius");
    c.field<&N::LightRadius_curve>("LightRadius_curve");
    c.field<&N::LightPower>("LightPower");
    c.field<&N::LightPower_curve>("LightPower_curve");
    c.privateField<&N::FinalCurveVaue>("FinalCurveVaue");
    c.privateField<&N::finalShockWaveSize>("finalShockWaveSize");
    c.field<&N::sizeSpeed>("sizeSpeed");
    c.privateField<&N::finalShockSizeF>("finalShockSizeF");
    c.field<&N::ShockWaveTransform>("ShockWaveTransform");
    c.field<&N::BlastLight>("BlastLight");
    c.field<&N::blowPart>("blowPart");
    c.field<&N::Mushrom>("Mushrom");
    c.field<&N::Emmis_mush>("Emmis_mush");
    c.field<&N::Emmis_steam>("Emmis_steam");
    c.field<&N::Mat_SizeCurve>("Mat_SizeCurve");
    c.field<&N::_mat_SizeCurve_multiply>("_mat_SizeCurve_multiply");
}

void Nuclear_bomb::onStart() {
    finalShockWaveSize = host::Vector3::zero();
    CurrentDuration = 0;
    finalShockSizeF = 0;
}

void Nuclear_bomb::onFrame() {
    const float dt = world().time().deltaTime();
    finalShockSizeF += dt * sizeSpeed;
    finalShockWaveSize = {finalShockSizeF, finalShockSizeF, finalShockSizeF};
    ShockWaveTransform->transform().setLocalScale(finalShockWaveSize);

    // Advanced before the curves are sampled, so the first frame already shows the blast one frame
    // in.
    CurrentDuration += dt;
    const float t = progress(CurrentDuration, NukeDuration);
    FinalCurveVaue = t;
    host::Light& light = *BlastLight;
    light.intensity = LightPower * LightPower_curve.evaluate(t);
    // Interpolates from LightRadius down to 0, so the curve gives the share of the range that is
    // lost: with 2048, a curve value of 0 leaves 2048, 0.25 leaves 1536 and 1 leaves 0. The clamp
    // keeps the range from going negative or above LightRadius.
    light.range = LightRadius + (0 - LightRadius) * host::clamp01(LightRadius_curve.evaluate(t));

    // With NukeDuration 10 the light holds its final values from 10 s on while the wave keeps
    // growing; with 60 the object goes at about two thirds of the curves.
    if (CurrentDuration > kRemoveAfter) world().destroy(object());
}
