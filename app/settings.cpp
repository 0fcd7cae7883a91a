#include "app/settings.h"

#include <fcntl.h>
#include <ini.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "machine/sdl/player_keys.h"

namespace app {

namespace {

using machine::KeyUsage;

constexpr std::size_t max_file_bytes = 64 * 1024;  // a settings file is a few lines

struct Entry {
    int line;
    std::string section, name, value;
};

// Hands inih the text a line at a time, as fgets would, counting the lines.
struct Reader {
    std::string_view text;
    std::size_t at = 0;
    int line = 0;  // of the chunk last handed over

    static char* read(char* out, int size, void* self)
    {
        auto* r = static_cast<Reader*>(self);
        if (r->at >= r->text.size() || size < 2)
            return nullptr;
        const bool line_start = r->at == 0 || r->text[r->at - 1] == '\n';
        if (line_start)
            ++r->line;
        std::size_t n = 0;
        while (n + 1 < static_cast<std::size_t>(size) && r->at < r->text.size()) {
            const char c = r->text[r->at++];
            out[n++] = c;
            if (c == '\n')
                break;
        }
        out[n] = '\0';
        return out;
    }
};

struct Collected {
    Reader* reader;
    std::vector<Entry> entries;
};

int collect(void* user, const char* section, const char* name, const char* value)
{
    auto* c = static_cast<Collected*>(user);
    c->entries.push_back({c->reader->line, section, name, value});
    return 1;
}

// Every name = value of the text with its line, and the lines inih could not read.
// inih tells only its first such line, so the text is read again after each.
std::vector<Entry> entries_of(std::string_view text, std::vector<int>& broken)
{
    std::vector<Entry> all;
    int skipped = 0;  // lines before `rest`
    for (;;) {
        Reader reader{text};
        Collected c{&reader, {}};
        const int error = ini_parse_stream(&Reader::read, &reader, collect, &c);
        for (Entry& e : c.entries)
            if (error <= 0 || e.line < error)
                all.push_back({e.line + skipped, std::move(e.section), std::move(e.name), std::move(e.value)});
        if (error <= 0)
            return all;
        broken.push_back(error + skipped);
        std::size_t cut = 0;
        for (int i = 0; i < error && cut != std::string_view::npos; ++i) {
            cut = text.find('\n', cut);
            if (cut != std::string_view::npos)
                ++cut;
        }
        if (cut == std::string_view::npos)
            return all;
        text.remove_prefix(cut);
        skipped += error;
    }
}

std::string trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct Action {
    const char* setting;
    KeyUsage dos;
};
constexpr std::array<Action, 3> actions{{
    {"left", KeyUsage::q},
    {"right", KeyUsage::leftbracket},
    {"end", KeyUsage::escape},
}};

// Keys that are someone's already, whatever the file says.
const char* taken(KeyUsage key)
{
    for (const Action& a : actions)
        if (a.dos == key)
            return a.setting;
    if (key == KeyUsage::pause)
        return "pause";
    if (key == KeyUsage::printscreen)
        return "the screenshot";
    return nullptr;
}

const char* action_of(const std::vector<Binding>& keys, KeyUsage key)
{
    for (const Binding& b : keys)
        if (b.key == key)
            for (const Action& a : actions)
                if (a.dos == b.dos)
                    return a.setting;
    return nullptr;
}

}  // namespace

Settings parse_settings(std::string_view text, const std::string& file, const KeyNames& names)
{
    Settings s;
    std::vector<int> broken;
    std::vector<Entry> entries = entries_of(text, broken);
    std::vector<std::pair<int, std::string>> said;
    for (int line : broken)
        said.emplace_back(line, "not a setting: a line is NAME = VALUE, a comment or empty");
    for (const Entry& e : entries) {
        auto complain = [&](const std::string& what) { said.emplace_back(e.line, what); };
        const std::string name = lower(e.name);
        if (!e.section.empty()) {
            complain("'" + e.name + "' under [" + e.section + "]: the file has no sections");
            continue;
        }
        if (name == "volume") {
            const std::string v = trimmed(e.value);
            int level = -1;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), level);
            if (ec != std::errc() || end != v.data() + v.size() || level < 0 || level > 100)
                complain("volume is a whole number from 0 to 100, not '" + v + "'");
            else
                s.volume = level;
            continue;
        }
        const auto action = std::find_if(actions.begin(), actions.end(), [&](const Action& a) { return name == a.setting; });
        if (action == actions.end()) {
            complain("no setting is named '" + e.name + "' (there are left, right, end and volume)");
            continue;
        }
        std::string_view rest = e.value;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string key_name = trimmed(rest.substr(0, comma));
            if (key_name.empty()) {
                complain(std::string("an empty key name for ") + action->setting);
            } else if (const std::optional<KeyUsage> key = names(key_name); !key) {
                complain("no key is named '" + key_name + "'");
            } else if (machine::modifier_or_lock(*key)) {
                complain("'" + key_name + "' is a modifier or a lock, which types nothing of its own");
            } else if (const char* owner = taken(*key)) {
                complain("'" + key_name + "' is already bound to " + owner);
            } else if (const char* earlier = action_of(s.keys, *key)) {
                complain("'" + key_name + "' is already bound to " + earlier);
            } else {
                s.keys.push_back({*key, action->dos});
            }
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::stable_sort(said.begin(), said.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [line, what] : said)
        s.complaints.push_back(file + ":" + std::to_string(line) + ": " + what);
    return s;
}

std::optional<std::filesystem::path> settings_file()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "pengorm" / "pengorm.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "pengorm" / "pengorm.conf";
    return std::nullopt;
}

Settings load_settings(const std::optional<std::filesystem::path>& file, const KeyNames& names)
{
    if (!file)
        return {};
    const std::string name = file->string();
    auto cannot = [&](const std::string& why) {
        Settings s;
        s.complaints.push_back(name + ": " + why + "; playing with the DOS keys");
        return s;
    };
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};  // no file: everything as it always was
        return cannot(std::string("cannot be read: ") + std::strerror(errno));
    }
    struct stat st {};
    std::string text;
    const char* problem = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::size_t>(st.st_size) > max_file_bytes) {
        problem = "too large for a settings file";
    } else {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        text.resize(got);
    }
    ::close(fd);
    if (problem)
        return cannot(problem);
    return parse_settings(text, name, names);
}

}  // namespace app
