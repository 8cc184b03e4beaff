#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "host/platform/log.h"

namespace host {

// Integer preferences kept in a small JSON object on disk. Every change is written through at once
// and atomically (temporary file, fsync, rename, fsync of the directory), so a crash at any moment
// leaves either the old file or the new one. Not thread-safe; one instance owns a file (see the constructor).
class Preferences {
  public:
    // $XDG_DATA_HOME/sandbox/prefs.json, else ~/.local/share/sandbox/prefs.json.
    static std::filesystem::path defaultPath();

    // Why `file` cannot hold the preferences, or nothing when it can: it must be a regular file or a
    // missing path, or a symbolic link to one of these (the store then reads and writes the link's target
    // and the link stays as it is).
    static std::optional<std::string> unusable(const std::filesystem::path& file);

    // A missing file is an empty store. A file that is not a JSON object is moved aside to
    // "<file>.damaged" (or "<file>.damaged.2", ... never over an earlier one), logged, and the store starts
    // empty; in an object, every value that is an integer (or a number without a fraction, such as 3.0 or
    // 1e3) within int is kept, and the others are dropped with one log line naming them, the file as it
    // was being kept aside the same way and the kept values written back. A file that is not a regular
    // file (a device, a FIFO, a folder) is never read, renamed or replaced: the store logs it and keeps
    // its values in memory only.
    //
    // One instance owns a file at a time, across processes (an advisory lock on "<file>.lock"): a second
    // instance on the same file reads it, says so in one log line, and keeps its own changes in memory
    // only, so that neither overwrites the other's values.
    Preferences(std::filesystem::path file, Log& log);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int getInt(std::string_view key, int fallback = 0) const;
    bool hasKey(std::string_view key) const;
    // A failed write is logged and the value kept in memory; the next successful write includes it.
    // Keys must be valid UTF-8 (the file is JSON); any other key is logged and ignored.
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);

    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    // The file the values go to: the target of a symbolic link rather than the link.
    const std::filesystem::path& file() const { return file_; }

  private:
    void load();
    void save();
    /// Takes the file's lock; false when another instance holds it.
    bool lock();

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, int, std::less<>> values_;
    bool memoryOnly_ = false; // file_ is not a file the store may write
    bool unsaved_ = false;    // the file does not hold values_ (a write failed)
    int lockFd_ = -1;         // holds the lock on "<file>.lock"
};

} // namespace host
