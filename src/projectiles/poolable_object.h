#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Base of objects that belong to an object pool: Parent names the pool's object. Deactivating the object
/// hands it back to no pool; derived classes may do more.
class PoolableObject : public host::Component {
  public:
    host::Ref<host::SceneObject> Parent;

    void onDeactivate() override {}
    static void describe(host::ClassBuilder& c);
};
