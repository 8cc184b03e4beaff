/*
 * Flattens a message to a single line, then hands it under one lock to the sinks, to stderr if
 * echo is on, and to the kept lines, in that order.
 */
#include "host/platform/log.h"

#include <algorithm>
#include <cstdio>

namespace host {

void Log::write(std::string_view line) {
    std::string text(line);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');

    const std::lock_guard lock(mutex_);
    for (const auto& [id, sink] : sinks_)
        sink(text);
    if (echo_) {
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
        // The newline is for stderr alone; the kept line goes without it.
        text.pop_back();
    }
    // Dropping the oldest first keeps the vector at kMaxKeptLines or fewer.
    if (lines_.size() >= kMaxKeptLines) lines_.erase(lines_.begin());
    lines_.push_back(std::move(text));
}

int Log::addSink(Sink sink) {
    const std::lock_guard lock(mutex_);
    const int id = nextSinkId_++;
    sinks_.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    const std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void Log::setEcho(bool toStderr) {
    const std::lock_guard lock(mutex_);
    echo_ = toStderr;
}

void Log::clear() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace host
