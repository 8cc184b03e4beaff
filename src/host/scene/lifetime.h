#pragma once

#include "host/scene/component.h"

namespace host {

/// Removes its object `seconds` of game time after the object first goes live, whether it is active by
/// then or not: the tidy-up of copies that switch themselves off when done (a bullet deactivates itself,
/// which would end any routine that was to remove it).
class Lifetime : public Component {
  public:
    float seconds = 10;

    void onCreate() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
