#pragma once

#include "host/scene/component.h"

/// A marker that scene objects may carry; it has no fields and does nothing.
class SwimController : public host::Component {
  public:
    static void describe(host::ClassBuilder&) {}
};
