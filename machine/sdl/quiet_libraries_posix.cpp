#include "machine/sdl/quiet_libraries.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>

#include <wayland-client.h>

namespace machine::sdl {

namespace {

const char* env(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Whether SDL may try this audio driver: none asked for, or this one among those asked.
bool audio_driver_may_be(const char* name)
{
    const char* asked = env("SDL_AUDIODRIVER");
    return !asked || std::strstr(asked, name) != nullptr;
}

void silent_alsa(const char*, int, const char*, int, const char*, ...) {}
void silent_wayland(const char*, va_list) {}

bool socket_at(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

void quiet_alsa()
{
    if (!audio_driver_may_be("alsa"))
        return;
    // The library SDL loads itself, loaded first and kept: the same one, so the
    // handler holds for SDL's use of it. Not there: nothing to quiet, and no
    // link to it is added.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(silent_alsa);
}

void quiet_wayland_where_absent()
{
    if (env("WAYLAND_SOCKET"))
        return;  // a compositor's socket handed over: libwayland may have things to say
    const char* name = env("WAYLAND_DISPLAY");
    const char* runtime = env("XDG_RUNTIME_DIR");
    if (name && name[0] == '/' ? socket_at(name)
                               : runtime && socket_at(std::string(runtime) + "/" + (name ? name : "wayland-0")))
        return;
    wl_log_set_handler_client(silent_wayland);
}

void PulseRuntime::prepare()
{
    if (made_ || env("XDG_RUNTIME_DIR") || env("PULSE_RUNTIME_PATH") || !audio_driver_may_be("pulse"))
        return;
    // Without XDG_RUNTIME_DIR the client keeps its runtime directory in /tmp,
    // linked from its configuration directory as <machine-id>-runtime. Such a
    // link there: the user's server may be running behind it, so it stays in use.
    std::error_code ec;
    std::filesystem::path config;
    if (const char* xdg = env("XDG_CONFIG_HOME"))
        config = std::filesystem::path(xdg) / "pulse";
    else if (const char* home = env("HOME"))
        config = std::filesystem::path(home) / ".config" / "pulse";
    for (const auto& entry : std::filesystem::directory_iterator(config, ec))
        if (entry.path().filename().string().ends_with("-runtime"))
            return;
    const char* tmp = env("TMPDIR");
    const std::string pattern = std::string(tmp ? tmp : "/tmp") + "/pengorm-pulse-XXXXXX";
    if (pattern.size() >= sizeof dir_)
        return;
    std::memcpy(dir_, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(dir_))
        return;
    made_ = true;
    setenv("PULSE_RUNTIME_PATH", dir_, 1);
}

void PulseRuntime::done()
{
    if (!made_)
        return;
    made_ = false;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace machine::sdl
