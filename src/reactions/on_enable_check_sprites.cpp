/*
 * Writes the one sprite `s1` into each listed image on every activation; the same method is also
 * registered as an operation, and an empty list changes nothing.
 */
#include "reactions/on_enable_check_sprites.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableCheckSprites)

void OnEnableCheckSprites::describe(host::ClassBuilder& c) {
    c.field<&OnEnableCheckSprites::objs>("objs");
    c.field<&OnEnableCheckSprites::s1>("s1");
    c.operation<&OnEnableCheckSprites::ResetSprites>("ResetSprites");
}

void OnEnableCheckSprites::onActivate() {
    ResetSprites();
}

void OnEnableCheckSprites::ResetSprites() {
    for (const auto& image : objs)
        image->sprite = s1;
}
