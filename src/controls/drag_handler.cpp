/*
 * Turns pointer presses and releases into the laser attack. Both handlers change three things
 * together: the isDraggingLazer flag, the sound requested from SoundManager and the active state
 * of lazerAttack14, which must be set.
 */
#include "controls/drag_handler.h"

#include "game_flow/sound_manager.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(DragHandler)

void DragHandler::describe(host::ClassBuilder& c) {
    c.field<&DragHandler::isDraggingLazer>("isDraggingLazer");
    c.field<&DragHandler::lazerAttack14>("lazerAttack14");
}

void DragHandler::onPointerDown(const host::PointerEvent&) {
    isDraggingLazer = true;
    SoundManager::request(world(), &SoundManager::StartLazer);
    lazerAttack14->setActive(true);
}

void DragHandler::onPointerUp(const host::PointerEvent&) {
    SoundManager::request(world(), &SoundManager::StopLazer);
    isDraggingLazer = false;
    lazerAttack14->setActive(false);
}
