// The headless PC. Virtual time moves only by delays and port reads, so a whole
// game runs in a blink; a poll of 3DAh that sees no change skips to the edge.
#include "machine/headless/headless.h"

#include <algorithm>

#include "machine/common/data_file.h"
#include "machine/common/vga_timing.h"

namespace machine {

namespace {
constexpr std::int64_t port_read_ns = 1000;  // an ISA bus read takes about a microsecond
}

HeadlessPc::HeadlessPc(std::uint32_t seed) : vram_(frame_buffer_size, 0), seed_(seed), last_seed_(seed)
{
    picture_.dac = default_text_dac();
    picture_.text.clear();
    gen_.seed(seed);
}

void HeadlessPc::add_file(const std::string& name, std::vector<unsigned char> bytes)
{
    files_[name] = std::move(bytes);
}

void HeadlessPc::use_directory(std::filesystem::path dir) { dir_ = std::move(dir); }

void HeadlessPc::type_at(std::int64_t time_ns, Keystroke key)
{
    if (scheduled_.empty() || scheduled_.back().first <= time_ns) {
        scheduled_.emplace_back(time_ns, key);
        return;
    }
    auto at = std::upper_bound(scheduled_.begin(), scheduled_.end(), time_ns,
                               [](std::int64_t t, const auto& item) { return t < item.first; });
    scheduled_.insert(at, {time_ns, key});
}

void HeadlessPc::script_random(std::vector<int> values)
{
    scripted_ = std::move(values);
    scripted_next_ = 0;
}

void HeadlessPc::set_mode(int mode)
{
    picture_.set_mode(mode, vram_.data());
    record({.time_ns = now_, .kind = Kind::mode, .mode = mode});
}

void HeadlessPc::set_dac(int reg, int red, int green, int blue)
{
    picture_.set_dac(reg, red, green, blue);
    record({.time_ns = now_, .kind = Kind::dac, .reg = reg, .red = red, .green = green, .blue = blue});
}

unsigned char HeadlessPc::read_input_status()
{
    int status = vga::in_retrace(now_) ? retrace_bit : 0;
    if (status && last_status_ == 0) {
        ++retraces_;
        if (retrace_hook_)
            retrace_hook_(*this);
    }
    // A poll that repeats the last answer is busy waiting: jump to the next edge
    // instead of spending thousands of reads on it.
    if (status == last_status_)
        now_ = vga::next_edge(now_);
    else
        now_ += port_read_ns;
    last_status_ = status;
    return static_cast<unsigned char>(status);
}

void HeadlessPc::delay(int ms)
{
    record({.time_ns = now_, .kind = Kind::delay, .ms = ms});
    if (ms > 0)
        now_ += static_cast<std::int64_t>(ms) * 1'000'000;
}

void HeadlessPc::deliver_keys()
{
    while (!scheduled_.empty() && scheduled_.front().first <= now_) {
        if (!buffer_.push(scheduled_.front().second))
            ++dropped_;
        scheduled_.pop_front();
    }
}

int HeadlessPc::kbhit()
{
    deliver_keys();
    return buffer_.waiting() ? -1 : 0;
}

int HeadlessPc::getch() { return typed_code(); }

int HeadlessPc::typed_code()
{
    deliver_keys();
    if (!buffer_.waiting() && !scheduled_.empty()) {
        // DOS would wait for the next key: so does virtual time.
        now_ = std::max(now_, scheduled_.front().first);
        deliver_keys();
    }
    int code = buffer_.take();
    return code < 0 ? 0 : code;  // nothing will ever come: a 0 does no harm to the game
}

void HeadlessPc::randomize() { seed(seed_); }

void HeadlessPc::seed(std::uint32_t value)
{
    last_seed_ = value;
    gen_.seed(value);
}

int HeadlessPc::random(int n)
{
    const long draw = draws_++;
    if (scripted_next_ < scripted_.size()) {
        int v = scripted_[scripted_next_++];
        if (v < 0 || v >= n)
            misfits_.push_back({draw, v, n});  // a fault of the script: passed on, for the test to report
        return v;
    }
    return scale_random(gen_.next(), n);
}

void HeadlessPc::write_text(std::string_view text)
{
    console_.append(text);
    picture_.text.write(text);
    record({.time_ns = now_, .kind = Kind::text, .text = std::string(text)});
}

std::unique_ptr<DataFile> HeadlessPc::open_data_file(const char* name)
{
    if (auto it = files_.find(name); it != files_.end())
        return std::make_unique<MemoryFile>(it->second);
    if (dir_.empty())
        return nullptr;
    return open_file(dir_ / name);
}

void HeadlessPc::speaker_on(unsigned divisor)
{
    record({.time_ns = now_, .kind = Kind::sound, .divisor = static_cast<int>(divisor)});
}

void HeadlessPc::speaker_off() { record({.time_ns = now_, .kind = Kind::nosound}); }

}  // namespace machine
