#include "tools/png_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace picture {

namespace {

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t adler32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Deflate's bits go out least significant first; its Huffman codes most significant first.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void bits(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (used_ == 0)
                out_.push_back(0);
            out_.back() = static_cast<std::uint8_t>(out_.back() | ((value >> i) & 1u) << used_);
            used_ = (used_ + 1) % 8;
        }
    }
    void code(std::uint32_t code, int length)
    {
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }

private:
    std::vector<std::uint8_t>& out_;
    int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol (RFC 1951, 3.2.6).
void symbol(BitWriter& w, int s)
{
    if (s < 144)
        w.code(0x30 + s, 8);
    else if (s < 256)
        w.code(0x190 + s - 144, 9);
    else if (s < 280)
        w.code(s - 256, 7);
    else
        w.code(0xC0 + s - 280, 8);
}

constexpr std::array<int, 29> length_base = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distance_base = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};

void match(BitWriter& w, int length, int distance)
{
    int l = 28;
    while (length_base[static_cast<std::size_t>(l)] > length)
        --l;
    symbol(w, 257 + l);
    w.bits(static_cast<std::uint32_t>(length - length_base[static_cast<std::size_t>(l)]),
           length_extra[static_cast<std::size_t>(l)]);
    int d = 29;
    while (distance_base[static_cast<std::size_t>(d)] > distance)
        --d;
    w.code(static_cast<std::uint32_t>(d), 5);
    w.bits(static_cast<std::uint32_t>(distance - distance_base[static_cast<std::size_t>(d)]), d < 4 ? 0 : d / 2 - 1);
}

void chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> data)
{
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(std::span(out).subspan(start)));
}

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    crc = ~crc;
    for (std::uint8_t v : bytes)
        crc = crc_table[(crc ^ v) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::uint8_t> zlib_compressed(std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t window = 32768, min_match = 3, max_match = 258, chain_limit = 64;
    constexpr std::size_t hash_size = 1 << 15;
    std::vector<std::uint8_t> out = {0x78, 0x01};
    BitWriter w(out);
    w.bits(1, 1);  // BFINAL: one block
    w.bits(1, 2);  // BTYPE 01: fixed Huffman codes

    // For each 3-byte prefix the latest position it was seen at, and for each
    // position the one before it with the same prefix's hash.
    std::vector<std::int64_t> head(hash_size, -1), previous(bytes.size(), -1);
    auto hash = [&](std::size_t at) {
        return (bytes[at] * 0x10000u ^ bytes[at + 1] * 0x100u ^ bytes[at + 2]) * 2654435761u >> 17 & (hash_size - 1);
    };
    auto remember = [&](std::size_t at) {
        if (at + min_match > bytes.size())
            return;
        const std::size_t h = hash(at);
        previous[at] = head[h];
        head[h] = static_cast<std::int64_t>(at);
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t best = 0, best_distance = 0;
        if (at + min_match <= bytes.size()) {
            const std::size_t limit = std::min(max_match, bytes.size() - at);
            std::int64_t candidate = head[hash(at)];
            for (std::size_t tries = 0; candidate >= 0 && tries < chain_limit; ++tries) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                if (at - from > window)
                    break;
                std::size_t n = 0;
                while (n < limit && bytes[from + n] == bytes[at + n])
                    ++n;
                if (n > best) {
                    best = n;
                    best_distance = at - from;
                    if (n == limit)
                        break;
                }
                candidate = previous[from];
            }
        }
        if (best >= min_match) {
            match(w, static_cast<int>(best), static_cast<int>(best_distance));
            for (std::size_t i = 0; i < best; ++i)
                remember(at + i);
            at += best;
        } else {
            symbol(w, bytes[at]);
            remember(at);
            ++at;
        }
    }
    symbol(w, 256);  // end of block
    put32(out, adler32(bytes));
    return out;
}

std::vector<std::uint8_t> write_png(int width, int height, std::span<const std::uint8_t> rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("write_png: the pixels are not width x height RGBA");
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header);

    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type None
        auto line = rgba.subspan(static_cast<std::size_t>(y) * row, row);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    chunk(out, "IDAT", zlib_compressed(raw));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace picture
