/*
 * Passes pointer presses and releases on its own object to the referenced MousePosition, whose
 * PointerDownCalled and PointerUpCalled start and end the held streams.
 */
#include "attacks/bullets_attack_starter.h"

#include "attacks/mouse_position.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(BulletsAttackStarter)

void BulletsAttackStarter::describe(host::ClassBuilder& c) {
    c.field<&BulletsAttackStarter::MousePosition>("MousePosition");
}

void BulletsAttackStarter::onPointerDown(const host::PointerEvent&) {
    MousePosition->PointerDownCalled();
}

void BulletsAttackStarter::onPointerUp(const host::PointerEvent&) {
    MousePosition->PointerUpCalled();
}
