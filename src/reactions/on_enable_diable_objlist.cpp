/*
 * Each activation walks the list and switches its objects off; nothing here switches them on
 * again.
 */
#include "reactions/on_enable_diable_objlist.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnENableDiableObjlist)

void OnENableDiableObjlist::describe(host::ClassBuilder& c) {
    c.field<&OnENableDiableObjlist::light>("light");
}

void OnENableDiableObjlist::onActivate() {
    for (const auto& o : light)
        o->setActive(false);
}
