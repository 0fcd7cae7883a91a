// Built only by the boundary tests: with the game library's include paths this
// must not find SDL; with SDL's added it must compile.
#include <SDL.h>

int boundary_probe() { return SDL_MAJOR_VERSION; }
