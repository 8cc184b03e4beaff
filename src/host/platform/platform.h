#pragma once

#include "host/platform/application.h"
#include "host/platform/clock.h"
#include "host/platform/log.h"
#include "host/platform/web_page.h"

namespace host {

// The services the host offers the game. Not copyable or movable: webPages refers to log.
struct Platform {
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Log log;
    LocalClock clock;
    WebPageOpener webPages{log};
    Application app;
};

} // namespace host
