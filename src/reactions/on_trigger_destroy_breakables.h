#pragma once

#include "host/scene/component.h"

/// Strips the collider off every "break" collider that enters its trigger; the object stays.
class OnTriggerDestroyBreakables : public host::Component {
  public:
    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);
};
