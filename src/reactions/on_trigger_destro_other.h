#pragma once

#include "host/scene/component.h"

/// Destroys whatever enters its trigger, whatever its tag: the entering collider with its scene object.
class OnTriggerDestroOther : public host::Component {
  public:
    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);
};
