#pragma once

#include "host/math/vector3.h"
#include "host/scene/ref.h"

#include <string>
#include <variant>

namespace host {

class SceneObject;

/// One argument that a widget binding, an animation event, a session `call` or a call by name can pass
/// to an operation: a number, a bool, a string, a scene object (for a parameter that takes an object or
/// its transform) or a vector.
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>, Vector3>;

/// The kind of one parameter of an operation.
enum class ArgKind { None, Int, Float, Bool, String, Object, Vector };

/// Operations take at most this many arguments.
inline constexpr int kMaxArgs = 2;

/// The arguments of one call, in parameter order; unused places hold std::monostate.
struct Args {
    Arg first, second;
    [[nodiscard]] const Arg& operator[](int i) const { return i == 0 ? first : second; }
    [[nodiscard]] Arg& operator[](int i) { return i == 0 ? first : second; }
};

[[nodiscard]] const char* argKindName(ArgKind kind);

/// Converts an argument to the kind an operation takes: an int passes for a float, nothing else converts.
[[nodiscard]] bool convertArg(const Arg& in, ArgKind kind, Arg& out);

} // namespace host
