/*
 * Shifts the object named by ufo when a collider tagged "UFO" enters this trigger. The contact
 * only supplies the tag; the object that moves is the one in the field. One side flag is acted on
 * per entry, tested in the order right, left, up, down, so with several set the first in that
 * order wins.
 */
#include "projectiles/on_trigger_change_ufo_position.h"

#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerChangeUFOPosition)

namespace {
constexpr host::Vector3 kFromRight{0, 0, -130};
constexpr host::Vector3 kFromLeft{0, 0, 130};
constexpr host::Vector3 kFromTop{0, -70, 0}; // the lower boundary's move, the other way
constexpr host::Vector3 kFromBottom{0, 70, 0};
} // namespace

void OnTriggerChangeUFOPosition::describe(host::ClassBuilder& c) {
    using O = OnTriggerChangeUFOPosition;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.field<&O::isRight>("isRight");
    c.field<&O::isLeft>("isLeft");
    c.field<&O::isUp>("isUp");
    c.field<&O::isDown>("isDown");
    c.field<&O::ufo>("ufo");
    c.privateField<&O::sideReported>("sideReported");
}

void OnTriggerChangeUFOPosition::onTriggerEntry(const host::Contact& contact) {
    if (contact.tag != "UFO" || oneTimeUsage) return;
    host::SceneObject& target = *ufo;
    if (!isRight && !isLeft && !isUp && !isDown) {
        // sideReported is set after the first message, so repeated crossings don't fill the log.
        if (!sideReported) {
            world().log().write("OnTriggerChangeUFOPosition on '" + object().name() +
                                "' has no side set; the UFO stays where it is");
            sideReported = true;
        }
        return;
    }
    host::Transform& pose = target.transform();
    if (isRight) {
        // Reads and writes the world position, so the UFO's own rotation has no effect on the
        // offset: from z = 65 it goes to z = -65, with x and y unchanged.
        pose.setPosition(pose.position() + kFromRight);
    } else if (isLeft) {
        pose.setPosition(pose.position() + kFromLeft);
    } else if (isUp) {
        world().log().write("UP CALLED");
        pose.setPosition(pose.position() + kFromTop);
    } else if (isDown) {
        world().log().write("DOWN CALLED");
        pose.setPosition(pose.position() + kFromBottom);
    }
}
