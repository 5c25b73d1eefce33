/*
 * Reads the four directions from two sources. Each Update clears them and, only while the
 * application is active, sets them from the sky window's held keys, then ORs in the first
 * joystick's axes, so either source can hold a direction. The constructor starts SDL's joystick
 * subsystem and the destructor shuts it down. The joystick is opened when one appears and dropped
 * when it is unplugged.
 */
#include "DirectionInput.h"

#include "Application.h"
#include "SdlSupport.h"
#include "SkyWindow.h"
#include "VirtualKeys.h"

#include <SDL.h>
#include <algorithm>

namespace plat {

int ScaleJoystickAxis(int16_t raw) {
    // 16384 gives 500, 32767 gives 1000 and -32768 gives -1000, since integer division truncates
    // toward zero.
    return std::max(-DirectionInput::kRange, raw * DirectionInput::kRange / 32767);
}

DirectionInput::DirectionInput(const SkyWindow* keys) : keys_(keys) {
    joystickSystem_ = InitSdlSubsystem(SDL_INIT_JOYSTICK);
}

DirectionInput::~DirectionInput() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (joystickSystem_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void DirectionInput::KeyStates(const std::set<uint16_t>& held, bool& up, bool& down, bool& left,
                               bool& right) {
    auto any = [&](uint16_t a, uint16_t b, uint16_t c) {
        return held.count(a) || held.count(b) || held.count(c);
    };
    up = any('K', vk::Up, vk::Numpad0 + 8);
    down = any('J', vk::Down, vk::Numpad0 + 2);
    left = any('H', vk::Left, vk::Numpad0 + 4);
    right = any('L', vk::Right, vk::Numpad0 + 6);
}

void DirectionInput::Update() {
    up_ = down_ = left_ = right_ = false;
    // Returning after the reset leaves all four directions released while the application is
    // inactive.
    if (!Application::Instance().IsActive()) return;
    if (keys_) KeyStates(keys_->HeldKeys(), up_, down_, left_, right_);
    UpdateJoystick();
}

void DirectionInput::UpdateJoystick() {
    if (!joystickSystem_) return;
    SDL_JoystickUpdate();
    // An unplugged joystick is closed so that a later tick can open whichever joystick is then at
    // index 0.
    if (joystick_ && !SDL_JoystickGetAttached(joystick_)) {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }
    if (!joystick_ && SDL_NumJoysticks() > 0) {
        joystick_ = SDL_JoystickOpen(0);
        // A fresh update right after opening lets this tick read the new joystick's current axes.
        if (joystick_) SDL_JoystickUpdate();
    }
    if (!joystick_ || SDL_JoystickNumAxes(joystick_) < 2) return;
    const int x = ScaleJoystickAxis(SDL_JoystickGetAxis(joystick_, 0));
    const int y = ScaleJoystickAxis(SDL_JoystickGetAxis(joystick_, 1));
    // Values within ±50 count as centred: an x of -60 sets left, an x of -40 does not.
    left_ = left_ || x < -kDeadZone;
    right_ = right_ || x > kDeadZone;
    up_ = up_ || y < -kDeadZone;
    down_ = down_ || y > kDeadZone;
}

} // namespace plat
