#include "Application.h"
#include "DirectionInput.h"
#include "RunTime.h"
#include "SkyWindow.h"
#include "TestSupport.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace plat;

namespace {

struct KeyCase {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint16_t code;
};

const KeyCase kKeyCases[] = {
    {"R", Qt::Key_R, Qt::NoModifier, 82},
    {"Shift+R", Qt::Key_R, Qt::ShiftModifier, 82},
    {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, 82},
    {"Alt+Ctrl+K", Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 75},
    {"F1", Qt::Key_F1, Qt::NoModifier, 112},
    {"F12", Qt::Key_F12, Qt::NoModifier, 123},
    {"5", Qt::Key_5, Qt::NoModifier, 53},
    {"Shift+1 (!)", Qt::Key_Exclam, Qt::ShiftModifier, 49},
    {"keypad 8", Qt::Key_8, Qt::KeypadModifier, 104},
    {"keypad 0", Qt::Key_0, Qt::KeypadModifier, 96},
    {"keypad 8, NumLock off", Qt::Key_Up, Qt::KeypadModifier, 38},
    {"keypad *", Qt::Key_Asterisk, Qt::KeypadModifier, 106},
    {"keypad -", Qt::Key_Minus, Qt::KeypadModifier, 109},
    {"minus", Qt::Key_Minus, Qt::NoModifier, 189},
    {"Left", Qt::Key_Left, Qt::NoModifier, 37},
    {"Up", Qt::Key_Up, Qt::NoModifier, 38},
    {"Right", Qt::Key_Right, Qt::NoModifier, 39},
    {"Down", Qt::Key_Down, Qt::NoModifier, 40},
    {"Space", Qt::Key_Space, Qt::NoModifier, 32},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, 27},
    {"Return", Qt::Key_Return, Qt::NoModifier, 13},
    {"PageDown", Qt::Key_PageDown, Qt::NoModifier, 34},
};

// Time 0 is an event without a time, as QTest sends to widgets.
void SendKey(QWidget* w, QEvent::Type type, Qt::Key key, bool autoRepeat = false,
             quint64 time = 0) {
    QKeyEvent e(type, key, Qt::NoModifier, QString(), autoRepeat);
    e.setTimestamp(time);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(KeyCodes, QtKeysBecomeVirtualKeyCodes) {
    SkyWindow w;
    std::vector<uint16_t> got;
    w.OnKeyDown = [&](uint16_t& key, bool) { got.push_back(key); };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const KeyCase& c : kKeyCases) {
        got.clear();
        QTest::keyClick(&w, c.key, c.modifiers);
        // The modifier keys come first with codes of their own (Ctrl 17).
        ASSERT_FALSE(got.empty()) << c.what;
        EXPECT_EQ(got.back(), c.code) << c.what;
        for (size_t i = 0; i + 1 < got.size(); ++i)
            EXPECT_TRUE(got[i] == vk::Shift || got[i] == vk::Control || got[i] == vk::Menu)
                << c.what << " " << got[i];
        EXPECT_EQ(QtKeyToVirtualKey(c.key, c.modifiers), c.code) << c.what;
    }
    // A key without a code reaches no handler.
    got.clear();
    QTest::keyClick(&w, Qt::Key_VolumeUp);
    EXPECT_TRUE(got.empty());
}

// A key the user can give a function is shown either by the character of
// its code or, where that is no printable character, by its name.
TEST(KeyCodes, EveryCodeAKeyGivesIsACharacterOrHasAName) {
    std::vector<int> keys = {Qt::Key_AltGr};
    for (int k = 0x20; k <= 0xFF; ++k) keys.push_back(k);
    for (int k = Qt::Key_Escape; k <= Qt::Key_Escape + 0xFF; ++k) keys.push_back(k);
    for (int key : keys)
        for (Qt::KeyboardModifiers mods : {Qt::NoModifier, Qt::KeypadModifier}) {
            uint16_t code = QtKeyToVirtualKey(key, mods);
            if (code == 0) continue;
            const bool printable = code >= 0x20 && code < 0x7F;
            const char* name = VirtualKeyName(code);
            EXPECT_TRUE(printable != (name != nullptr))
                << "Qt key 0x" << std::hex << key << " gives " << std::dec << code;
            // Short enough for the key list's narrow column.
            if (name) {
                EXPECT_LE(std::strlen(name), 7u) << name;
            }
        }
    EXPECT_STREQ(VirtualKeyName(vk::Shift), "Shift");
    EXPECT_EQ(VirtualKeyName('A'), nullptr);
    EXPECT_EQ(VirtualKeyName(0x110), nullptr) << "no key beyond the codes";
}

TEST(KeyCodes, TheFormSeesKeysOfItsWindowOnlyAndAutoRepeatsFlagged) {
    SkyWindow w;
    std::vector<std::pair<uint16_t, bool>> got;
    w.OnKeyDown = [&](uint16_t& key, bool repeat) { got.emplace_back(key, repeat); };
    w.show();
    QDialog dialog;
    QLineEdit edit(&dialog);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R, false, 100);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R, true, 600);
    // The window system's repeat: a release and a press at one time, not
    // always marked; the release may have gone to a dialog of ours.
    SendKey(&w, QEvent::KeyRelease, Qt::Key_R, false, 640);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R, false, 640);
    SendKey(&edit, QEvent::KeyRelease, Qt::Key_R, false, 680);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R, false, 680);
    // A press after a real release, and presses without a time, are fresh.
    SendKey(&w, QEvent::KeyRelease, Qt::Key_R, false, 700);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R, false, 900);
    SendKey(&w, QEvent::KeyRelease, Qt::Key_R);
    SendKey(&w, QEvent::KeyPress, Qt::Key_R);
    using K = std::pair<uint16_t, bool>;
    EXPECT_EQ(got, (std::vector<K>{
                       {82, false}, {82, true}, {82, true}, {82, true}, {82, false}, {82, false}}));

    // A dialog's edit keeps its own keys.
    got.clear();
    dialog.show();
    QTest::keyClicks(&edit, "kjhl");
    EXPECT_EQ(edit.text(), "kjhl");
    EXPECT_TRUE(got.empty());
}

TEST(DirectionKeys, HeldKeysGiveTheFourStates) {
    struct Case {
        std::vector<uint16_t> held;
        bool up, down, left, right;
    } cases[] = {
        {{'K'}, true, false, false, false},
        {{vk::Up}, true, false, false, false},
        {{vk::Numpad0 + 8}, true, false, false, false},
        {{'J', vk::Numpad0 + 2}, false, true, false, false},
        {{'H'}, false, false, true, false},
        {{vk::Numpad0 + 4}, false, false, true, false},
        {{vk::Right, vk::Up}, true, false, false, true},
        {{'L', 'J'}, false, true, false, true},
        {{'8', 'W', vk::Numpad0 + 5}, false, false, false, false},
        {{}, false, false, false, false},
    };
    for (const Case& c : cases) {
        bool up, down, left, right;
        DirectionInput::KeyStates({c.held.begin(), c.held.end()}, up, down, left, right);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(DirectionKeys, PollTracksPressAndReleaseIgnoringRepeats) {
    SkyWindow w;
    DirectionInput input(&w);
    w.show();
    plat::test::MakeActive();
    QTest::keyPress(&w, Qt::Key_Right);
    QTest::keyPress(&w, Qt::Key_8, Qt::KeypadModifier);
    input.Update();
    EXPECT_TRUE(input.Right());
    EXPECT_TRUE(input.Up());
    EXPECT_FALSE(input.Left());
    EXPECT_FALSE(input.Down());

    // An auto-repeated release (X11 sends pairs while held) is no release.
    SendKey(&w, QEvent::KeyRelease, Qt::Key_Right, true);
    SendKey(&w, QEvent::KeyPress, Qt::Key_Right, true);
    input.Update();
    EXPECT_TRUE(input.Right());

    QTest::keyRelease(&w, Qt::Key_Right);
    input.Update();
    EXPECT_FALSE(input.Right());
    EXPECT_TRUE(input.Up());

    // Held keys are forgotten when the focus goes elsewhere.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&w, &out);
    input.Update();
    EXPECT_FALSE(input.Up());
}

// NumLock changed while a keypad key is held: the release names the other
// key of that keypad key (the cursor key, or the digit), yet it is the same
// physical key, and it ends the turn.
TEST(DirectionKeys, AKeypadKeyIsReleasedWhateverNumLockSaysAtItsRelease) {
    SkyWindow w;
    DirectionInput input(&w);
    w.show();
    plat::test::MakeActive();
    constexpr quint32 kKeypad8 = 80; // its X keycode
    auto send = [&](QEvent::Type type, Qt::Key key) {
        QKeyEvent e(type, key, Qt::KeypadModifier, kKeypad8, 0, 0);
        QApplication::sendEvent(&w, &e);
    };
    for (auto [press, release] :
         {std::pair{Qt::Key_8, Qt::Key_Up}, std::pair{Qt::Key_Up, Qt::Key_8}}) {
        SCOPED_TRACE(press);
        send(QEvent::KeyPress, press);
        input.Update();
        EXPECT_TRUE(input.Up());
        send(QEvent::KeyRelease, release);
        input.Update();
        EXPECT_FALSE(input.Up());
        EXPECT_TRUE(w.HeldKeys().empty());
    }
}

TEST(DirectionKeys, NothingIsHeldWhileInactive) {
    SkyWindow w;
    DirectionInput input(&w);
    w.show();
    QTest::keyPress(&w, Qt::Key_K);
    plat::test::MakeActive();
    input.Update();
    EXPECT_TRUE(input.Up());
    w.hide();
    ASSERT_TRUE(plat::test::MakeInactive());
    input.Update();
    EXPECT_FALSE(input.Up());
    plat::test::MakeActive();
}

TEST(KeyCodes, AnErrorInTheKeyHandlerIsShown) {
    plat::test::ErrorBoxCapture boxes;
    SkyWindow w;
    w.OnKeyDown = [](uint16_t& key, bool) {
        if (key == 'X') throw ECorvelaError("no such command");
    };
    w.show();
    QTest::keyClick(&w, Qt::Key_X);
    QTest::keyClick(&w, Qt::Key_Y);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "no such command");
}
