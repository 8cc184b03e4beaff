#pragma once

// Operations named in C++ by their member function (`callLater<&Bullet::Disable>(t)`): the name they were
// registered under is recorded when the class registers, and the call looks the operation up once.

#include <string>

namespace host {

struct ClassInfo;
struct OperationInfo;

namespace detail {

/// The name ClassBuilder::operation<F> registered F under; empty while it has not.
template <auto F> std::string& operationName() {
    static std::string name; // a function's static: set during the registrations at start-up, in any order
    return name;
}

/// The class of a parameterless operation; only those can be called later or repeatedly.
template <class M> struct ParameterlessOperation;
template <class C, class R> struct ParameterlessOperation<R (C::*)()> { using Class = C; };

/// An operation and the class that registers it.
struct OperationRef {
    const ClassInfo* type;
    const OperationInfo* op;
};

/// The operation `name` of `type`; stops the program naming the class when there is none (an operation
/// called by reference that its class's describe does not register).
[[nodiscard]] OperationRef registeredOperation(const ClassInfo& type, const std::string& name);

} // namespace detail
} // namespace host
