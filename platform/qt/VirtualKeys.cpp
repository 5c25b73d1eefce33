#include "VirtualKeys.h"

#include <iterator>

namespace plat {

namespace {

struct KeyPair {
    int qt;
    uint16_t vk;
};

// Keys whose code does not follow from the letter and digit ranges. The
// shifted symbols of the digit and punctuation keys (US layout) give the
// code of their unshifted key, as a key-down on Windows does.
constexpr KeyPair kTable[] = {
    {Qt::Key_Backspace, vk::Back},  {Qt::Key_Tab, vk::Tab},
    {Qt::Key_Backtab, vk::Tab},     {Qt::Key_Clear, vk::Clear},
    {Qt::Key_Return, vk::Return},   {Qt::Key_Enter, vk::Return},
    {Qt::Key_Shift, vk::Shift},     {Qt::Key_Control, vk::Control},
    {Qt::Key_Alt, vk::Menu},        {Qt::Key_AltGr, vk::Menu},
    {Qt::Key_Pause, vk::Pause},     {Qt::Key_CapsLock, vk::Capital},
    {Qt::Key_Escape, vk::Escape},   {Qt::Key_Space, vk::Space},
    {Qt::Key_PageUp, vk::Prior},    {Qt::Key_PageDown, vk::Next},
    {Qt::Key_End, vk::End},         {Qt::Key_Home, vk::Home},
    {Qt::Key_Left, vk::Left},       {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right},     {Qt::Key_Down, vk::Down},
    {Qt::Key_Print, vk::Snapshot},  {Qt::Key_Insert, vk::Insert},
    {Qt::Key_Delete, vk::Delete},   {Qt::Key_Help, vk::Help},
    {Qt::Key_Meta, vk::LWin},       {Qt::Key_Super_L, vk::LWin},
    {Qt::Key_Super_R, vk::RWin},    {Qt::Key_Menu, vk::Apps},
    {Qt::Key_NumLock, vk::NumLock}, {Qt::Key_ScrollLock, vk::Scroll},
    {Qt::Key_Exclam, '1'},          {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},      {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},         {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},       {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},       {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, 0xBA},      {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},          {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},          {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},          {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},         {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},          {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},      {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},      {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},   {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},     {Qt::Key_QuoteDbl, 0xDE},
};

// The keypad's own keys while NumLock is on; with NumLock off the keypad
// sends the cursor keys, which keep their codes.
constexpr KeyPair kKeypadTable[] = {
    {Qt::Key_Asterisk, vk::Multiply}, {Qt::Key_Plus, vk::Add},      {Qt::Key_Minus, vk::Subtract},
    {Qt::Key_Period, vk::Decimal},    {Qt::Key_Comma, vk::Decimal}, {Qt::Key_Slash, vk::Divide},
};

struct KeyName {
    uint16_t vk;
    const char* name;
};

// Names of the keys whose code is no printable character: the keys below
// 32, F16 (127) and the keys above 127, no byte of which is a character on
// its own. The punctuation keys bear their US-layout mark; the names are
// the short ones of key caps, so that they fit a narrow column.
constexpr KeyName kNames[] = {
    {0x03, "Break"},
    {vk::Back, "Bksp"},
    {vk::Tab, "Tab"},
    {vk::Clear, "Clear"},
    {vk::Return, "Enter"},
    {vk::Shift, "Shift"},
    {vk::Control, "Ctrl"},
    {vk::Menu, "Alt"},
    {vk::Pause, "Pause"},
    {vk::Capital, "Caps"},
    {0x15, "Kana"},
    {0x17, "Junja"},
    {0x18, "Final"},
    {0x19, "Kanji"},
    {vk::Escape, "Esc"},
    {0x1C, "Convert"},
    {0x1D, "NonConv"},
    {0x1E, "Accept"},
    {0x1F, "ModeChg"},
    {0x7F, "F16"},
    {0x80, "F17"},
    {0x81, "F18"},
    {0x82, "F19"},
    {0x83, "F20"},
    {0x84, "F21"},
    {0x85, "F22"},
    {0x86, "F23"},
    {0x87, "F24"},
    {vk::NumLock, "NumLock"},
    {vk::Scroll, "ScrLock"},
    {0xA0, "LShift"},
    {0xA1, "RShift"},
    {0xA2, "LCtrl"},
    {0xA3, "RCtrl"},
    {0xA4, "LAlt"},
    {0xA5, "RAlt"},
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
};

uint16_t Lookup(const KeyPair* begin, const KeyPair* end, int key) {
    for (const KeyPair* p = begin; p != end; ++p)
        if (p->qt == key) return p->vk;
    return 0;
}

} // namespace

uint16_t QtKeyToVirtualKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<uint16_t>(keypad ? vk::Numpad0 + (key - Qt::Key_0) : key);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<uint16_t>(vk::F1 + (key - Qt::Key_F1));
    if (keypad) {
        if (uint16_t code = Lookup(std::begin(kKeypadTable), std::end(kKeypadTable), key))
            return code;
    }
    return Lookup(std::begin(kTable), std::end(kTable), key);
}

const char* VirtualKeyName(int32_t code) {
    for (const KeyName& k : kNames)
        if (k.vk == code) return k.name;
    return nullptr;
}

} // namespace plat
