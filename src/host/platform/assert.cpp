/*
 * Reports a failed assertion on stderr before aborting the process, and turns type_info names into
 * readable ones.
 */
#include "host/platform/assert.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace host::detail {

void assertFailed(const char* condition, const std::string& message, const char* file, int line) {
    std::fprintf(stderr, "host assert: %s\n  (%s, at %s:%d)\n", message.c_str(), condition, file, line);
    std::fflush(stderr);
    std::abort();
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free; if it fails, the raw name
    // is returned.
    const std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

} // namespace host::detail
