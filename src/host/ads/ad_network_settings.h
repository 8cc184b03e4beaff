#pragma once

namespace host {

/// How the advertising network stand-in behaves: whether requests fill, how long they take, whether a
/// show fails, and whether a showing advertisement is closed by the "user".
struct AdNetworkSettings {
    bool fill = true;
    double latencySeconds = 0.5;
    bool failShow = false;
    /// Set by the session runner's `ads close`: close what is showing at the next frame.
    bool closeRequested = false;
};

} // namespace host
