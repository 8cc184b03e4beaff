#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The host log: one line per message. Sinks are how the runner and tests capture it.
// Sinks are called with the log's lock held, so every sink sees lines in the same order even when
// several threads write; a sink must therefore not write to the log or add/remove sinks itself.
class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;

    static constexpr std::size_t kMaxKeptLines = 10000;

    // '\n' and '\r' inside the message become spaces, so one call is always exactly one line.
    void write(std::string_view line);
    [[nodiscard]] int addSink(Sink sink);
    void removeSink(int id);
    void setEcho(bool toStderr);
    // The last kMaxKeptLines lines written. Not synchronised: for inspection when no other thread writes.
    const std::vector<std::string>& lines() const { return lines_; }
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Sink>> sinks_;
    std::vector<std::string> lines_;
    int nextSinkId_ = 1;
    bool echo_ = false;
};

} // namespace host
