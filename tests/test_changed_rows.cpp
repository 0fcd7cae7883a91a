// The rows a host redraws: those of a picture that differ from the one before,
// each case checked against the two pictures drawn whole.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "machine/common/changed_rows.h"
#include "machine/common/picture.h"

namespace {

using machine::Picture;

Picture graphics()
{
    // Static, so the buffer behind the pointer given to set_mode outlives this call and the
    // Picture it returns.
    static std::vector<unsigned char> vram(machine::frame_buffer_size);
    Picture p;
    p.set_mode(machine::mode_graphics, vram.data());
    // 7 and 251 share no factor, so 251 pixels in a row take each value from 0 to 250 once. A row
    // of 320 thus holds them all, and a change to DAC register 250 alters every row.
    for (std::size_t i = 0; i < machine::screen_bytes; ++i)
        p.pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    return p;
}

Picture text()
{
    Picture p;
    p.set_mode(machine::mode_text, nullptr);
    // Leaves the cursor after the prompt on text row 1, which is pixel rows 16 to 31.
    p.text.write("Your Score: 3\nC:\\>");
    return p;
}

// The rows whose pixels differ when both are drawn whole; every row when the sizes do.
std::set<int> drawn_differently(const Picture& now, const Picture& was)
{
    std::set<int> rows;
    const int w = now.width(), h = now.height();
    if (w != was.width() || h != was.height()) {
        for (int y = 0; y < h; ++y)
            rows.insert(y);
        return rows;
    }
    std::vector<std::uint32_t> a(static_cast<std::size_t>(w * h)), b(a.size());
    machine::draw(now, machine::argb8888, a.data(), w);
    machine::draw(was, machine::argb8888, b.data(), w);
    for (int y = 0; y < h; ++y)
        if (!std::equal(a.begin() + y * w, a.begin() + (y + 1) * w, b.begin() + y * w))
            rows.insert(y);
    return rows;
}

// Each span is half-open: {7, 8} is row 7 alone, {0, 200} all rows of a graphics picture.
std::set<int> rows_from(std::initializer_list<std::pair<int, int>> spans)
{
    std::set<int> rows;
    for (const auto& [first, end] : spans)
        for (int y = first; y < end; ++y)
            rows.insert(y);
    return rows;
}

// One case: change is applied to a copy of what before makes, and marked is the exact set of rows
// expected.
struct PictureChange {
    const char* name;
    std::function<Picture()> before;
    std::function<void(Picture&)> change;
    std::set<int> marked;
};

TEST(ChangedRows, JustTheRowsThatDifferAndAllOnAChangeOfModeOrDac)
{
    // A text row is 16 pixel rows high, so moving the cursor from text row 1 to 2 marks both,
    // pixel rows 16 to 47.
    const PictureChange cases[] = {
        {"nothing", graphics, [](Picture&) {}, {}},
        {"one pixel", graphics, [](Picture& p) { p.pixels[7 * 320 + 319] ^= 1; }, rows_from({{7, 8}})},
        {"the first and last rows", graphics,
         [](Picture& p) {
             p.pixels[5] ^= 1;
             p.pixels[199 * 320] ^= 1;
         },
         rows_from({{0, 1}, {199, 200}})},
        {"one DAC register", graphics, [](Picture& p) { p.set_dac(250, 1, 2, 3); }, rows_from({{0, 200}})},
        {"graphics to text", graphics, [](Picture& p) { p.set_mode(machine::mode_text, nullptr); },
         rows_from({{0, 400}})},
        {"text to graphics", text,
         [](Picture& p) {
             static std::vector<unsigned char> vram(machine::frame_buffer_size);
             p.set_mode(machine::mode_graphics, vram.data());
         },
         rows_from({{0, 200}})},
        {"all scrolled off the top", text,
         [](Picture& p) {
             // From text row 1, 23 newlines reach the last row, 24, and the other 7 scroll both
             // lines of text away. The x then lands on pixel rows 384 to 399.
             for (int k = 0; k < 30; ++k)
                 p.text.write("\n");
             p.text.write("x");
         },
         rows_from({{0, 32}, {384, 400}})},  // the rows of blanks between stay blank
        {"a character after the prompt", text, [](Picture& p) { p.text.write("d"); }, rows_from({{16, 32}})},
        {"the cursor's blink", text, [](Picture& p) { p.cursor_on = !p.cursor_on; }, rows_from({{16, 32}})},
        {"the cursor to the next row", text, [](Picture& p) { p.text.write("\n"); }, rows_from({{16, 48}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture was = c.before();
        Picture now = was;
        c.change(now);
        // Sized for the earlier picture, so a change of mode hands over 200 flags for 400 rows, or
        // the reverse, and the marking has to fit them to the new height.
        std::vector<bool> changed(static_cast<std::size_t>(was.height()), false);
        machine::mark_changed_rows(was, Picture(), changed);  // the flags made for the picture before
        // Marks add up from call to call; without this clearing those of the first call would
        // count as the change's.
        changed.assign(changed.size(), false);
        machine::mark_changed_rows(now, was, changed);
        std::set<int> marked;
        for (std::size_t y = 0; y < changed.size(); ++y)
            if (changed[y])
                marked.insert(static_cast<int>(y));
        EXPECT_EQ(marked, c.marked);
        const std::set<int> differ = drawn_differently(now, was);
        // One-sided on purpose: marking a row that draws the same only costs time, but a row that
        // differs and is not marked would stay stale on the screen.
        EXPECT_TRUE(std::includes(marked.begin(), marked.end(), differ.begin(), differ.end()))
            << differ.size() << " rows drawn differently, " << marked.size() << " marked";
        // The span runs from the first marked row to one past the last, gaps included: rows 0 and
        // 199 alone give 0 and 200.
        const auto [first, end] = machine::marked_span(changed);
        if (marked.empty()) {
            EXPECT_EQ(first, end);
        } else {
            EXPECT_EQ(first, *marked.begin());
            EXPECT_EQ(end, *marked.rbegin() + 1);
        }
    }
}

// Flags of another length (the first picture, a host's first) are all marked,
// and marks not yet drawn stay until the host clears them.
TEST(ChangedRows, AFirstPictureIsAllRowsAndEarlierMarksStay)
{
    const Picture p = graphics();
    std::vector<bool> changed;
    machine::mark_changed_rows(p, p, changed);
    EXPECT_EQ(changed, std::vector<bool>(200, true));
    Picture q = p;
    // Only row 3 differs here, so the other 199 flags can still be true only because the earlier
    // marks were kept.
    q.pixels[3 * 320] ^= 1;
    machine::mark_changed_rows(q, p, changed);
    EXPECT_EQ(changed, std::vector<bool>(200, true));
    EXPECT_EQ(machine::marked_span(std::vector<bool>(10, false)), (std::pair<int, int>{0, 0}));
}

}  // namespace
