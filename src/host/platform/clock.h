#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace host {

struct LocalDateTime {
    int year, month, day, hour, minute, second; // month 1-12, day 1-31
    int dayOfYear;                              // 1-366
    int dayOfWeek;                              // 0 = Sunday ... 6 = Saturday
};

// Wall-clock time as the game sees it: system time plus an offset the session runner can move, or a
// frozen time for reproducible runs.
class LocalClock {
  public:
    LocalDateTime now() const; // local time zone of the process
    std::int64_t nowEpochSeconds() const;
    /// Seconds since the epoch with their fraction, for spans shorter than a second to count.
    double nowSeconds() const;
    void advance(double seconds);
    // From now on the clock stands still at epochSeconds, except for advance().
    void setFixed(std::int64_t epochSeconds);

  private:
    mutable std::mutex mutex_;
    double offsetSeconds_ = 0.0;
    std::optional<double> fixedSeconds_;
};

} // namespace host
