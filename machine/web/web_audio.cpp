// The worklet's feed: the stream clock maps performance.now() to context frames.
#include "machine/web/web_audio.h"

#include <algorithm>
#include <cmath>

#include "machine/web/page.h"

namespace machine::web {

namespace {

constexpr int max_block_per_second = 5;  // after a stall (a hidden tab) no more than 200 ms at once

}  // namespace

WebAudio::WebAudio(std::int64_t now_ns)
    : rate_(static_cast<int>(page_audio_rate())), synth_(rate_), clock_(rate_, now_ns)
{
    clock_.on_block(static_cast<std::int64_t>(page_audio_frames()), now_ns);
    rendered_ = static_cast<std::int64_t>(std::ceil(clock_.sample_at(now_ns + ahead_ns)));
}

void WebAudio::play(const SpeakerChange& change)
{
    double at = clock_.sample_at(change.at_ns);
    synth_.post_at(at, change.divisor);
    page_speaker_change(static_cast<double>(change.stamp_ns) / 1e6, at, change.late ? 1 : 0);
}

void WebAudio::pump(std::int64_t now_ns)
{
    auto played = static_cast<std::int64_t>(page_audio_frames());
    clock_.on_block(played, now_ns);
    rendered_ = std::max(rendered_, played);  // what the context has passed is too late to send
    auto target = static_cast<std::int64_t>(std::floor(clock_.sample_at(now_ns + ahead_ns)));
    auto n = static_cast<int>(std::min<std::int64_t>(target - rendered_, rate_ / max_block_per_second));
    if (n <= 0)
        return;
    pcm_.resize(static_cast<std::size_t>(n));
    block_.resize(static_cast<std::size_t>(n));
    synth_.render(pcm_.data(), n, rendered_);
    std::transform(pcm_.begin(), pcm_.end(), block_.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
    page_audio_post(static_cast<double>(rendered_), block_.data(), n);
    rendered_ += n;
}

}  // namespace machine::web
