/*
 * Matches an argument to the kind a parameter declares, so that the std::get made later for the
 * call finds the type it expects, and words each kind for log messages.
 */
#include "host/meta/arg.h"

namespace host {

const char* argKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None:
        return "no argument";
    case ArgKind::Int:
        return "an int";
    case ArgKind::Float:
        return "a float";
    case ArgKind::Bool:
        return "a bool";
    case ArgKind::String:
        return "a string";
    case ArgKind::Object:
        return "an object";
    case ArgKind::Vector:
        return "a vector";
    }
    return "?";
}

// On a kind mismatch it returns false and leaves out as it was; only ArgKind::None writes out
// before the check, so out is emptied even when in holds a value.
bool convertArg(const Arg& in, ArgKind kind, Arg& out) {
    switch (kind) {
    case ArgKind::None:
        out = std::monostate{};
        return std::holds_alternative<std::monostate>(in);
    case ArgKind::Int:
        if (!std::holds_alternative<int>(in)) return false;
        out = in;
        return true;
    case ArgKind::Float:
        // An int 3 becomes 3.0f; the reverse is refused, and an int beyond 2^24 may round.
        if (const int* i = std::get_if<int>(&in)) {
            out = static_cast<float>(*i);
            return true;
        }
        if (!std::holds_alternative<float>(in)) return false;
        out = in;
        return true;
    case ArgKind::Bool:
        if (!std::holds_alternative<bool>(in)) return false;
        out = in;
        return true;
    case ArgKind::String:
        if (!std::holds_alternative<std::string>(in)) return false;
        out = in;
        return true;
    case ArgKind::Object:
        if (!std::holds_alternative<Ref<SceneObject>>(in)) return false;
        out = in;
        return true;
    case ArgKind::Vector:
        if (!std::holds_alternative<Vector3>(in)) return false;
        out = in;
        return true;
    }
    return false;
}

} // namespace host
