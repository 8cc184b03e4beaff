#pragma once

#include <string>
#include <variant>

namespace host {

/// The one argument a widget binding, a session `call` or a call by name can pass to an operation.
using Arg = std::variant<std::monostate, int, float, bool, std::string>;

/// The kind of parameter an operation takes.
enum class ArgKind { None, Int, Float, Bool, String };

[[nodiscard]] const char* argKindName(ArgKind kind);

/// Converts an argument to the kind an operation takes: an int passes for a float, nothing else converts.
[[nodiscard]] bool convertArg(const Arg& in, ArgKind kind, Arg& out);

} // namespace host
