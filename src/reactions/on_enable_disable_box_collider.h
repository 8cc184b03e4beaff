#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {
class BoxCollider;
class MeshCollider;
} // namespace host

/// Switches a collider off when its object is activated: `col`, or `col2` with `hasMeshCol`.
class OnEnableDisableBoxCollider : public host::Component {
  public:
    host::Ref<host::BoxCollider> col;
    bool hasMeshCol = false;
    host::Ref<host::MeshCollider> col2;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
