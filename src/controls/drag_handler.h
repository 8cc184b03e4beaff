#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// The laser attack's press-and-hold handle: the laser shows, with its sound, while the handle is held.
class DragHandler : public host::Component {
  public:
    bool isDraggingLazer = false;
    host::Ref<host::SceneObject> lazerAttack14;

    void onPointerDown(const host::PointerEvent&) override;
    void onPointerUp(const host::PointerEvent&) override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(host::ClassBuilder& c);
};
