/*
 * These tests cover the joystick path. ScaleJoystickAxis maps SDL's raw axis range of
 * -32768..32767 onto -1000..1000, truncating toward zero. DirectionInput::Update then reads a
 * virtual SDL game controller into four direction flags. Axis 0 is horizontal and axis 1 vertical,
 * with negative y meaning up. A direction is set only when the scaled value exceeds 50, so 50
 * itself is still inside the dead zone.
 */
#include "Application.h"
#include "DirectionInput.h"
#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace plat;

TEST(Joystick, AxisScale) {
    EXPECT_EQ(ScaleJoystickAxis(0), 0);
    EXPECT_EQ(ScaleJoystickAxis(32767), 1000);
    EXPECT_EQ(ScaleJoystickAxis(-32768), -1000);
    // 1638 * 1000 / 32767 is about 49.99, and truncation gives 49.
    EXPECT_EQ(ScaleJoystickAxis(1638), 49);
    // 1639 gives about 50.02, which truncates to 50, the edge of the dead zone.
    EXPECT_EQ(ScaleJoystickAxis(1639), 50);
    EXPECT_EQ(ScaleJoystickAxis(1700), 51);
    // The negative side truncates toward zero as well: about -51.88 becomes -51.
    EXPECT_EQ(ScaleJoystickAxis(-1700), -51);
}

TEST(Joystick, VirtualStickWithItsDeadZone) {
    DirectionInput input; // no keyboard: the joystick alone
    plat::test::MakeActive();
    // A virtual controller with 2 axes, 0 buttons and 0 hats; the return value is its device
    // index.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();

    struct Case {
        Sint16 x, y;
        bool up, down, left, right;
    } cases[] = {
        {0, 0, false, false, false, false},
        {1638, -1638, false, false, false, false}, // 49 of 1000: inside
        {1639, 0, false, false, false, false},     // 50: still inside
        {1700, 0, false, false, false, true},      // 51: outside
        {-1700, 0, false, false, true, false},
        {0, -1700, true, false, false, false},
        {0, 1700, false, true, false, false},
        {-32768, 32767, false, true, true, false},
        {32767, -32768, true, false, false, true},
    };
    for (const Case& c : cases) {
        // Both axes are set before Update, so each case is read as a single stick position.
        SDL_JoystickSetVirtualAxis(stick, 0, c.x);
        SDL_JoystickSetVirtualAxis(stick, 1, c.y);
        input.Update();
        EXPECT_EQ(input.Up(), c.up) << c.x << "," << c.y;
        EXPECT_EQ(input.Down(), c.down) << c.x << "," << c.y;
        EXPECT_EQ(input.Left(), c.left) << c.x << "," << c.y;
        EXPECT_EQ(input.Right(), c.right) << c.x << "," << c.y;
    }

    // Unplugged while pushed: the state goes.
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);
    input.Update();
    EXPECT_TRUE(input.Right());
    // Closing and detaching the stick while it is pushed right must make the next Update clear
    // Right, rather than keep the last reading.
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    input.Update();
    EXPECT_FALSE(input.Right());
}
