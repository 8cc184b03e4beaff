#pragma once

#include "host/meta/arg.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Component;
class FieldReader;
class Routine;
struct RefRemap;
class SceneObject;

/// Writes a member's value as dumps show it. Called as `dump(member)`, it returns the value (where
/// nlohmann/json.hpp is included).
struct FieldDump {
    void (*write)(const void* member, nlohmann::json& out) = nullptr;
    nlohmann::json operator()(const void* member) const;
};

/// One field of a component class, reachable by name: scene loading, the session runner's `set` and
/// `dump`, and copies of templates (which remap the references a field holds).
struct FieldInfo {
    std::string name;
    bool isPublic = true;
    void* (*access)(Component&) = nullptr;
    bool (*read)(FieldReader&, void* member) = nullptr;
    FieldDump dump;
    /// Remaps references that point into a copied hierarchy; null when the type holds none.
    void (*remap)(void* member, const RefRemap&) = nullptr;
    /// Where a reference lives inside the member ("" for the member itself, "[k]" in a list); false when
    /// the address is not part of it. Names the field of a missing reference.
    bool (*locate)(const void* member, const void* address, std::string& where) = nullptr;
    /// Runs after the scene data or the runner wrote the field (the enabled flag takes effect here).
    void (*afterWrite)(Component&) = nullptr;
};

/// A public operation with up to two arguments, callable by name. Operations that return a Routine start
/// it on the component when called by name.
struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;  // the first parameter
    ArgKind arg2 = ArgKind::None; // the second
    /// An object parameter that takes "no object" (a pointer or a Ref); by reference it needs one.
    bool optionalObject[kMaxArgs] = {false, false};
    bool isRoutine = false;
    void (*invoke)(Component&, const Args&) = nullptr;
    Routine (*make)(Component&, const Args&) = nullptr;
    /// Set instead of the above for the scene object's own operations ("SceneObject.SetActive").
    void (*invokeOnObject)(SceneObject&, const Args&) = nullptr;

    /// How many arguments it takes.
    [[nodiscard]] int arity() const { return arg == ArgKind::None ? 0 : arg2 == ArgKind::None ? 1 : 2; }
    [[nodiscard]] ArgKind param(int i) const { return i == 0 ? arg : arg2; }
};

/// What a class's own loop over its components (ClassInfo::frameLoop, physicsLoop) needs from the frame
/// loop that hands it a run of them.
struct HandlerPass {
    /// Set when a component became active during the pass: the loop stops, and the World goes on with the
    /// rest one component at a time, so that one switched on ahead of the pass is still called in order.
    bool disturbed = false;
    void* world = nullptr;
    /// A handler ended with an exception (a missing reference, most often).
    void (*fault)(void* world, Component& component, const std::exception_ptr& error) = nullptr;
};

/// Calls one handler on each of `count` components of one class, in order, skipping those that are no
/// longer active; returns how many it went through (fewer than `count` once the pass is disturbed).
using HandlerLoop = std::size_t (*)(Component* const* components, std::size_t count, HandlerPass& pass);

/// The description of one component class, declared once beside the class.
struct ClassInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    bool (*isInstance)(const Component&) = nullptr;
    bool hasFrame = false;             // overrides onFrame
    bool hasPhysicsStep = false;       // overrides onPhysicsStep
    HandlerLoop frameLoop = nullptr;   // the class's own onFrame loop, when it has onFrame
    HandlerLoop physicsLoop = nullptr; // ... and onPhysicsStep
    bool hasContact = false;           // overrides onContact
    bool hasTrigger = false;           // overrides onTriggerEntry or onTriggerExit
    bool isSceneObject = false;        // the scene object's own operations, not a component class

    [[nodiscard]] const FieldInfo* findField(std::string_view fieldName) const;
    [[nodiscard]] const OperationInfo* findOperation(std::string_view operationName) const;
};

} // namespace host
