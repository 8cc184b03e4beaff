/*
 * Implements the scene node largely as a front for its World, which carries out activation, adding
 * components and destruction, and counts same-named siblings for path(). The object itself holds
 * its name and component list. Its handle is taken in the constructor and released in the
 * destructor, so the World's handle table must outlive it.
 */
#include "host/scene/scene_object.h"

#include "host/meta/class_info.h"
#include "host/meta/class_registry.h"
#include "host/scene/world.h"

namespace host {

namespace {
[[maybe_unused]] const bool registered = ClassRegistry::instance().add<SceneObject>("SceneObject");
} // namespace

void SceneObject::describe(ClassBuilder& c) {
    c.operation<&SceneObject::setActive>("SetActive");
}

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), transform_(*this), name_(std::move(name)) {
    handle_ = world.handles().add(this);
}

SceneObject::~SceneObject() {
    world_->handles().release(handle_);
}

WorldApi& SceneObject::world() const {
    return *world_;
}

HandleTable& SceneObject::handleTable() const {
    return world_->handles();
}

void SceneObject::setActive(bool active) {
    world_->setActive(*this, active);
}

Component* SceneObject::findComponent(const ClassInfo& type) const {
    for (const auto& c : components_)
        if (!c->destroyed() && type.isInstance(*c)) return c.get();
    return nullptr;
}

Component& SceneObject::addComponent(const ClassInfo& type) {
    return world_->addComponent(*this, type);
}

void SceneObject::destroy() {
    world_->destroy(*this);
}

void SceneObject::keepAcrossLoads() {
    // Only roots travel between scenes; a child is carried with its root.
    if (transform_.parent()) transform_.detach();
    keptAcrossLoads_ = true;
}

void SceneObject::setName(std::string name) {
    name_ = std::move(name);
    // The cached sibling counts go by name, so without this path() could give an outdated [k].
    world_->siblingsChanged();
}

std::string SceneObject::path() const {
    std::string result;
    // Climbs to the root, prepending each part: for a second Bolt under Gun, result is "/Bolt[1]",
    // then "Gun/Bolt[1]", and the return adds the leading slash.
    for (const SceneObject* o = this; o; o = o->transform_.parent()) {
        const int index = world_->sameNamedBefore(*o);
        std::string part = o->name_;
        if (index > 0) part += "[" + std::to_string(index) + "]";
        result = (o->transform_.parent() ? "/" : "") + part + result;
    }
    return (isTemplate_ ? "template:" : "/") + result;
}

} // namespace host
