/*
 * Copies one shared record of trail settings onto a trail renderer, field by field.
 */
#include "projectiles/bullet_trail_scriptable_object.h"

HOST_SETTINGS(BulletTrailScriptableObject)

void BulletTrailScriptableObject::describe(host::RecordBuilder& r) {
    using B = BulletTrailScriptableObject;
    r.field<&B::WidthCurve>("WidthCurve");
    r.field<&B::Time>("Time");
    r.field<&B::MinVertexDistance>("MinVertexDistance");
    r.field<&B::ColorGradient>("ColorGradient");
    r.field<&B::Material>("Material");
    r.field<&B::CornerVertices>("CornerVertices");
    r.field<&B::EndCapVertices>("EndCapVertices");
}

// Overwrites all seven settings, so nothing of an earlier look remains in them. A number changed
// in the record later reaches a trail at its next SetupTrail call.
void BulletTrailScriptableObject::SetupTrail(host::TrailRenderer& trailRenderer) const {
    trailRenderer.widthCurve = WidthCurve;
    // Bullet waits this same Time before it deactivates, which keeps the fade and the wait equal.
    trailRenderer.time = Time;
    trailRenderer.minVertexDistance = MinVertexDistance;
    trailRenderer.colorGradient = ColorGradient;
    trailRenderer.material = Material;
    trailRenderer.cornerVertices = CornerVertices;
    trailRenderer.endCapVertices = EndCapVertices;
}
