#pragma once

#include "host/math/vector3.h"
#include "host/render/curves.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {
class Light;
class MeshRenderer;
class ParticleSystem;
} // namespace host

/// A nuclear blast, from the first frame its object is active: the shock wave grows at sizeSpeed per second
/// without limit, the blast light's intensity and range follow their curves over NukeDuration seconds, and
/// the object removes itself 40 s after the blast began, whatever NukeDuration is. Deactivated, the blast
/// holds where it is.
class Nuclear_bomb : public host::Component {
  public:
    float NukeDuration = 40;
    host::Curve SizeCurve;
    float SizeCurve_multiply = 0;
    float LightRadius = 2048;
    host::Curve LightRadius_curve;
    float LightPower = 64;
    host::Curve LightPower_curve;
    float sizeSpeed = 1;
    host::Ref<host::SceneObject> ShockWaveTransform;
    host::Ref<host::Light> BlastLight;
    host::Ref<host::ParticleSystem> blowPart;
    host::Ref<host::MeshRenderer> Mushrom;
    float Emmis_mush = 0;
    float Emmis_steam = 0;
    host::Curve Mat_SizeCurve;
    float _mat_SizeCurve_multiply = 0;

    void onStart() override;
    void onFrame() override;
    static void describe(host::ClassBuilder& c);

  private:
    float CurrentDuration = 0;
    float FinalCurveVaue = 0;
    host::Vector3 finalShockWaveSize;
    float finalShockSizeF = 0;
};
