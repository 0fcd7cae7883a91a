// The desktop's job at its minimum, for the real-time benchmark to measure the
// game against: an SDL2 window of the game's size with the software renderer, a
// 320x200 streaming texture given a new picture and presented 14 times a second,
// and a 48 kHz square wave in blocks of the game's size; and the gamepads,
// found at the start and as they are plugged in, each opened, as the game has
// them. Runs until its window is closed or it gets SIGTERM.
#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int width = 320, height = 200;
constexpr Uint32 frame_us = 71'341;  // five periods of the VGA's 70 Hz
constexpr int sample_rate = 48000, block_samples = 480;

volatile std::sig_atomic_t stop = 0;

void on_signal(int) { stop = 1; }

void square(void* phase, Uint8* stream, int bytes)
{
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    auto& p = *static_cast<int*>(phase);
    for (int i = 0; i < bytes / 2; ++i, ++p)
        out[i] = (p / 60) % 2 ? 8000 : -8000;  // 400 Hz
}

}  // namespace

int main()
{
    std::signal(SIGTERM, on_signal);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    // The game's window: the largest whole multiple of 320x240 that fits nine
    // tenths of the desktop's usable area.
    SDL_Rect usable{0, 0, 1024, 768};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = {0, 0, 1024, 768};
    const int m = std::max(1, std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240));
    SDL_Window* window =
        SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * m, 240 * m, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height)
                 : nullptr;
    if (!texture) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }

    int phase = 0;
    SDL_AudioSpec want{};
    want.freq = sample_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = block_samples;
    want.callback = square;
    want.userdata = &phase;
    SDL_AudioDeviceID audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio != 0)
        SDL_PauseAudioDevice(audio, 0);

    Uint64 next = SDL_GetTicks64() * 1000;
    for (Uint32 frame = 0; !stop; ++frame) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
                for (int x = 0; x < width; ++x)
                    row[x] = 0xFF000000u | ((x + frame) & 255) << 16 | (y & 255) << 8;
            }
            SDL_UnlockTexture(texture);
        }
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += frame_us;
        SDL_Event e{};
        for (;;) {
            const Uint64 now = SDL_GetTicks64() * 1000;
            if (now >= next || stop)
                break;
            if (!SDL_WaitEventTimeout(&e, static_cast<int>((next - now + 999) / 1000)))
                continue;
            if (e.type == SDL_QUIT)
                stop = 1;
            else if (e.type == SDL_CONTROLLERDEVICEADDED)
                SDL_GameControllerOpen(e.cdevice.which);  // kept open till the end, as SDL_Quit closes it
        }
    }
    if (audio != 0)
        SDL_CloseAudioDevice(audio);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
