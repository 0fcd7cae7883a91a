// The machine's services on their own: the stream, the generator's range, the
// keyboard buffer, the retrace timing, the mode sets and the probe's offset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "graphics/cells.h"
#include "graphics/vga.h"
#include "machine/headless/headless.h"
#include "machine/common/vga_timing.h"

namespace {

using machine::HeadlessPc;

// The first get past the end returns false but still overwrites its target with 255, so a caller
// that ignores the result sees 255 once. From then on the target keeps what it held, here 42.
TEST(InputStream, GetPastTheEndStores255OnceThenLeavesTheTarget)
{
    HeadlessPc pc;
    pc.add_file("three", {7, 0, 12});
    machine::InputStream in;
    in.open(pc, "three");
    unsigned char c = 99;
    for (unsigned char want : {7, 0, 12}) {
        ASSERT_TRUE(in.get(c));
        EXPECT_EQ(c, want);
    }
    EXPECT_FALSE(in.get(c));
    EXPECT_EQ(c, 255);
    c = 42;
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(in.get(c));
    EXPECT_EQ(c, 42);
}

// A stream without a file differs from one that has run out: even its first get leaves the target
// alone, so c stays 5 and does not become 255.
TEST(InputStream, FailedOpenAndUnopenedStreamsReadNothing)
{
    HeadlessPc pc;
    machine::InputStream unopened, missing;
    missing.open(pc, "no-such-file");
    unsigned char c = 5;
    EXPECT_FALSE(unopened.get(c));
    EXPECT_FALSE(missing.get(c));
    EXPECT_EQ(c, 5);
}

TEST(InputStream, EveryByteArrivesUnchanged)
{
    HeadlessPc pc;
    pc.add_file("text", {'1', '\r', '\n', 0x1A, '1'});  // CR, LF and 1Ah are data
    machine::InputStream in;
    in.open(pc, "text");
    std::vector<unsigned char> got;
    // The body runs after a successful get, so the 255 stored by the failing one is not collected.
    for (unsigned char c; in.get(c);)
        got.push_back(c);
    EXPECT_EQ(got, (std::vector<unsigned char>{'1', '\r', '\n', 0x1A, '1'}));
}

// A file is read in pieces as the stream needs them: sizes around the stream's
// buffer, from memory and from a directory, come through whole and in order.
TEST(InputStream, FilesLongerThanTheBufferArriveWholeFromMemoryAndFromDisk)
{
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    constexpr std::size_t b = machine::InputStream::buffer_size;
    // An empty file, one that just misses, just fills and just exceeds the buffer, and one that
    // needs several refills with a short last piece.
    for (std::size_t size : {std::size_t{0}, b - 1, b, b + 1, 3 * b + 17}) {
        std::vector<unsigned char> bytes(size);
        // i * 7 alone repeats every 256 bytes, so a piece read twice or skipped could go
        // unnoticed. The slow i / 251 term shifts the pattern: byte 0 is 0, byte 256 is 1.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the disk machine opens it.
        std::ofstream(dir / "f", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        HeadlessPc memory, disk;
        memory.add_file("f", bytes);
        disk.use_directory(dir);
        for (HeadlessPc* pc : {&memory, &disk}) {
            machine::InputStream in;
            in.open(*pc, "f");
            std::vector<unsigned char> got;
            for (unsigned char c; in.get(c);)
                got.push_back(c);
            EXPECT_EQ(got, bytes) << size << (pc == &disk ? " bytes on disk" : " bytes in memory");
            // The failing get at the end does not advance the position.
            EXPECT_EQ(in.position(), size);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Random, StaysInRangeAndCoversIt)
{
    HeadlessPc pc(2024);
    pc.randomize();
    for (int n : {1, 3, 25, 40, 32767}) {
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            int r = pc.random(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            seen.insert(r);
        }
        // Full coverage is asked of small ranges alone. With n = 40 a value comes up about 500
        // times in 20,000 draws, while 32767 values could not all appear.
        if (n <= 40) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(n)) << "n = " << n;
        }
    }
}

TEST(Random, SameSeedSameSequenceAndScriptedValuesComeFirst)
{
    HeadlessPc a(9), b(9);
    a.randomize();
    b.randomize();
    // Scripted values do not advance the generator. If they did, b would be three draws ahead of a
    // and the loop below would fail.
    b.script_random({39, 0, 2});
    EXPECT_EQ(b.random(40), 39);
    EXPECT_EQ(b.random(25), 0);
    EXPECT_EQ(b.random(3), 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.random(40), b.random(40));
}

TEST(Random, AScriptedValueThatDoesNotFitItsDrawIsNotedAndPassedOn)
{
    HeadlessPc pc;
    // The first two values equal their n, one past the largest legal result. They are returned
    // unclamped and recorded under their draw number, counted from 0.
    pc.script_random({3, 40, 2});
    EXPECT_EQ(pc.random(3), 3);
    EXPECT_EQ(pc.random(40), 40);
    EXPECT_EQ(pc.random(3), 2);
    ASSERT_EQ(pc.misfits().size(), 2u);
    EXPECT_EQ(pc.misfits()[0].draw, 0);
    EXPECT_EQ(pc.misfits()[0].n, 3);
    EXPECT_EQ(pc.misfits()[1].draw, 1);
    EXPECT_EQ(pc.misfits()[1].value, 40);
    EXPECT_EQ(pc.random_draws(), 3);
}

TEST(KeyboardBuffer, Holds15KeystrokesAndSplitsExtendedKeys)
{
    machine::KeyboardBuffer buffer;
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(buffer.push({static_cast<std::uint8_t>('a' + i), 0}));
    // The sixteenth keystroke is refused and displaces nothing: the takes below still begin at
    // 'a'.
    EXPECT_FALSE(buffer.push({'z', 0}));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(buffer.take(), 'a' + i);
    EXPECT_EQ(buffer.take(), -1);

    // An extended key holds one place but needs two takes, first 0 and then its scan code. A
    // caller that stops after the 0 would get 134 as its next key.
    buffer.push(machine::keys::f12);
    buffer.push(machine::keys::q);
    EXPECT_TRUE(buffer.waiting());
    EXPECT_EQ(buffer.take(), 0);
    EXPECT_TRUE(buffer.waiting());  // the scan code still waits
    EXPECT_EQ(buffer.take(), 134);
    EXPECT_EQ(buffer.take(), 113);
    EXPECT_FALSE(buffer.waiting());
}

TEST(HeadlessKeyboard, KbhitIsMinusOneAndScriptedKeysArriveOnTime)
{
    HeadlessPc pc;
    // The time is in nanoseconds and delay counts milliseconds, so the key is due at 5 ms: absent
    // after delay(4), there after one more.
    pc.type_at(5'000'000, machine::keys::esc);
    EXPECT_EQ(pc.kbhit(), 0);
    pc.delay(4);
    EXPECT_EQ(pc.kbhit(), 0);
    pc.delay(1);
    EXPECT_EQ(pc.kbhit(), -1);
    EXPECT_EQ(pc.getch(), 27);
    EXPECT_EQ(pc.kbhit(), 0);
}

TEST(HeadlessKeyboard, KeysBeyondFifteenAreDropped)
{
    HeadlessPc pc;
    for (int i = 0; i < 20; ++i)
        pc.type(machine::keys::q);
    int taken = 0;
    // kbhit reports a waiting key as -1, so the test is for a negative value. One getch per key is
    // enough because q is not an extended key.
    while (pc.kbhit() < 0) {
        pc.getch();
        ++taken;
    }
    EXPECT_EQ(taken, 15);
    EXPECT_EQ(pc.keys_dropped(), 5);
}

TEST(RetraceTiming, SeventyHertzWithATwoLineRetrace)
{
    EXPECT_NEAR(1e9 / static_cast<double>(machine::vga::period_ns), 70.086, 0.001);
    EXPECT_EQ(machine::vga::period_ns / machine::vga::line_ns, 448);  // 449 lines, rounding
    // Time 0 is the start of a retrace, and the interval is half open: retrace_ns itself already
    // belongs to the display.
    EXPECT_TRUE(machine::vga::in_retrace(0));
    EXPECT_TRUE(machine::vga::in_retrace(machine::vga::retrace_ns - 1));
    EXPECT_FALSE(machine::vga::in_retrace(machine::vga::retrace_ns));
    // From inside the retrace the next edge is its end. Asked exactly on an edge, the function
    // gives the following one, so a caller stepping from edge to edge moves forward.
    EXPECT_EQ(machine::vga::next_edge(10), machine::vga::retrace_ns);
    EXPECT_EQ(machine::vga::next_edge(machine::vga::retrace_ns), machine::vga::period_ns);
}

TEST(Waitretrace, ReturnsAtTheStartOfTheNextRetraceWithoutPollingThroughIt)
{
    using machine::vga::period_ns;
    struct Case {
        std::int64_t start;
        std::int64_t edge;
    };
    // Starting at 0 must not return at once, although a retrace is under way; the result has to be
    // a full period later.
    for (Case c : {Case{0, period_ns},              // inside a retrace: that one ends, the next begins
                   Case{period_ns / 2, period_ns},  // in the display: the next beginning
                   Case{3 * period_ns - 1, 3 * period_ns}}) {
        HeadlessPc pc;
        pc.advance(c.start);
        waitretrace(pc);
        EXPECT_GE(pc.virtual_ns(), c.edge) << c.start;
        EXPECT_LE(pc.virtual_ns(), c.edge + 2000) << c.start;  // a port read or two past the edge
        EXPECT_EQ(pc.retraces_seen(), 1);
    }
}

TEST(ModeSet, GraphicsClearsTheWholeBufferAndLoadsTheDefaultPalette)
{
    HeadlessPc pc;
    unsigned char* vram = pc.frame_buffer();
    // The last visible byte and both ends of the hidden area are marked as well, since the clear
    // must cover all 65,536 bytes and not just the 64,000 on screen.
    vram[0] = vram[63999] = vram[64000] = vram[65535] = 77;
    pc.set_mode(machine::mode_graphics);
    EXPECT_EQ(vram[0] | vram[63999] | vram[64000] | vram[65535], 0);
    EXPECT_EQ(pc.dac()[255], (machine::Rgb{0, 0, 0}));
    EXPECT_EQ(pc.dac()[15], (machine::Rgb{63, 63, 63}));
    pc.set_mode(machine::mode_text);
    EXPECT_EQ(pc.dac()[7], (machine::Rgb{42, 42, 42}));
}

TEST(Speaker, DivisorIsIntegerAndLowFrequenciesDoNothing)
{
    HeadlessPc pc;
    pc.sound(2000);
    pc.sound(18);
    pc.sound(19);
    pc.nosound();
    std::vector<int> divisors;
    for (const auto& e : pc.log())
        if (e.kind == HeadlessPc::Kind::sound)
            divisors.push_back(e.divisor);
    // The timer clock is about 1,193,182 Hz: divided by 2000 it gives 596, by 19 it gives 62799.
    // For 18 it would be 66287, more than a 16-bit divisor holds, and that call leaves no event.
    EXPECT_EQ(divisors, (std::vector<int>{596, 62799}));
    EXPECT_EQ(pc.log().back().kind, HeadlessPc::Kind::nosound);
}

TEST(Cells, ProbeReadsOffset1284AndWrapsModulo65536)
{
    std::vector<unsigned char> vram(65536, 0);
    vram[1284] = 9;
    EXPECT_EQ(lasfarg(vram.data(), 0, 0), 9);  // pixel (4, 4), not (3, 3)
    // A different colour at (3, 3) must not change the result.
    vram[3 * 320 + 3] = 8;
    EXPECT_EQ(lasfarg(vram.data(), 0, 0), 9);
    vram[(104 * 320 + 16 + 1284)] = 48;
    EXPECT_EQ(lasfarg(vram.data(), 16, 104), 48);
    // Offset 64000 + 1284 = 65284 is still inside the buffer, so nothing wraps here.
    vram[(200 * 320 + 1284)] = 33;  // a cell just below the board reads the hidden bytes
    EXPECT_EQ(lasfarg(vram.data(), 0, 200), 33);
    // -2560 + 1284 = -1276, which as a 16-bit offset is 64260, again among the hidden bytes.
    vram[static_cast<std::uint16_t>(-8 * 320 + 1284)] = 44;  // just above wraps to the end
    EXPECT_EQ(lasfarg(vram.data(), 0, -8), 44);
}

TEST(Cells, DrawCopiesAll64PixelsColumnByRowAndCaptureReadsThemBack)
{
    // 200 lies outside the sprite's values 0 to 63, so an untouched pixel can be told from a drawn
    // one.
    std::vector<unsigned char> vram(65536, 200);
    sprites all{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            all.boll[i][j] = static_cast<unsigned char>(8 * i + j);  // colour 0 at (0, 0) too
    ritablock(vram.data(), all.boll, 16, 104);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(vram[static_cast<std::size_t>((104 + j) * 320 + 16 + i)], 8 * i + j) << i << "," << j;
    // The neighbours left, right and below must keep their colour.
    EXPECT_EQ(vram[104 * 320 + 15], 200);
    EXPECT_EQ(vram[104 * 320 + 24], 200);
    EXPECT_EQ(vram[112 * 320 + 16], 200);

    // Strip sprite n starts at x = 8 n in the top row, so x = 8 is where number 1 is captured
    // from.
    ritablock(vram.data(), all.boll, 8, 0);  // onto strip sprite 1, then captured back
    sprites back{};
    hamtablock(vram.data(), 1, back);
    EXPECT_EQ(0, std::memcmp(back.boll, all.boll, 64));
    hamtablock(vram.data(), 7, back);  // sprite 7 of the strip is money frame 2
    EXPECT_EQ(back.peng[2][0][0], 200);
}

TEST(Cells, DrawAndEraseNearTheEndOfTheBufferWrapAround)
{
    std::vector<unsigned char> vram(65536, 1);
    sprite s;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            s[i][j] = static_cast<unsigned char>(10 * i + j);
    // Row 4 of the sprite starts at 65280 and still fits. Row 5 starts at 65600, which wraps to
    // 64, so the last three rows land on the visible screen from x = 64, y = 0 down.
    ritablock(vram.data(), s, 0, 200);  // rows 200..207: hidden bytes 64000.., then offset 0..
    EXPECT_EQ(vram[64000], s[0][0]);
    EXPECT_EQ(vram[64000 + 4 * 320 + 3], s[3][4]);
    EXPECT_EQ(vram[static_cast<std::uint16_t>(64000 + 5 * 320 + 2)], s[2][5]);  // wrapped to the top
    // The erase has to wrap in the same way as the draw, or the three wrapped rows would stay
    // visible. The buffer was filled with 1, so a 0 at offset 711 comes from the erase.
    suddablock(vram.data(), 0, 200);
    EXPECT_EQ(vram[static_cast<std::uint16_t>(64000 + 7 * 320 + 7)], 0);
    EXPECT_EQ(lasfarg(vram.data(), 0, 200), 0);
}

}  // namespace
