#pragma once

// The standard coroutine support. The web build's standard library (libc++ of clang 14's time) has it
// only under std::experimental, with the same members; the names used here are brought into std.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
