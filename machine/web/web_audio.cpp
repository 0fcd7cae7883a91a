// The worklet's feed: the stream clock maps performance.now() to context frames.
#include "machine/web/web_audio.h"

#include <algorithm>

#include "machine/web/page.h"

namespace machine::web {

WebAudio::WebAudio(std::int64_t now_ns) : clock_(static_cast<int>(page_audio_rate()), now_ns)
{
    observe(now_ns);
    last_posted_ = page_audio_frames();
}

void WebAudio::observe(std::int64_t now_ns) { clock_.on_block(static_cast<std::int64_t>(page_audio_frames()), now_ns); }

void WebAudio::change(std::int64_t t_ns, std::int64_t now_ns, unsigned divisor)
{
    observe(now_ns);
    // The speaker's changes stay in their order; one that comes too late the worklet sounds at once.
    double at = std::max(clock_.sample_at(t_ns + lead_ns), last_posted_);
    last_posted_ = at;
    page_speaker_change(static_cast<double>(t_ns) / 1e6, at, static_cast<int>(divisor));
}

}  // namespace machine::web
