#include "host/prefs/preferences.h"

#include "host/platform/json_numbers.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/platform/file_descriptor.h"
#include "host/platform/file_reader.h"

#include <nlohmann/json.hpp>

namespace host {

namespace fs = std::filesystem;

namespace {

// Far more than any player's values; a larger file is not read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data; the loop goes on with the rest.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The key comes from a damaged file and could be anything; keep the log line short.
std::string shownKey(const std::string& key) {
    return "\"" + (key.size() > 40 ? key.substr(0, 40) + "..." : key) + "\"";
}

// The value as a stored integer: a JSON integer, or a number with no fraction (3.0, 1e3), within int.
std::optional<int> integerOf(const nlohmann::json& value, std::string& why) {
    if (value.is_number_integer()) {
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                              : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                    value.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (fits) return value.get<int>();
        why = "out of range";
        return std::nullopt;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (d != std::trunc(d)) {
            why = "not a whole number";
            return std::nullopt;
        }
        if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max())) {
            why = "out of range";
            return std::nullopt;
        }
        return int(d);
    }
    why = "not a number";
    return std::nullopt;
}

struct Parsed {
    std::optional<std::string> damage; // the whole file is unreadable: why
    std::map<std::string, int, std::less<>> values;
    std::vector<std::string> dropped; // "KEY (why)" for each value that could not be kept
};

Parsed parse(const std::string& text) {
    Parsed p;
    // A number past a double's range would make the parser refuse the whole file, every sound value with it.
    const auto json = nlohmann::json::parse(boundNumbersToDouble(text), nullptr, false);
    if (json.is_discarded()) {
        p.damage = "not JSON";
    } else if (!json.is_object()) {
        p.damage = "not a JSON object";
    } else {
        for (const auto& [key, value] : json.items()) {
            std::string why;
            if (const auto n = integerOf(value, why))
                p.values[key] = *n;
            else
                p.dropped.push_back(shownKey(key) + " (" + why + ")");
        }
    }
    return p;
}

std::string listed(const std::vector<std::string>& items) {
    constexpr std::size_t kShown = 5;
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < kShown; ++i)
        text += (i ? ", " : "") + items[i];
    if (items.size() > kShown) text += " and " + std::to_string(items.size() - kShown) + " more";
    return text;
}

// Moves `file` to the first free "<file>.damaged", "<file>.damaged.2", ... without ever replacing one.
std::optional<fs::path> keepAside(const fs::path& file, int& error) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path aside = file;
        aside += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
#if defined(RENAME_NOREPLACE)
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EINVAL || errno == ENOSYS) // a file system without it: a link cannot replace either
#endif
        {
            if (::link(file.c_str(), aside.c_str()) == 0) {
                ::unlink(file.c_str());
                return aside;
            }
        }
        if (errno != EEXIST) {
            error = errno;
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

// dump() throws on a string that is not valid UTF-8. Trying the key alone first keeps such a key
// out of the map, where it would make the dump in save() throw.
bool isValidKey(std::string_view key) {
    try {
        (void)nlohmann::json(key).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Shared by the code that names temporaries and the code that cleans them up, which must agree.
// For "prefs.json" it gives ".prefs.json.tmp-".
std::string temporaryPrefix(const fs::path& file) {
    return "." + file.filename().string() + ".tmp-";
}

// Unique within this process and, through the pid, across processes sharing the directory.
fs::path temporaryPathFor(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    // Process 4321 gets ".prefs.json.tmp-4321-0" first, then "-1" at the end. The cleanup reads
    // the pid back from this form, so the pid must stay first and be followed by a dash.
    const std::string name =
        temporaryPrefix(file) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    return file.parent_path() / name;
}

// A writer killed between creating its temporary file and renaming it leaves the temporary behind.
// Remove those whose writing process is gone; a live writer's file is never touched.
void removeAbandonedTemporaries(const fs::path& file) {
    const std::string prefix = temporaryPrefix(file);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        const auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // next may stand at the end of the name, where it reads the string's terminating null;
        // rest must therefore keep pointing into name. Pids of 0 or below are skipped because
        // kill() takes them as process groups.
        if (error != std::errc() || next == rest.data() || *next != '-' || pid <= 0) continue;
        // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
        // another user's process, leaves the file in place.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// The path with symbolic links followed, to the file itself or to where a dangling link points.
fs::path followLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) break;
        // A relative target counts from the link's own folder: /a/p.json pointing to ../b/p.json
        // becomes /a/../b/p.json, normalised at the end to /b/p.json.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.lexically_normal();
}

// Why the store may not keep its values at `path` (links already followed).
std::optional<std::string> unusableTarget(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return path.string() + ": " + ec.message();
    switch (status.type()) {
    // A missing file is fine, since the first save creates it.
    case fs::file_type::not_found:
    case fs::file_type::regular:
        return std::nullopt;
    case fs::file_type::directory:
        return path.string() + " is a folder, not a preferences file";
    case fs::file_type::symlink:
        return path.string() + " is a chain of symbolic links too long to follow";
    default:
        return path.string() + " is not a regular file (a device, FIFO or socket)";
    }
}

} // namespace

std::optional<std::string> Preferences::unusable(const fs::path& file) {
    return unusableTarget(followLinks(file));
}

fs::path Preferences::defaultPath() {
    // A relative XDG_DATA_HOME is ignored, and the home folder is used instead.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return fs::path(data) / "sandbox" / "prefs.json";
    fs::path home;
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0') {
        home = env;
    } else {
        // sysconf gives -1 when there is no fixed limit, hence the 16384 bytes. The entry's
        // strings lie in buffer, so pw_dir is copied into home before buffer goes.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
            home = found->pw_dir;
    }
    return home / ".local" / "share" / "sandbox" / "prefs.json";
}

Preferences::Preferences(fs::path file, Log& log) : file_(followLinks(std::move(file))), log_(log) {
    if (const auto problem = unusableTarget(file_)) {
        memoryOnly_ = true;
        log_.write("preferences not stored: " + *problem + "; values are kept in memory only");
        return;
    }
    if (lock()) {
        removeAbandonedTemporaries(file_);
    } else {
        memoryOnly_ = true;
        log_.write("preferences file " + file_.string() +
                   " is in use by another instance of the game; this one keeps its changes in memory only");
    }
    load();
}

Preferences::~Preferences() {
    if (lockFd_ >= 0) ::close(lockFd_); // releases the lock
}

bool Preferences::lock() {
    // An advisory lock on a file beside the preferences (the preferences file itself is replaced by every
    // write). The lock file stays: removing it would let a third instance lock a new file while the
    // second still holds the old one.
    fs::path lockFile = file_;
    lockFile += ".lock";
    std::error_code ec;
    fs::create_directories(lockFile.parent_path().empty() ? fs::path(".") : lockFile.parent_path(), ec);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return true; // a folder we cannot write: saving will fail and say so, nothing to share
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    lockFd_ = fd;
    return true;
}

void Preferences::load() {
    std::string text;
    int error = 0;
    // Links are already followed: one that appears since is not followed.
    const FileRead read = readRegularFile(file_, text, error, {.maxBytes = kMaxFileBytes, .noFollow = true});
    switch (read) {
    case FileRead::Missing:
        return;
    case FileRead::Failed:
    case FileRead::TooLarge:
        log_.write("could not read preferences file " + file_.string() + ": " + describe(read, error) +
                   "; starting empty");
        return;
    case FileRead::NotRegular:
        memoryOnly_ = true;
        log_.write("preferences not stored: " + file_.string() +
                   " is not a regular file; values are kept in memory only");
        return;
    case FileRead::Ok:
        break;
    }

    Parsed parsed = parse(text);
    values_ = std::move(parsed.values);
    if (!parsed.damage && parsed.dropped.empty()) return;
    const std::string what = parsed.damage
                                 ? "is damaged (" + *parsed.damage + ")"
                                 : "holds values that are not integers, dropped: " + listed(parsed.dropped);
    if (memoryOnly_) { // another instance owns the file: it is left as it is
        log_.write("preferences file " + file_.string() + " " + what);
        return;
    }
    // The file as it was is kept beside, never over an earlier kept copy; what could be read is written
    // back at once, so that the file is sound again.
    int renameError = 0;
    const std::optional<fs::path> aside = keepAside(file_, renameError);
    if (!aside) {
        log_.write("preferences file " + file_.string() + " " + what + " and could not be kept aside: " +
                   errnoText(renameError) + (values_.empty() ? "; starting empty" : ""));
        return;
    }
    log_.write("preferences file " + file_.string() + " " + what + "; kept as " + aside->string() +
               (values_.empty() ? ", starting empty" : ""));
    if (!values_.empty()) save();
}

int Preferences::getInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}

bool Preferences::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Preferences::setInt(std::string_view key, int value) {
    if (!isValidKey(key)) {
        log_.write("preference key is not valid UTF-8; not stored");
        return;
    }
    const auto it = values_.find(key);
    if (it != values_.end()) {
        // An unchanged value costs no disk write, unless the last save failed; then it serves as
        // another try.
        if (it->second == value && !unsaved_) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    save();
}

void Preferences::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // Deleting a missing key still saves when an earlier save failed, since the file may then hold
    // values that memory has dropped.
    if (it != values_.end())
        values_.erase(it);
    else if (!unsaved_)
        return;
    save();
}

void Preferences::save() {
    if (memoryOnly_) return;
    // One line for a run of failed writes (a full disk fails every write until it is cleared).
    const bool firstFailure = !unsaved_;
    const auto fail = [this, firstFailure](std::string_view step, int error) {
        unsaved_ = true;
        if (firstFailure)
            log_.write("could not save preferences to " + file_.string() + ": " + std::string(step) + ": " +
                       errnoText(error) +
                       "; values are kept in memory and saved with the next write that works");
    };

    const std::string text = nlohmann::json(values_).dump(2) + "\n";
    const fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("creating " + dir.string(), ec.value());

    fs::path temporary;
    std::optional<Fd> fd;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temporary = temporaryPathFor(file_);
        const int raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (raw >= 0)
            fd.emplace(raw);
        else if (errno != EEXIST)
            return fail("creating " + temporary.string(), errno);
    }
    if (!fd) return fail("creating a temporary file", EEXIST);

    const auto discard = [&](std::string_view step) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(step, error);
    };
    if (!writeAll(fd->get(), text)) return discard("writing");
    if (::fsync(fd->get()) != 0) return discard("syncing");
    if (fd->close() != 0) return discard("closing");
    // Only a regular file is replaced, should something else have taken the file's place since.
    if (const auto problem = unusableTarget(file_)) {
        ::unlink(temporary.c_str());
        unsaved_ = true;
        if (firstFailure) log_.write("could not save preferences: " + *problem);
        return;
    }
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return discard("replacing the file");

    // The new content is in place; syncing the directory makes the rename itself durable.
    unsaved_ = false;
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd.valid() || (::fsync(dirFd.get()) != 0 && errno != EINVAL))
        log_.write("could not sync directory " + dir.string() +
                   " after saving preferences: " + errnoText(errno));
}

} // namespace host
