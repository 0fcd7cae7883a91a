/*
 * Decides whether a string may stand as a player name. name_refusal bounds the byte length,
 * decodes the bytes strictly into code points, then checks their count, the characters themselves
 * and the two ends, and returns the first reason that applies. Both range tables are searched by
 * bisection, so they must stay sorted and free of overlaps.
 */
#include "server/names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace server {

namespace {

struct Range {
    char32_t first, last;
};

// General category Cf (Unicode 15.0), in order.
constexpr std::array<Range, 21> format_chars{{
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
}};

// White_Space (Unicode 15.0) that is not Cc: what a name may not begin or end with.
constexpr std::array<Range, 9> spaces{{
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

template <std::size_t n>
bool in(const std::array<Range, n>& ranges, char32_t c)
{
    // Finds the first range that does not end below c, the one range that can hold it. Among the
    // format characters 0x200C lands on 0x200B to 0x200F and is in; 0x2010 lands on 0x202A to
    // 0x202E, which starts above it, and is out.
    auto it = std::lower_bound(ranges.begin(), ranges.end(), c, [](const Range& r, char32_t v) { return r.last < v; });
    return it != ranges.end() && it->first <= c;
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code points of `s`, or nothing when it is not valid UTF-8 (overlong
// forms, surrogates and values past U+10FFFF are not).
std::optional<std::vector<char32_t>> code_points(std::string_view s)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0, least = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // The bytes still to come must exist before they are read. i is below s.size() here, so
        // the subtraction cannot wrap.
        if (s.size() - i <= static_cast<std::size_t>(extra))
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            c = c << 6 | (next & 0x3F);
        }
        // least is the smallest value that needs this many bytes, so C0 80, which decodes to 0, is
        // refused as overlong.
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return std::nullopt;
        out.push_back(c);
        i += 1 + extra;
    }
    return out;
}

}  // namespace

std::optional<std::string> name_refusal(std::string_view name)
{
    // Bounded before it is decoded: 20 code points are at most 80 bytes.
    if (name.size() > 4 * max_name_chars)
        return "the name is longer than " + std::to_string(max_name_chars) + " characters";
    const auto chars = code_points(name);
    if (!chars)
        return std::string("the name is not valid UTF-8");
    if (chars->empty())
        return std::string("the name is empty");
    if (chars->size() > max_name_chars)
        return "the name is longer than " + std::to_string(max_name_chars) + " characters";
    for (char32_t c : *chars)
        if (control(c) || in(format_chars, c))
            return std::string("the name holds a control or format character");
    // front and back need the non-empty list ensured above. Spaces inside the name are allowed.
    if (in(spaces, chars->front()) || in(spaces, chars->back()))
        return std::string("the name begins or ends with a space");
    return std::nullopt;
}

}  // namespace server
