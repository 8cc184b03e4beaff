/*
 * Reads a file through one descriptor, so the type and size checks apply to the very file whose
 * bytes are then read. The outcome is a FileRead value, which describe turns into words, using the
 * errno only for Failed.
 */
#include "host/platform/file_reader.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/platform/file_descriptor.h"

namespace host {

FileRead readRegularFile(const std::filesystem::path& file, std::string& text, int& error,
                         FileReadOptions options) {
    text.clear();
    error = 0;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (options.noFollow ? O_NOFOLLOW : 0);
    Fd fd(::open(file.c_str(), flags));
    if (fd.get() < 0) {
        error = errno;
        // With O_NOFOLLOW, a symbolic link at the end of the path makes open fail with ELOOP;
        // error keeps that value.
        if (error == ELOOP && options.noFollow) return FileRead::NotRegular;
        return error == ENOENT || error == ENOTDIR ? FileRead::Missing : FileRead::Failed;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        error = errno;
        return FileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) return FileRead::NotRegular;
    if (std::uint64_t(info.st_size) > options.maxBytes) return FileRead::TooLarge;
    text.reserve(std::size_t(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return FileRead::Ok;
        if (n < 0) {
            // A signal interrupted the read before it transferred anything, so trying again loses
            // no bytes.
            if (errno == EINTR) continue;
            error = errno;
            text.clear();
            return FileRead::Failed;
        }
        // The size from fstat was a snapshot and the file may have grown since, so the limit is
        // checked again before each append. Exactly maxBytes still passes.
        if (text.size() + std::size_t(n) > options.maxBytes) {
            text.clear();
            return FileRead::TooLarge;
        }
        text.append(buffer, std::size_t(n));
    }
}

std::string describe(FileRead result, int error) {
    switch (result) {
    case FileRead::Ok:
        return "read";
    case FileRead::Missing:
        return "not found";
    case FileRead::NotRegular:
        return "not a regular file";
    case FileRead::TooLarge:
        return "too large to read";
    case FileRead::Failed:
        break;
    }
    return "cannot be read (" + std::error_code(error, std::generic_category()).message() + ")";
}

} // namespace host
