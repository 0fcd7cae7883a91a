// The player's settings file, pengorm.conf, in INI form: extra keys beside the
// DOS ones, keys for the screenshot and the mute, the speaker's volume, and the world board
// with the player's name. Read once before the window opens; never
// written. Whatever is wrong in it costs only that line.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/common/key_usage.h"

namespace app {

struct Binding {
    machine::KeyUsage key;  // the extra key
    machine::KeyUsage dos;  // the DOS key whose keystroke it types
    bool operator==(const Binding&) const = default;
};

struct Settings {
    std::vector<Binding> keys;
    std::vector<machine::KeyUsage> screenshot, mute;  // the comforts' keys beside their own
    int volume = 100;
    std::string board;   // the world board's URL, where finished games are sent; empty: none
    std::string player;  // the name they are sent under
    std::vector<std::string> complaints;  // one line each, "FILE:LINE: what is wrong"
};

// Why a host keeps a key for itself ("is already bound to the page"), or nothing.
using HostKeys = std::function<std::optional<std::string>(machine::KeyUsage)>;

// The settings in `text`, read as the file named `file`; keys by their names
// in machine/common/key_names.h, refused by the core's rule and the host's own
// keys. The page's panel is read here too.
Settings parse_settings(std::string_view text, const std::string& file, const HostKeys& host_keys = {});

// The file read and parsed; no file is no settings and no complaint, a file
// that cannot be read one complaint.
Settings load_settings(const std::optional<std::filesystem::path>& file);

}  // namespace app
