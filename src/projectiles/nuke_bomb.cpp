/*
 * Polls the button every frame and copies the template on a press; Prefab is read only after the
 * button test, so idle frames don't need it.
 */
#include "projectiles/nuke_bomb.h"

#include "host/input/input.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(NukeBomb)

void NukeBomb::describe(host::ClassBuilder& c) {
    c.field<&NukeBomb::Prefab>("Prefab");
}

void NukeBomb::onFrame() {
    if (!world().input().buttonDown("Fire1")) return;
    const host::SceneObject& prefab = *Prefab;
    world().copy(prefab, transform().position(), transform().rotation());
}
