#pragma once

#include "host/meta/settings_record.h"
#include "host/render/render_components.h"

/// A trail's look, shared by many bullets: applied to a bullet's trail renderer at every activation.
class BulletTrailScriptableObject : public host::SettingsRecord {
  public:
    host::Curve WidthCurve;
    float Time = 0.5f;
    float MinVertexDistance = 0.1f;
    host::Gradient ColorGradient;
    host::Material Material;
    int CornerVertices = 0;
    int EndCapVertices = 0;

    /// Gives the trail renderer this look.
    void SetupTrail(host::TrailRenderer& trailRenderer) const;
    static void describe(host::RecordBuilder& r);
};
