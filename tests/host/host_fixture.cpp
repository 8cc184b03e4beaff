/*
 * Makes Tracer usable in scenes, with label public and frames private.
 */
#include "host_fixture.h"

namespace host::testing {

HOST_COMPONENT(Tracer)

void Tracer::describe(ClassBuilder& c) {
    c.field<&Tracer::label>("label");
    c.privateField<&Tracer::frames>("frames");
}

} // namespace host::testing
