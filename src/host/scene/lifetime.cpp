/*
 * Hands its object's timed destruction to the world at first activation, keeping no timer itself.
 */
#include "host/scene/lifetime.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

namespace host {

HOST_COMPONENT(Lifetime)

void Lifetime::describe(ClassBuilder& c) {
    c.field<&Lifetime::seconds>("seconds");
}

void Lifetime::onCreate() {
    world().destroy(object(), seconds);
}

} // namespace host
