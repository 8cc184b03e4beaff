/*
 * Passes a component's enabling, routines and timed calls on to its world and the world's
 * scheduler. Both are reached through object_, so the component must belong to an object in a
 * world first. Timed calls are scheduled, cancelled and queried through own, so all three settle
 * on the same operation.
 */
#include "host/scene/component.h"

#include "host/meta/class_builder.h"
#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

namespace host {

void Component::describe(ClassBuilder& c) {
    // Writing the field only changes the flag; the hook then tells the world, as setEnabled does.
    c.field<&Component::enabled_>("enabled").afterWrite(
        [](Component& self) { self.object_->world_->setEnabled(self, self.enabled_); });
}

void Component::setEnabled(bool enabled) {
    object_->world_->setEnabled(*this, enabled);
}

void Component::startRoutine(Routine routine) {
    object_->world_->scheduler().start(*this, std::move(routine));
}

bool Component::startRoutine(std::string_view name) {
    const OperationInfo* op = class_->findOperation(name);
    // An operation that takes an argument is refused, since a name alone supplies none.
    if (!op || op->arg != ArgKind::None) {
        world().log().write("no routine " + class_->name + "." + std::string(name) + " on '" +
                            object_->name() + "'");
        return false;
    }
    world().invoke(*this, *op, Arg{});
    return true;
}

void Component::stopAllRoutines() {
    object_->world_->scheduler().stopRoutines(*this);
}

const OperationInfo& Component::own(const detail::OperationRef& ref) const {
    // A subclass's argument-free operation of the same name replaces the one referred to.
    if (class_ == ref.type) return *ref.op;
    const OperationInfo* mine = class_->findOperation(ref.op->name);
    return mine && mine->arg == ArgKind::None ? *mine : *ref.op;
}

void Component::scheduleCall(const detail::OperationRef& ref, double delay, double interval) {
    // A negative interval means a single call; zero still counts as repeating.
    if (interval < 0)
        object_->world_->scheduler().callLater(*this, own(ref), delay);
    else
        object_->world_->scheduler().callRepeating(*this, own(ref), delay, interval);
}

void Component::cancelCallsOf(const detail::OperationRef* ref) {
    object_->world_->scheduler().cancelCalls(*this, ref ? &own(*ref) : nullptr);
}

bool Component::isPending(const detail::OperationRef& ref) const {
    return object_->world_->scheduler().isCallPending(*this, own(ref));
}

} // namespace host
