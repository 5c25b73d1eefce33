// SDL is used for the joystick and sound only, never for video. Every part
// starts its subsystem through here, so SDL never takes over SIGTERM and
// SIGINT (a Qt program would not see its quit event).
#pragma once

#include <cstdint>

namespace plat {

// SDL_InitSubSystem with the signal handlers left alone; true on success.
bool InitSdlSubsystem(uint32_t flags);

} // namespace plat
