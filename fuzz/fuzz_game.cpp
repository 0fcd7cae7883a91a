// Whole games on the headless PC from any input: the picture, the level, keys at
// given frames, then the random values (each byte taken modulo n; the seeded
// generator once they run out). A game ends within its frame cap (Esc is typed
// there), draws fewer than a million numbers in any frame, and shows its score.
#include <map>
#include <string>
#include <vector>

#include "fuzz/input.h"
#include "game/game.h"

namespace {

constexpr long cap_frames = 1000;
constexpr long after_esc_frames = 50;
constexpr long draws_per_frame = 1'000'000;

class Scripted final : public fuzz::Checked {
public:
    Scripted(machine::HeadlessPc& pc, fuzz::Span values) : Checked(pc), values_(values) {}

    int random(int n) override
    {
        if (++draws_this_frame > draws_per_frame)
            fuzz::finding("a million random numbers drawn in one frame");
        if (next_ < values_.size())
            return values_[next_++] % n;
        const int v = pc_.random(n);
        if (v < 0 || v >= n)
            fuzz::finding("random(n) outside 0..n-1");
        return v;
    }

    long draws_this_frame = 0;

private:
    fuzz::Span values_;
    std::size_t next_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in({data, size});
    const fuzz::Span picture = in.part(), level = in.part(), keys = in.part(), values = in.rest();

    machine::HeadlessPc pc(values.size() >= 4 ? values[0] | values[1] << 8 | values[2] << 16 | values[3] << 24 : 1u);
    pc.set_logging(false);
    pc.add_file("tovkel01.dat", {picture.begin(), picture.end()});
    pc.add_file("tovkel02.dat", {level.begin(), level.end()});

    // Keys: (frames after the last key, ascii, scan code), three bytes each.
    std::multimap<long, machine::Keystroke> typed;
    long frame = 1;
    for (std::size_t i = 0; i + 3 <= keys.size(); i += 3) {
        frame += keys[i];
        typed.emplace(frame, machine::Keystroke{keys[i + 1], keys[i + 2]});
    }
    for (auto [at, end] = typed.equal_range(1); at != end; ++at)
        pc.type(at->second);

    Scripted scripted(pc, values);
    pc.on_retrace([&](const machine::HeadlessPc& m) {
        scripted.draws_this_frame = 0;
        const long k = m.retraces_seen();
        if (k == cap_frames)
            pc.type(machine::keys::esc);
        if (k >= cap_frames + after_esc_frames)
            fuzz::finding("the game still runs after Esc");
        for (auto [at, end] = typed.equal_range(k + 1); at != end; ++at)
            pc.type(at->second);
    });
    game::run(scripted);

    const std::string& text = pc.console_text();
    if (text.rfind("Your Score: ", 0) != 0 || text.back() != '\n' || pc.mode() != machine::mode_text)
        fuzz::finding("the game did not end on its score line in text mode");
    return 0;
}
