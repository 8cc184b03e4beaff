/*
 * Only registers the component, which has no behaviour of its own.
 */
#include "controls/swim_controller.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(SwimController)
