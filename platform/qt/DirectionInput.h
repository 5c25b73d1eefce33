// The four direction states, read once per frame tick: K/J/H/L, the arrow
// keys and keypad 8/2/4/6 held in the sky window, and the first joystick's
// axes (range -1000..1000, dead zone 50). Nothing is held while the
// application is inactive.
#pragma once

#include <cstdint>
#include <set>

struct _SDL_Joystick;

namespace plat {

class SkyWindow;

// One joystick axis from SDL's -32768..32767 onto -1000..1000.
int ScaleJoystickAxis(int16_t raw);

class DirectionInput {
public:
    static constexpr int kRange = 1000;
    static constexpr int kDeadZone = 50;

    explicit DirectionInput(const SkyWindow* keys = nullptr);
    ~DirectionInput();
    DirectionInput(const DirectionInput&) = delete;
    DirectionInput& operator=(const DirectionInput&) = delete;

    // Reads the keyboard and the joystick.
    void Update();

    bool Up() const { return up_; }
    bool Down() const { return down_; }
    bool Left() const { return left_; }
    bool Right() const { return right_; }

    // From a set of held virtual-key codes alone (Update uses it too).
    static void KeyStates(const std::set<uint16_t>& held, bool& up, bool& down, bool& left,
                          bool& right);

private:
    void UpdateJoystick();

    const SkyWindow* keys_;
    bool joystickSystem_ = false;
    _SDL_Joystick* joystick_ = nullptr;
    bool up_ = false, down_ = false, left_ = false, right_ = false;
};

} // namespace plat
