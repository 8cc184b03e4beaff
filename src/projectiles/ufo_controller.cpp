/*
 * Keeps the steering as flags that the direction methods write and onFrame reads, so one call
 * keeps the UFO moving until another changes it. Each direction method sets its own flag, clears
 * the other three and turns movement on.
 */
#include "projectiles/ufo_controller.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(UFOController)

void UFOController::describe(host::ClassBuilder& c) {
    using U = UFOController;
    c.field<&U::speed>("speed");
    c.field<&U::isRight>("isRight");
    c.field<&U::isLeft>("isLeft");
    c.field<&U::isUp>("isUp");
    c.field<&U::isDown>("isDown");
    c.field<&U::CanLerp>("CanLerp");
    c.operation<&U::Right>("Right");
    c.operation<&U::Left>("Left");
    c.operation<&U::Up>("Up");
    c.operation<&U::Down>("Down");
    c.operation<&U::DisableAllMovements>("DisableAllMovements");
}

void UFOController::Right() {
    isRight = true;
    isLeft = isUp = isDown = false;
    CanLerp = true;
}

void UFOController::Left() {
    isLeft = true;
    // Clearing isRight matters most here: onFrame tests it first, so after an earlier Right() the
    // UFO would otherwise keep going right.
    isRight = isUp = isDown = false;
    CanLerp = true;
}

void UFOController::Up() {
    isUp = true;
    isRight = isLeft = isDown = false;
    CanLerp = true;
}

void UFOController::Down() {
    isDown = true;
    isRight = isLeft = isUp = false;
    CanLerp = true;
}

void UFOController::DisableAllMovements() {
    CanLerp = isRight = isLeft = isUp = isDown = false;
}

void UFOController::onFrame() {
    // CanLerp is a separate switch: clearing it alone pauses the UFO with its direction kept,
    // while setting it with no direction flag moves nothing.
    if (!CanLerp) return;
    host::Vector3 direction;
    if (isRight)
        direction = host::Vector3::right();
    else if (isLeft)
        direction = host::Vector3::left();
    else if (isUp)
        direction = host::Vector3::up();
    else if (isDown)
        direction = host::Vector3::down();
    else
        return;
    // Space::Self makes the direction follow the UFO's rotation, so a rolled UFO's up is not the
    // world's up. At speed 30, a frame of 0.02 s moves it 0.6 units.
    transform().translate(direction * (world().time().deltaTime() * speed), host::Space::Self);
}
