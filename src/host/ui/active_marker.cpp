/*
 * Copies the watched object's activeInHierarchy flag onto the marker's own active flag in onFrame,
 * calling setActive only when the two differ.
 */
#include "host/ui/active_marker.h"

#include "host/meta/class_registry.h"

namespace host {

HOST_COMPONENT(ActiveMarker)

void ActiveMarker::describe(ClassBuilder& c) {
    c.field<&ActiveMarker::watched>("watched");
    c.field<&ActiveMarker::marker>("marker");
}

void ActiveMarker::onFrame() {
    const bool on = watched->activeInHierarchy();
    if (marker->activeSelf() != on) marker->setActive(on);
}

} // namespace host
