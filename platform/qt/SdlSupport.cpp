#include "SdlSupport.h"

#include <SDL.h>

namespace plat {

bool InitSdlSubsystem(uint32_t flags) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL has no window of its own to be focused; read the joystick anyway.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    return SDL_InitSubSystem(flags) == 0;
}

} // namespace plat
