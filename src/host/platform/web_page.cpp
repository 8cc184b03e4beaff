#include "host/platform/web_page.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace host {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

} // namespace

WebPageOpener::WebPageOpener(Log& log) : log_(log), launcher_(&WebPageOpener::launchBrowser) {}

void WebPageOpener::setLauncher(Launcher launcher) {
    launcher_ = std::move(launcher);
}

std::optional<std::string> WebPageOpener::refusalReason(std::string_view url) {
    if (url.empty()) return "empty address";
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return "address contains a space or control character";
    }
    std::size_t schemeLength = 0;
    if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else
        return "only http:// and https:// addresses are allowed";
    if (url.size() == schemeLength || url[schemeLength] == '/') return "address has no host";
    return std::nullopt;
}

bool WebPageOpener::open(std::string_view url) {
    if (const auto reason = refusalReason(url)) {
        log_.write("refused to open web page: " + *reason);
        return false;
    }
    // An empty launcher counts as a failed launch; calling an empty std::function would throw.
    if (!launcher_ || !launcher_(std::string(url))) {
        log_.write("could not open web page: the browser could not be started");
        return false;
    }
    return true;
}

bool WebPageOpener::launchBrowser(const std::string& url) {
#if defined(__EMSCRIPTEN__)
    // A page has no programs to start; the web build sets a launcher that opens a tab.
    (void)url;
    return false;
#else
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    // The browser should not inherit whatever signals the game blocks or ignores.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return false;
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return false;

    // xdg-open may keep running as long as the browser does; wait for it off the caller's thread so
    // it never lingers as a zombie.
    try {
        std::thread([child] {
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child is left for the process's own SIGCHLD handling; it was started.
    }
    return true;
#endif
}

} // namespace host
