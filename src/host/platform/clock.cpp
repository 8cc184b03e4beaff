#include "host/platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace host {

double LocalClock::nowSeconds() const {
    const std::lock_guard lock(mutex_);
    if (fixedSeconds_) return *fixedSeconds_;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() + offsetSeconds_;
}

std::int64_t LocalClock::nowEpochSeconds() const {
    // Held to about 30,000 years either side of 1970 however far the clock was moved, so that the
    // conversion stays defined and the calendar can name the date.
    constexpr double kLimit = 1e12;
    return static_cast<std::int64_t>(std::clamp(std::floor(nowSeconds()), -kLimit, kLimit));
}

LocalDateTime LocalClock::now() const {
    const auto seconds = static_cast<std::time_t>(nowEpochSeconds());
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr) return LocalDateTime{1970, 1, 1, 0, 0, 0, 1, 4};
    return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,     tm.tm_hour,
                         tm.tm_min,         tm.tm_sec,     tm.tm_yday + 1, tm.tm_wday};
}

void LocalClock::advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    const std::lock_guard lock(mutex_);
    if (fixedSeconds_)
        *fixedSeconds_ += seconds;
    else
        offsetSeconds_ += seconds;
}

void LocalClock::setFixed(std::int64_t epochSeconds) {
    const std::lock_guard lock(mutex_);
    fixedSeconds_ = static_cast<double>(epochSeconds);
}

} // namespace host
