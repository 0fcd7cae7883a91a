#include "app/settings.h"

#include <system_error>

#include "app/saved_file.h"

namespace app {

namespace {

constexpr std::size_t max_file_bytes = 64 * 1024;  // a settings file is a few lines

}  // namespace

Settings load_settings(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return {};
    const std::string name = file->string();
    auto cannot = [&](const std::string& why) {
        Settings s;
        s.complaints.push_back(name + ": " + why + "; playing with the DOS keys");
        return s;
    };
    // Looked at before it is opened: a FIFO or a device is never opened, so never waited on.
    std::error_code ec;
    const auto status = std::filesystem::status(*file, ec);
    if (!std::filesystem::exists(status)) {
        if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
            return {};  // no file: everything as it always was
        return cannot("cannot be read: " + ec.message());
    }
    if (!std::filesystem::is_regular_file(status))
        return cannot("not a regular file");
    std::string text;
    if (auto why = read_small_file(*file, max_file_bytes, text))
        return cannot("cannot be read: " + *why);
    if (text.size() > max_file_bytes)
        return cannot("too large for a settings file");
    return parse_settings(text, name);
}

}  // namespace app
