#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/log.h"

namespace host {

// Opens web pages on the game's behalf. Only plain http(s) addresses get through, and the address
// reaches the browser launcher as a single argument, never through a shell.
class WebPageOpener {
  public:
    using Launcher = std::function<bool(const std::string& url)>;

    explicit WebPageOpener(Log& log);

    // Returns false, with one log line, when the address is refused or the launcher fails.
    bool open(std::string_view url);
    void setLauncher(Launcher launcher);

    // Why url may not be opened, or nothing when it may.
    [[nodiscard]] static std::optional<std::string> refusalReason(std::string_view url);
    // Starts xdg-open on url without waiting for it; the child is reaped in the background.
    static bool launchBrowser(const std::string& url);

  private:
    Log& log_;
    Launcher launcher_;
};

} // namespace host
