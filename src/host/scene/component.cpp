/*
 * Forwards a component's requests to the world and its scheduler, resolving operation names
 * through the class's metadata first. Calls by name work only for operations without an argument;
 * starting or scheduling an unknown name is logged and otherwise has no effect.
 */
#include "host/scene/component.h"

#include "host/meta/class_builder.h"
#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

namespace host {

void Component::describe(ClassBuilder& c) {
    // The write has already changed enabled_ when the hook runs; the hook passes the new value to
    // the same world call that setEnabled uses.
    c.field<&Component::enabled_>("enabled").afterWrite(
        [](Component& self) { self.world().setEnabled(self, self.enabled_); });
}

void Component::setEnabled(bool enabled) {
    world().setEnabled(*this, enabled);
}

void Component::startRoutine(Routine routine) {
    world().scheduler().start(*this, std::move(routine));
}

bool Component::startRoutine(std::string_view name) {
    const OperationInfo* op = class_->findOperation(name);
    if (!op || op->arg != ArgKind::None) {
        world().log().write("no routine " + class_->name + "." + std::string(name) + " on '" +
                            object_->name() + "'");
        return false;
    }
    // True means the operation was found and invoked, and says nothing of its outcome.
    world().invoke(*this, *op, Arg{});
    return true;
}

void Component::stopAllRoutines() {
    world().scheduler().stopRoutines(*this);
}

namespace {
// Returns null after logging, so the callers below simply schedule nothing.
const OperationInfo* callable(const Component& c, std::string_view name) {
    const OperationInfo* op = c.classInfo().findOperation(name);
    if (!op || op->arg != ArgKind::None) {
        c.world().log().write("no operation " + c.classInfo().name + "." + std::string(name) +
                              " to call on '" + c.object().name() + "'");
        return nullptr;
    }
    return op;
}
} // namespace

void Component::callLater(std::string_view name, double delay) {
    if (const OperationInfo* op = callable(*this, name)) world().scheduler().callLater(*this, *op, delay);
}

void Component::callRepeating(std::string_view name, double delay, double interval) {
    if (const OperationInfo* op = callable(*this, name))
        world().scheduler().callRepeating(*this, *op, delay, interval);
}

void Component::cancelCalls(std::string_view name) {
    // An unknown name must stop here: a null operation is what the overload without a name passes
    // to the scheduler.
    if (const OperationInfo* op = class_->findOperation(name)) world().scheduler().cancelCalls(*this, op);
}

void Component::cancelCalls() {
    world().scheduler().cancelCalls(*this, nullptr);
}

bool Component::isCallPending(std::string_view name) const {
    const OperationInfo* op = class_->findOperation(name);
    // An unknown name counts as not pending and is not logged.
    return op && world().scheduler().isCallPending(*this, *op);
}

} // namespace host
