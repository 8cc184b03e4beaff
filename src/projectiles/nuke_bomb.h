#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Drops a copy of Prefab where it is, at its own rotation, each time the virtual button "Fire1" goes down.
/// The copy is as active as its template.
class NukeBomb : public host::Component {
  public:
    host::Ref<host::SceneObject> Prefab;

    void onFrame() override;
    static void describe(host::ClassBuilder& c);
};
