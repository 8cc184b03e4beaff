#pragma once

// classOf<T>() without the registry: what headers that name component classes need, and no more (the
// class-builder templates stay in class_registry.h, for the .cpp files that describe classes).

#include <typeinfo>

namespace host {

struct ClassInfo;

namespace detail {
/// The registered description of the class of that C++ type, or null.
[[nodiscard]] const ClassInfo* registeredClass(const std::type_info& type);
[[noreturn]] void unregisteredClass(const std::type_info& type);
} // namespace detail

/// The registered description of component class T. An unregistered class stops the program naming it, in
/// every build: the alternative is a null description.
template <class T> const ClassInfo& classOf() {
    static const ClassInfo* info = detail::registeredClass(typeid(T));
    if (!info) [[unlikely]]
        detail::unregisteredClass(typeid(T));
    return *info;
}

} // namespace host
