// The worklet's feed: the stream clock maps performance.now() to context frames.
#include "machine/web/web_audio.h"

#include "machine/web/page.h"

namespace machine::web {

// Places speaker changes on the audio context's frame count, giving the clock a fresh reading of
// that count before each conversion.
WebAudio::WebAudio(std::int64_t now_ns) : clock_(static_cast<int>(page_audio_rate()), now_ns) { observe(now_ns); }

void WebAudio::observe(std::int64_t now_ns) { clock_.on_block(static_cast<std::int64_t>(page_audio_frames()), now_ns); }

void WebAudio::play(const SpeakerChange& change, std::int64_t now_ns)
{
    observe(now_ns);
    // Nanoseconds become the page's milliseconds: a stamp of 20,000,000 goes out as 20.0.
    page_speaker_change(static_cast<double>(change.stamp_ns) / 1e6, clock_.sample_at(change.at_ns),
                        static_cast<int>(change.divisor));
}

std::int64_t WebAudio::earliest_ns(std::int64_t now_ns)
{
    observe(now_ns);
    return clock_.time_at(page_audio_frames());
}

}  // namespace machine::web
