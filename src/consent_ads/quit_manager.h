#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"

/// Sits in the scene "Quit" and ends the application 2.5 s of game time after its object is activated.
class QuitManager : public host::Component {
  public:
    void onActivate() override;
    host::Routine C1();

    static void describe(host::ClassBuilder& c);
};
