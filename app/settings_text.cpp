// The settings' text read, the same on every host: the desktop's file and the
// page's panel (web/main.cpp) both come here, so their answers and complaints
// are the same, word for word.
#include <ini.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/settings.h"
#include "game/keys.h"
#include "machine/common/key_names.h"
#include "machine/common/player_keys.h"

namespace app {

namespace {

using machine::KeyUsage;

struct Entry {
    int line;
    std::string section, name, value;
};

bool comment(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && (line[first] == ';' || line[first] == '#');
}

// Hands inih the text a line at a time, as fgets would, counting the lines. A
// line longer than inih's buffer is handed as an empty one and said here
// (unless it is a comment): inih would read its rest as a line of its own.
struct Reader {
    std::string_view text;
    std::size_t at = 0;
    int line = 0;                               // of the line last handed over
    std::vector<std::pair<int, int>> too_long;  // line, the most it could be

    static char* read(char* out, int size, void* self)
    {
        auto* r = static_cast<Reader*>(self);
        if (r->at >= r->text.size() || size < 2)
            return nullptr;
        ++r->line;
        const std::size_t end = std::min(r->text.find('\n', r->at), r->text.size());
        const std::string_view whole = r->text.substr(r->at, end - r->at);
        const bool newline = end < r->text.size();
        r->at = newline ? end + 1 : end;
        const std::size_t room = static_cast<std::size_t>(size) - 1 - (newline ? 1 : 0);
        if (whole.size() > room) {
            if (!comment(whole))
                r->too_long.emplace_back(r->line, size - 2);
            out[0] = '\n';
            out[1] = '\0';
            return out;
        }
        std::copy(whole.begin(), whole.end(), out);
        std::size_t n = whole.size();
        if (newline)
            out[n++] = '\n';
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

// Every name = value of the text with its line, the lines inih could not read,
// and those too long to. inih tells only its first bad line, so the text is
// read again after each.
std::vector<Entry> entries_of(std::string_view text, std::vector<int>& broken,
                              std::vector<std::pair<int, int>>& too_long)
{
    std::vector<Entry> all;
    int skipped = 0;  // lines before `text`
    for (;;) {
        Reader reader{text, 0, 0, {}};
        Collected c{&reader, {}};
        const int error = ini_parse_stream(&Reader::read, &reader, collect, &c);
        for (Entry& e : c.entries)
            if (error <= 0 || e.line < error)
                all.push_back({e.line + skipped, std::move(e.section), std::move(e.name), std::move(e.value)});
        for (const auto& [line, most] : reader.too_long)
            if (error <= 0 || line < error)
                too_long.emplace_back(line + skipped, most);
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

// What a key was bound to earlier in the text, or nothing.
std::string_view bound_to(const Settings& s, KeyUsage key)
{
    for (const Binding& b : s.keys)
        if (b.key == key)
            for (const machine::DosKey& d : machine::dos_keys)
                if (d.key == b.dos)
                    return d.action;
    auto in = [key](const std::vector<KeyUsage>& keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    return in(s.screenshot) ? "the screenshot" : in(s.mute) ? "mute" : std::string_view();
}

}  // namespace

Settings parse_settings(std::string_view text, const std::string& file, const HostKeys& host_keys)
{
    Settings s;
    std::vector<int> broken;
    std::vector<std::pair<int, int>> too_long;
    std::vector<Entry> entries = entries_of(text, broken, too_long);
    std::vector<std::pair<int, std::string>> said;
    for (int line : broken)
        said.emplace_back(line, "not a setting: a line is NAME = VALUE, a comment or empty");
    for (const auto& [line, most] : too_long)
        said.emplace_back(line, "too long: a setting's line is at most " + std::to_string(most) + " characters");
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
        if (name == "board" || name == "player") {  // the world board the desktop sends its games to
            const std::string v = trimmed(e.value);
            if (name == "player")
                s.player = v;
            else if (v.starts_with("http://") || v.starts_with("https://"))
                s.board = v;
            else
                complain("board is a URL beginning http:// or https://, not '" + v + "'");
            continue;
        }
        // Keys for a DOS key's keystroke, or for a comfort, which the game never sees.
        const auto action = std::find_if(machine::dos_keys.begin(), machine::dos_keys.end(),
                                         [&](const machine::DosKey& d) { return name == d.action; });
        std::vector<KeyUsage>* comfort = name == "screenshot" ? &s.screenshot : name == "mute" ? &s.mute : nullptr;
        if (action == machine::dos_keys.end() && !comfort) {
            complain("no setting is named '" + e.name +
                     "' (there are left, right, end, screenshot, mute, volume, board and player)");
            continue;
        }
        const std::string setting = comfort ? name : std::string(action->action);
        std::string_view rest = e.value;
        for (;;) {
            const std::size_t comma = rest.find(',');
            const std::string key_name = trimmed(rest.substr(0, comma));
            if (key_name.empty()) {
                complain("an empty key name for " + setting);
            } else if (const std::optional<KeyUsage> key = machine::key_named(key_name); !key) {
                complain("no key is named '" + key_name + "'");
            } else if (const std::optional<std::string> why =
                           comfort ? machine::comfort_refusal(*key, game::steers) : machine::refusal(*key)) {
                complain("'" + key_name + "' " + *why);
            } else if (const std::optional<std::string> mine = host_keys ? host_keys(*key) : std::nullopt) {
                complain("'" + key_name + "' " + *mine);
            } else if (const std::string_view earlier = bound_to(s, *key); !earlier.empty()) {
                complain("'" + key_name + "' is already bound to " + std::string(earlier));
            } else if (comfort) {
                comfort->push_back(*key);
            } else {
                s.keys.push_back({*key, action->key});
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

}  // namespace app
