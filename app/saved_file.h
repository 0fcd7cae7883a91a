// Files the game saves (replays, best scores, pictures): written whole or not
// at all, named by the local time; and the small ones it reads back whole. The
// host's part, a file each: the write, the read and the local time.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace app {

// Why `file` could not be written, or nothing: a file is made beside it and
// removed again before the game, so a recording is not lost to a directory it
// can never go to.
std::optional<std::string> cannot_write(const std::filesystem::path& file);

// Writes a temporary file beside `file`, then renames it over it: `file` is
// never left half written. Why it failed, or nothing.
std::optional<std::string> write_atomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Up to `max_bytes` + 1 bytes of `file`, from its start, into `text`: one more
// than the caller takes, so it tells a file too large. Why the file could not
// be opened or read (the C library's words), or nothing.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& text);

// `dir`/`base``suffix`, or with -2, -3, ... before the suffix where that is taken.
std::filesystem::path unused_path(const std::filesystem::path& dir, const std::string& base, const std::string& suffix);

// `when` in local time, by strftime's `format`.
std::string local_stamp(std::time_t when, const char* format);

// `when` broken down in local time.
std::tm local_time(std::time_t when);

}  // namespace app
