#include "app/screenshot.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "app/saved_file.h"

namespace app {

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// $HOME written as such in user-dirs.dirs, the one form the file uses.
std::optional<std::filesystem::path> from_user_dirs(const std::filesystem::path& file, const std::string& home)
{
    std::ifstream in(file);
    std::string line;
    std::optional<std::filesystem::path> found;
    while (std::getline(in, line)) {
        constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
        if (!line.starts_with(key) || !line.ends_with('"'))
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        if (value.starts_with("/"))
            found = value;  // the last one wins, as when the shell reads the file
    }
    return found;
}

}  // namespace

std::vector<std::uint8_t> shot_pixels(const machine::Picture& picture)
{
    const int w = picture.width(), h = picture.height();
    std::vector<std::uint32_t> source(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    machine::draw(picture, machine::argb8888, source.data(), w);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(shot_width) * shot_height * 3);
    for (int y = 0; y < shot_height; ++y) {
        const std::uint32_t* row = source.data() + static_cast<std::size_t>(y * h / shot_height) * static_cast<std::size_t>(w);
        for (int x = 0; x < shot_width; ++x) {
            const std::uint32_t p = row[x * w / shot_width];
            rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            rgb.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return rgb;
}

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter: the rows repeat, which deflate finds anyway
        raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y)),
                   rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<std::size_t>(y + 1)));
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED);
    packed.resize(packed_size);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

std::optional<std::filesystem::path> pictures_dir()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::nullopt;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::filesystem::path config_dir = config && config[0] == '/' ? std::filesystem::path(config)
                                                                        : std::filesystem::path(home) / ".config";
    if (auto dir = from_user_dirs(config_dir / "user-dirs.dirs", home))
        return dir;
    return std::filesystem::path(home) / "Pictures";
}

Saved save_screenshot(const machine::Picture& picture, const std::optional<std::filesystem::path>& dir,
                      std::time_t when)
{
    if (!dir)
        return {false, "no picture saved: HOME names no directory"};
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec)
        return {false, "no picture saved in " + dir->string() + ": " + ec.message()};
    const std::filesystem::path file = unused_path(*dir, "pengorm-" + local_stamp(when, "%Y-%m-%d-%H%M%S"), ".png");
    const std::vector<std::uint8_t> png = encode_png(shot_pixels(picture), shot_width, shot_height);
    if (auto failed = write_atomically(file, png))
        return {false, "no picture saved: " + *failed};
    return {true, "picture saved: " + file.string()};
}

}  // namespace app
