/*
 * Keeps integer values in a map and mirrors them to a JSON file. Construction follows links to the
 * real file, checks that it can be used, clears leftover temporaries and loads it; lookups then
 * touch memory alone. A change rewrites the whole file through a synced temporary that is renamed
 * into place. Two flags steer saving: memoryOnly_ turns it off when the target is unfit, and
 * unsaved_ remembers a failed save so that the next set or delete tries again, even if it changes
 * nothing.
 */
#include "host/prefs/preferences.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace host {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Owns a file descriptor; closing is explicit where its result matters.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    [[nodiscard]] int close() {
        const int result = ::close(fd_);
        // Forgetting the number, even after a failed close, keeps the destructor from closing it
        // again, when it might already belong to another open file.
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

enum class ReadResult { Ok, Missing, NotRegular, Failed };

// Never blocks on a FIFO and reads nothing but a regular file.
ReadResult readWholeFile(const fs::path& path, std::string& text, int& error) {
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOFOLLOW makes a link fail
    // with ELOOP. The type is then checked on the open descriptor, so it describes the very file
    // that is read.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) {
        error = errno;
        if (error == ELOOP) return ReadResult::NotRegular; // a link that appeared since the path was resolved
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = errno;
        return ReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) return ReadResult::NotRegular;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return ReadResult::Ok;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return ReadResult::Failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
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

// Why text is not a valid preferences file, or nothing if it is (then values holds its contents).
std::optional<std::string> parse(const std::string& text, std::map<std::string, int, std::less<>>& values) {
    // With false as the last argument, malformed text gives a discarded value instead of an
    // exception.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return "not JSON";
    if (!json.is_object()) return "not a JSON object";
    for (const auto& [key, value] : json.items()) {
        // The key comes from a damaged file and could be anything; keep the log line short.
        const std::string shown = key.size() > 40 ? key.substr(0, 40) + "..." : key;
        if (!value.is_number_integer()) return "value of \"" + shown + "\" is not an integer";
        // Signed and unsigned numbers are compared in their own 64-bit types before narrowing.
        // 3000000000 is held as unsigned and exceeds 2147483647, so it is refused rather than
        // wrapped. A refusal can leave earlier entries in values, so the caller must use them only
        // when no reason is returned.
        if (value.is_number_unsigned() ? value.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                       : (value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                          value.get<std::int64_t>() > std::numeric_limits<int>::max()))
            return "value of \"" + shown + "\" is out of range";
        values[key] = value.get<int>();
    }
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

// The target is checked before anything else, so an unusable one leads to neither cleanup nor
// loading.
Preferences::Preferences(fs::path file, Log& log) : file_(followLinks(std::move(file))), log_(log) {
    if (const auto problem = unusableTarget(file_)) {
        memoryOnly_ = true;
        log_.write("preferences not stored: " + *problem + "; values are kept in memory only");
        return;
    }
    removeAbandonedTemporaries(file_);
    load();
}

void Preferences::load() {
    std::string text;
    int error = 0;
    switch (readWholeFile(file_, text, error)) {
    // No file yet is the normal first start, so nothing is logged.
    case ReadResult::Missing:
        return;
    case ReadResult::Failed:
        log_.write("could not read preferences file " + file_.string() + ": " + errnoText(error) +
                   "; starting empty");
        return;
    case ReadResult::NotRegular:
        memoryOnly_ = true;
        log_.write("preferences not stored: " + file_.string() +
                   " is not a regular file; values are kept in memory only");
        return;
    case ReadResult::Ok:
        break;
    }

    // Parsed into a map of its own, so that a file that fails halfway leaves values_ empty rather
    // than partly filled.
    std::map<std::string, int, std::less<>> parsed;
    const auto problem = parse(text, parsed);
    if (!problem) {
        values_ = std::move(parsed);
        return;
    }

    fs::path aside = file_;
    // Moving prefs.json to prefs.json.damaged saves its content from the next save, which would
    // replace it. An earlier .damaged file is overwritten.
    aside += ".damaged";
    const bool movedAside = ::rename(file_.c_str(), aside.c_str()) == 0;
    // Taken at once, because building and writing the log message may change errno.
    const int renameError = errno;
    if (movedAside) {
        log_.write("preferences file " + file_.string() + " is damaged (" + *problem + "); kept as " +
                   aside.string() + ", starting empty");
    } else {
        log_.write("preferences file " + file_.string() + " is damaged (" + *problem +
                   ") and could not be moved aside: " + errnoText(renameError) + "; starting empty");
    }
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

// Errors are logged, not returned; the values in memory stand either way. Up to the rename, a
// failure leaves the previous file as it was.
void Preferences::save() {
    if (memoryOnly_) return;
    const auto fail = [this](std::string_view step, int error) {
        unsaved_ = true;
        log_.write("could not save preferences to " + file_.string() + ": " + std::string(step) + ": " +
                   errnoText(error));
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
        // O_EXCL refuses a name that already exists, so no other file is overwritten; the next
        // attempt takes the next counter value. Other errors would only repeat, so they end the
        // save.
        const int raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (raw >= 0)
            fd.emplace(raw);
        else if (errno != EEXIST)
            return fail("creating " + temporary.string(), errno);
    }
    if (!fd) return fail("creating a temporary file", EEXIST);

    const auto discard = [&](std::string_view step) {
        // Read before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(step, error);
    };
    if (!writeAll(fd->get(), text)) return discard("writing");
    // The content must be on disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd->get()) != 0) return discard("syncing");
    // Closed by hand because close can still report a write error, which the destructor would
    // drop.
    if (fd->close() != 0) return discard("closing");
    // Only a regular file is replaced, should something else have taken the file's place since.
    if (const auto problem = unusableTarget(file_)) {
        ::unlink(temporary.c_str());
        unsaved_ = true;
        log_.write("could not save preferences: " + *problem);
        return;
    }
    // The temporary lies in the same folder, so the rename replaces the file in one step and a
    // reader sees either the old content or the new.
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return discard("replacing the file");

    // The new content is in place; syncing the directory makes the rename itself durable.
    unsaved_ = false;
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL is let through because some file systems cannot sync a directory. Other failures are
    // only logged: the file already holds the new values, so unsaved_ stays false.
    if (!dirFd.valid() || (::fsync(dirFd.get()) != 0 && errno != EINVAL))
        log_.write("could not sync directory " + dir.string() +
                   " after saving preferences: " + errnoText(errno));
}

} // namespace host
