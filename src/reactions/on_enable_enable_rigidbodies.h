#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

#include <vector>

namespace host {
class RigidBody;
} // namespace host

/// Lets a list of bodies fall: gravity goes on for each of them whenever its object is activated.
class OnEnableEnableRigidbodies : public host::Component {
  public:
    std::vector<host::Ref<host::RigidBody>> objs;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
