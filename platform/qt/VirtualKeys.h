// Qt key events as Windows virtual-key codes: the shortcut table in
// Config.dat stores those (R = 82, F1 = 112). Modifiers never change the
// code: Ctrl+R is 82, Shift+1 is 49.
#pragma once

#include <Qt>
#include <cstdint>

namespace plat {

// Virtual-key codes the programs name.
namespace vk {
constexpr uint16_t Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D, Shift = 0x10,
                   Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B,
                   Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24, Left = 0x25,
                   Up = 0x26, Right = 0x27, Down = 0x28, Snapshot = 0x2C, Insert = 0x2D,
                   Delete = 0x2E, Help = 0x2F, LWin = 0x5B, RWin = 0x5C, Apps = 0x5D,
                   Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
                   Divide = 0x6F, F1 = 0x70, NumLock = 0x90, Scroll = 0x91;
} // namespace vk

// The virtual-key code of a Qt key (QKeyEvent::key()) with the event's
// modifiers, of which only the keypad flag counts; 0 for a key without one.
uint16_t QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The name on the key (ASCII, at most 7 letters: "Shift", "F17", ";") of
// a virtual-key code that is no printable character, for showing such a
// key; nullptr for a printable code and for a code that names no key.
const char* VirtualKeyName(int32_t code);

} // namespace plat
