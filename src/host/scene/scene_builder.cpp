/*
 * Passes each step of building a hierarchy on to the World and keeps no state but that reference.
 * Hierarchies begin in createDetached and then go to an attach call or to discardDetached.
 */
#include "host/scene/scene_builder.h"

#include "host/scene/world.h"

namespace host {

SceneObject& SceneBuilder::createDetached(std::string name, SceneObject* parent, bool isTemplate) {
    return world_.createDetached(std::move(name), parent, isTemplate);
}

void SceneBuilder::attach(SceneObject& root, SceneObject* parent) {
    world_.attach(root, parent);
}

void SceneBuilder::attachAll(const std::vector<SceneObject*>& roots) {
    world_.attachAll(roots);
}

void SceneBuilder::attachTemplate(SceneObject& root) {
    world_.attachTemplate(root);
}

void SceneBuilder::discardDetached(SceneObject& root) {
    world_.discardDetached(root);
}

} // namespace host
