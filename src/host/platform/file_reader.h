#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace host {

/// What became of reading a whole file.
enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

struct FileReadOptions {
    /// Reading stops with TooLarge past this many bytes (a file that grows while it is read included).
    std::size_t maxBytes = std::size_t(256) << 20;
    /// A symbolic link is refused as NotRegular rather than followed.
    bool noFollow = false;
};

/// Reads a whole regular file into `text`. Every file the game reads from disk comes through here: a FIFO,
/// a device, a socket or a folder is never read (opened without blocking, then checked on the open file,
/// so nothing can be swapped in between), and a file larger than the limit is not read to its end.
/// `error` holds errno for Failed (and for Missing).
[[nodiscard]] FileRead readRegularFile(const std::filesystem::path& file, std::string& text, int& error,
                                       FileReadOptions options = {});

/// A short reason for a result other than Ok, for a log line or an error: "not a regular file", ...
[[nodiscard]] std::string describe(FileRead result, int error);

} // namespace host
