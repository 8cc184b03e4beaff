#include "reactions/on_disable_enable_particle.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnDisableEnableParticle)

void OnDisableEnableParticle::describe(host::ClassBuilder& c) {
    c.field<&OnDisableEnableParticle::fire>("fire");
}

void OnDisableEnableParticle::onDeactivate() {
    if (world().clearingScene()) return; // nothing is left behind in a scene that is going
    const host::SceneObject& effect = *fire;
    world().copy(effect, transform().position(), effect.transform().rotation()).setActive(true);
}
