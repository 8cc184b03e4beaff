#pragma once

#include <string>
#include <typeinfo>

// Programmer errors (a class used without its registration, a broken invariant of the host) stop the
// program with a sentence that says what went wrong. Faults in scene data never assert: they are logged
// and end one handler. Checked in builds without NDEBUG (the debug, asan, tsan and fuzz presets). What is
// asserted: handles (released only if this table issued them), the frame pass (not run from inside
// itself), handler lists (only classes with the handler; no member lost during a pass), the timer ring
// (no timer waits past its deadline's bucket; only a running routine waits), the block pool (a block comes
// back once, at its own size) and the class registry (a class registered once; an unregistered class is
// a fault in every build).

namespace host::detail {
[[noreturn]] void assertFailed(const char* condition, const std::string& message, const char* file, int line);
/// The readable name of a C++ type ("GameManager", "host::RigidBody").
[[nodiscard]] std::string typeName(const std::type_info& type);
} // namespace host::detail

#ifdef NDEBUG
#define HOST_ASSERT(condition, message) static_cast<void>(0)
#else
/// Stops the program with `message` (a string, built only on failure) when `condition` is false.
#define HOST_ASSERT(condition, message)                                                                      \
    ((condition) ? static_cast<void>(0)                                                                      \
                 : ::host::detail::assertFailed(#condition, (message), __FILE__, __LINE__))
#endif
