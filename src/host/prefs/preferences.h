#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "host/platform/log.h"

namespace host {

// Integer preferences kept in a small JSON object on disk. Every change is written through at once
// and atomically (temporary file, fsync, rename, fsync of the directory), so a crash at any moment
// leaves either the old file or the new one. Not thread-safe; one instance per file.
class Preferences {
  public:
    // $XDG_DATA_HOME/sandbox/prefs.json, else ~/.local/share/sandbox/prefs.json.
    static std::filesystem::path defaultPath();

    // A missing file is an empty store. A damaged one is moved aside to "<file>.damaged", logged, and
    // the store starts empty.
    Preferences(std::filesystem::path file, Log& log);

    int getInt(std::string_view key, int fallback = 0) const;
    bool hasKey(std::string_view key) const;
    // A failed write is logged and the value kept in memory; the next successful write includes it.
    // Keys must be valid UTF-8 (the file is JSON); any other key is logged and ignored.
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);

    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

  private:
    void load();
    void save();

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, int, std::less<>> values_;
    bool unsaved_ = false; // the file does not hold values_ (a write failed)
};

} // namespace host
