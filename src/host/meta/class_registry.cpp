/*
 * Builds the table of class descriptions and answers lookups by name or by C++ type. Registration
 * lets the class's describe function fill a ClassInfo, then files it in two maps: byName_ owns it
 * and byType_ points at the same object. The scene object's description is held apart from both,
 * so code that walks or searches the component classes doesn't meet it.
 */
#include "host/meta/class_registry.h"

#include "host/platform/assert.h"

namespace host {

const ClassInfo* detail::registeredClass(const std::type_info& type) {
    return ClassRegistry::instance().find(std::type_index(type));
}

void detail::unregisteredClass(const std::type_info& type) {
    const std::string name = typeName(type);
    assertFailed("registered",
                 "component class " + name + " is not registered: add HOST_COMPONENT(" + name +
                     ") to its .cpp file, in a folder that the executable links",
                 __FILE__, __LINE__);
}

// An empty name is reported just like an unknown one, without searching the list.
detail::OperationRef detail::registeredOperation(const ClassInfo& type, const std::string& name) {
    const OperationInfo* op = name.empty() ? nullptr : type.findOperation(name);
    if (!op)
        assertFailed("op",
                     "an operation of " + type.name +
                         " is called by reference but not registered: list it in " + type.name +
                         "::describe with operation<&" + type.name + "::Name>(\"Name\")",
                     __FILE__, __LINE__);
    return {&type, op};
}

bool ClassRegistry::add(std::string name, const std::type_info& type, void (*describe)(ClassBuilder&)) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    ClassBuilder builder(*info);
    describe(builder);
    if (type == typeid(SceneObject)) {
        sceneObject_ = std::move(info); // not a component: found by findCallable only
        return true;
    }
    HOST_ASSERT(!byName_.count(info->name) && !byType_.count(std::type_index(type)),
                "component class " + info->name + " is registered twice: HOST_COMPONENT(" + info->name +
                    ") appears twice, or two classes share the name");
    // The raw pointer is taken before ownership moves on; it stays valid because the ClassInfo
    // itself doesn't move. On the next line std::move is only a cast until the assignment, so
    // info->name can still serve as the key.
    byType_[std::type_index(type)] = info.get();
    byName_[info->name] = std::move(info);
    return true;
}

ClassRegistry& ClassRegistry::instance() {
    // Built on the first call, so registrations from static initialisers in other .cpp files work
    // in whatever order those run.
    static ClassRegistry registry;
    return registry;
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    // The map's std::less<> compares a string_view directly, with no temporary std::string.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const ClassInfo* ClassRegistry::findCallable(std::string_view name) const {
    if (sceneObject_ && name == sceneObject_->name) return sceneObject_.get();
    return find(name);
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const FieldInfo* ClassInfo::findField(std::string_view fieldName) const {
    for (const FieldInfo& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

// Names match exactly, case included; the pointer returned is into the vector, so it holds only
// while the list doesn't change.
const OperationInfo* ClassInfo::findOperation(std::string_view operationName) const {
    for (const OperationInfo& op : operations)
        if (op.name == operationName) return &op;
    return nullptr;
}

} // namespace host
