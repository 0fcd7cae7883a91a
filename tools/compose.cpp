/*
 * Paints a 320x200 picture in two stages: background rules run one after another on the same
 * Image, then eight 8x8 sprites are copied into its top left corner. compose first derives the
 * wall grid from the level; run_rule parses a rule's words and calls the painter for its verb.
 * Scatter rules also share a list of occupied cells, so the order of rules matters. Random rules
 * take % of a std::mt19937 seeded from their own line, so the same sources give the same picture
 * with any standard library.
 */
#include "tools/compose.h"

#include <random>

#include "game/layout.h"

namespace picture {

namespace {

using Walls = std::array<std::array<bool, 40>, 25>;

bool is_centre(int x, int y) { return x % 8 == 4 && y % 8 == 4; }

bool in_strip(int x, int y) { return game::iremsan(static_cast<i16>(x), static_cast<i16>(y)); }

// x and y are pixels, not cells. Positions off the picture count as no wall, so next_to_wall and
// shadow can look past an edge. The test is on x itself, as -3 / 8 is 0 and would pass for column
// 0.
bool wall_at(const Walls& walls, int x, int y)
{
    return x >= 0 && x < width && y >= 0 && y < height &&
           walls[static_cast<std::size_t>(y / 8)][static_cast<std::size_t>(x / 8)];
}

int argument(const ArtFile& file, const Rule& rule, std::size_t i, int low, int high)
{
    if (i >= rule.words.size())
        file.fail(rule.line, "'" + rule.words[0] + "' needs more arguments");
    return parse_number(rule.words[i], low, high, file.name, rule.line);
}

std::uint8_t colour_argument(const ArtFile& file, const Rule& rule, std::size_t i)
{
    if (i >= rule.words.size() || rule.words[i].size() != 1)
        file.fail(rule.line, "'" + rule.words[0] + "' needs a legend character as argument " + std::to_string(i));
    int c = file.colour(rule.words[i][0], rule.line);
    if (c == clear)
        file.fail(rule.line, "'" + rule.words[0] + "' needs a colour, not a clear character");
    return static_cast<std::uint8_t>(c);
}

// Some cells become loose tiles: a lit top and left edge, a dark bottom and right.
void bevel(Image& image, std::uint8_t lit, std::uint8_t dark, int permille, const Walls& walls, std::mt19937& random)
{
    for (int cy = 0; cy < height; cy += 8)
        for (int cx = 0; cx < width; cx += 8) {
            // The number is drawn first, so each cell uses up exactly one, wall or not, and moving
            // a wall leaves the choice of other cells as it was. A permille of 120 takes draws 0
            // to 119, about 12 cells in 100.
            if (static_cast<int>(random() % 1000) >= permille || wall_at(walls, cx, cy) || in_strip(cx, cy))
                continue;
            for (int i = 0; i < 8; ++i) {
                // At i = 0 the dark line paints the top right and bottom left corners; at i = 7
                // the lit line paints over both, so they end up lit.
                image.at(cx + i, cy) = image.at(cx, cy + i) = lit;
                image.at(cx + i, cy + 7) = image.at(cx + 7, cy + i) = dark;
            }
        }
}

void grain(Image& image, std::uint8_t c, int permille, std::mt19937& random)
{
    // As in bevel, one number a pixel is drawn before the other tests, so earlier paint does not
    // shift the pattern.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (static_cast<int>(random() % 1000) < permille && image.at(x, y) == 0 && !is_centre(x, y))
                image.at(x, y) = c;
}

bool next_to_wall(const Walls& walls, int x, int y)
{
    // Round down to the cell's corner, then look one cell left, right, up and down; a diagonal
    // wall does not count. x = 19 gives cx = 16.
    const int cx = x / 8 * 8, cy = y / 8 * 8;
    return wall_at(walls, cx - 8, cy) || wall_at(walls, cx + 8, cy) || wall_at(walls, cx, cy - 8) ||
           wall_at(walls, cx, cy + 8);
}

// Each decal lies inside one cell and misses its centre, so a wipe takes the
// whole of it and never leaves half a pebble. One decal a cell, none on walls.
void scatter(Image& image, std::vector<bool>& taken, const Art& decal, int count, bool by_walls, const Walls& walls,
             std::mt19937& random, const ArtFile& file, int line)
{
    // Must come before the draws below: a width of 9 would make the modulus 9 - width zero.
    if (decal.width() > 8 || decal.height() > 8)
        file.fail(line, "decal '" + decal.name + "' is larger than a cell");
    // The cap on tries ends the loop when too few cells are left, with fewer than count decals
    // placed and no error.
    for (int placed = 0, tries = 0; placed < count && tries < 100000; ++tries) {
        const int cx = static_cast<int>(random() % 40) * 8, cy = static_cast<int>(random() % 25) * 8;
        // A decal 3 pixels wide gets an offset of 0 to 5, so its last column is at most 7 and
        // stays in the cell.
        const int x0 = cx + static_cast<int>(random() % static_cast<unsigned>(9 - decal.width()));
        const int y0 = cy + static_cast<int>(random() % static_cast<unsigned>(9 - decal.height()));
        const std::size_t cell = static_cast<std::size_t>(cy / 8 * 40 + cx / 8);
        if (taken[cell] || wall_at(walls, cx, cy) || in_strip(cx, cy) || (by_walls && !next_to_wall(walls, cx, cy)))
            continue;
        // Tested in full before a pixel is painted, so a refused position leaves no trace. Clear
        // pixels may lie over the centre; one of colour 0 may not.
        bool fits = true;
        for (int j = 0; j < decal.height(); ++j)
            for (int i = 0; i < decal.width(); ++i)
                if (decal.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] != clear &&
                    is_centre(x0 + i, y0 + j))
                    fits = false;
        if (!fits)
            continue;
        for (int j = 0; j < decal.height(); ++j)
            for (int i = 0; i < decal.width(); ++i) {
                const int c = decal.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
                if (c != clear)
                    image.at(x0 + i, y0 + j) = static_cast<std::uint8_t>(c);
            }
        taken[cell] = true;
        ++placed;
    }
}

void shadow(Image& image, std::uint8_t c, int dx, int dy, const Walls& walls)
{
    // A floor pixel is painted when the pixel dx to its left and dy above it is wall, so shadows
    // fall right and down. With dx = 2, dy = 0 and a wall at x 16 to 23, floor pixels 24 and 25
    // change.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!wall_at(walls, x, y) && wall_at(walls, x - dx, y - dy) && !is_centre(x, y))
                image.at(x, y) = c;
}

void run_rule(Image& image, std::vector<bool>& taken, const ArtFile& bg, const Rule& rule, const Walls& walls)
{
    const std::string& verb = rule.words[0];
    if (verb == "fill") {
        const std::uint8_t c = colour_argument(bg, rule, 1);
        // This covers the cell centres too, so the check in compose turns away a colour other than
        // 0.
        std::fill(image.pixels.begin(), image.pixels.end(), c);
    } else if (verb == "bevel") {
        std::mt19937 random(static_cast<unsigned>(argument(bg, rule, 4, 0, 1 << 30)));
        bevel(image, colour_argument(bg, rule, 1), colour_argument(bg, rule, 2), argument(bg, rule, 3, 0, 1000), walls,
              random);
    } else if (verb == "grain") {
        std::mt19937 random(static_cast<unsigned>(argument(bg, rule, 3, 0, 1 << 30)));
        grain(image, colour_argument(bg, rule, 1), argument(bg, rule, 2, 0, 1000), random);
    } else if (verb == "scatter") {
        if (rule.words.size() < 4)
            bg.fail(rule.line, "'scatter' is 'scatter DECAL COUNT SEED [by-walls]'");
        const Art& decal = bg.art(rule.words[1]);
        std::mt19937 random(static_cast<unsigned>(argument(bg, rule, 3, 0, 1 << 30)));
        const bool by_walls = rule.words.size() > 4 && rule.words[4] == "by-walls";
        scatter(image, taken, decal, argument(bg, rule, 2, 0, 1000), by_walls, walls, random, bg, rule.line);
    } else if (verb == "shadow") {
        shadow(image, colour_argument(bg, rule, 1), argument(bg, rule, 2, 0, 3), argument(bg, rule, 3, 0, 3), walls);
    } else {
        bg.fail(rule.line, "unknown rule '" + verb + "'");
    }
}

}  // namespace

Walls wall_cells(std::span<const std::uint8_t> level)
{
    Walls walls{};
    for (std::size_t r = 0; r < 25; ++r)
        for (std::size_t c = 0; c < 40; ++c) {
            const std::size_t at = game::banrad * r + c;
            // A level too short for the grid has floor in place of the bytes it lacks.
            walls[r][c] = at < level.size() && level[at] == '1';
        }
    return walls;
}

Image compose(const Palette& palette, const ArtFile& sprites, const ArtFile& background,
              std::span<const std::uint8_t> level)
{
    Image image;
    image.palette = palette;
    const Walls walls = wall_cells(level);
    // Kept outside the loop so that a later scatter rule avoids the cells filled by an earlier
    // one.
    std::vector<bool> taken(40 * 25, false);  // cells that hold a decal
    for (const Rule& rule : background.rules) {
        run_rule(image, taken, background, rule, walls);
        // Checked after each rule, not once at the end, so the message names the line that did it.
        // Wall cells are checked as well.
        for (int y = 4; y < height; y += 8)
            for (int x = 4; x < width; x += 8)
                if (image.at(x, y) != 0 && !in_strip(x, y))
                    background.fail(rule.line, "this rule puts colour " + std::to_string(image.at(x, y)) +
                                                   " at the centre of the cell at column " + std::to_string(x / 8) +
                                                   ", row " + std::to_string(y / 8) +
                                                   "; free cells need colour 0 there");
    }

    std::vector<const Art*> strip;
    for (const Art& a : sprites.arts)
        if (a.kind == "sprite")
            strip.push_back(&a);
    if (strip.size() != strip_names.size())
        throw SourceError(sprites.name + ": " + std::to_string(strip.size()) + " sprites, the strip takes 8");
    for (std::size_t k = 0; k < strip.size(); ++k) {
        const Art& s = *strip[k];
        if (s.name != strip_names[k])
            sprites.fail(s.line, "sprite " + std::to_string(k) + " of the strip is '" + strip_names[k] + "', not '" +
                                     s.name + "'");
        if (s.width() != 8 || s.height() != 8)
            sprites.fail(s.line, "'" + s.name + "' is not 8x8");
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                const int c = s.rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
                if (c == clear)
                    sprites.fail(s.line + 1 + j, "a sprite has no clear pixels: each is drawn with all 64");
                // Sprite k fills x 8k to 8k + 7 of the top eight rows, over whatever the rules
                // painted there: k = 5 gives 40 to 47.
                image.at(static_cast<int>(8 * k) + i, j) = static_cast<std::uint8_t>(c);
            }
    }
    return image;
}

}  // namespace picture
