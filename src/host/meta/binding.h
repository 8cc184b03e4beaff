#pragma once

#include "host/meta/arg.h"
#include "host/meta/field_types.h"
#include "host/scene/ref.h"

#include <string>

namespace host {

struct ClassInfo;
struct OperationInfo;
class WorldApi;

/// A widget event or an animation event bound to an operation, resolved when the scene loads:
/// {"target": "/GameManager", "call": "GameManager.SelectGravity", "arg": 1}. An argument is a number, a
/// bool, a string, an object ({"ref": PATH} or {"template": NAME}, for an object or transform parameter)
/// or a vector ([x, y, z]); an operation of two parameters takes "args": [FIRST, SECOND].
/// "SceneObject.SetActive" with a bool switches the target object itself.
struct Binding {
    Ref<SceneObject> target;
    const ClassInfo* type = nullptr; // a component class, or the scene object's own operations
    const OperationInfo* op = nullptr;
    Arg arg;          // monostate: the widget's own value is passed, if the operation takes one
    Arg arg2;         // the second argument of a two-parameter operation
    std::string call; // "Type.Operation", as written

    /// Runs the bound operation; `eventValue` is what the widget passes when the binding names no argument.
    /// An object argument whose object is gone ends the call with a missing-reference line.
    void invoke(WorldApi& world, const Arg& eventValue = {}) const;
};

/// Why a binding does not resolve.
enum class BindingFault { None, UnknownType, UnknownOperation, NoComponent };

/// Resolves "Type.Operation" through the class registry (which holds "SceneObject" too, for the target
/// object's own operations): sets the binding's call, type and operation.
[[nodiscard]] BindingFault resolveCall(std::string_view call, Binding& binding);
/// Aims a resolved binding at `target`, which must hold a component of its class (any object takes the
/// object's own operations).
[[nodiscard]] BindingFault aim(Binding& binding, SceneObject& target);
/// The type part of "Type.Operation".
[[nodiscard]] std::string_view typeNameOf(std::string_view call);

template <> struct FieldType<Binding> {
    static bool read(FieldReader& r, Binding& b) { return r.readBinding(b); }
    static void dump(const Binding& b, nlohmann::json& out);
    static void remap(Binding& b, const RefRemap& m);
    static bool locate(const Binding& b, const void* address, std::string& where);
};

} // namespace host
