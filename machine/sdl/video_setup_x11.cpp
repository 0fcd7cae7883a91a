// SDL's video environment on X11 and Wayland, the GPU's probe, and the window's
// placement left to X11's window manager; the display thread's.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <wayland-client.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "machine/sdl/video_setup.h"

namespace machine::sdl {

namespace {

bool set(const char* name)
{
    const char* value = SDL_getenv(name);
    return value && *value;
}

// Without DISPLAY, SDL tries Wayland, whose library looks for its socket in
// XDG_RUNTIME_DIR and, that unset, says so on standard error before the game can.
bool display_named()
{
    if (set("SDL_VIDEODRIVER") || set("DISPLAY"))
        return true;
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return (wayland && wayland[0] == '/') || set("XDG_RUNTIME_DIR");
}

// Whether SDL is to try X11 first: asked for, or DISPLAY named (SDL 2.26 tries X11 before Wayland).
bool x11_first()
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked ? SDL_strcmp(asked, "x11") == 0 : set("DISPLAY");
}

// Whether SDL is to use Wayland, and the compositor there offers no seat
// (keyboard and pointer): SDL 2.26 starts on one without and crashes.
bool wayland_without_a_seat()
{
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked ? SDL_strcmp(asked, "wayland") != 0 : set("DISPLAY"))
        return false;  // X11 (SDL tries it first), or what was asked for
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return false;  // no compositor: SDL says so itself
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    static const wl_registry_listener listener = {
        [](void* found, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (SDL_strcmp(interface, wl_seat_interface.name) == 0)
                *static_cast<bool*>(found) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && !seat;
}

// Whether libdbus finds a session bus without starting one: the address it is
// given, else the user's bus at $XDG_RUNTIME_DIR/bus (its own order of looking).
bool session_bus_known()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat st{};
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

std::string prepare_video()
{
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", PENGORM_APP_ID, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", PENGORM_APP_ID, 0);
    // SDL opens X11's input method, whose compose table for a UTF-8 locale is
    // about 600 KiB of the game's memory; keys are read by position and no
    // text is ever typed, so no sequence would be composed. An empty one, then.
    // (Wayland's keyboard library reads the same variable and would not take it.)
    if (x11_first())
        SDL_setenv("XCOMPOSEFILE", "/dev/null", 1);
    // SDL talks to the session bus if there is one (the screen saver, input
    // methods). Where there is none, libdbus would start one for the display: a
    // dbus-launch forked from this thread in the middle of SDL's start (the child
    // of a many-threaded program, unsafe until it execs), and a bus daemon that
    // outlives the game. No bus, then, and none started.
    if (!session_bus_known())
        SDL_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    if (!display_named())
        return "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
    if (wayland_without_a_seat())
        return "cannot open a window: the Wayland compositor offers no seat (no keyboard to play with)";
    return "";
}

bool gpu_device()
{
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card"))
            return true;
    }
    return false;
}

// SDL centres a window of no asked-for place and tells X11's window manager the
// place was the user's own, so every copy would open over the last. Without
// that claim the manager places it, beside the others. Before the window is
// mapped, which is when the manager reads it. (Wayland's compositor always places.)
void leave_placement_to_the_window_manager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    long supplied = 0;
    if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied)) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    }
    XFree(hints);
}

bool set_x11_title(SDL_Window* window, const std::string& title)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    char* text = const_cast<char*>(title.c_str());
    XTextProperty name;
    if (XmbTextListToTextProperty(display, &text, 1, XTextStyle, &name) == Success) {
        XSetTextProperty(display, info.info.x11.window, &name, XA_WM_NAME);
        XFree(name.value);
    }
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
    return true;
}

}  // namespace machine::sdl
