#include "FilePath.h"
#include "LayoutLines.h"
#include "PlatformText.h"
#include "RecordIO.h"
#include "RunTime.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "UnitScene2.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using layouttest::Fields;
using layouttest::Joined;
using layouttest::kLayout;
using layouttest::Line;
using layouttest::SmallestLayout;
using layouttest::WriteText;

void ClearTables() {
    SceneSections = {};
    SceneButtons = {};
    CurrentScene = 1;
    SceneEvent = SceneCommand = HoverSection = HoverButton = LastHoverButton = PressedButton = 0;
    SceneMouse = {};
}

std::vector<uint8_t> Bytes(const char* name) {
    return rtl::ReadWholeFile(name, 1 << 20);
}

bool AllZero(const std::vector<uint8_t>& b, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (b[i]) return false;
    return true;
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

} // namespace

TEST(SceneLayout, CompileReadsColumnsAndWritesRecordFilesAtTheirOffsets) {
    TempFolder folder;
    ClearTables();
    std::string text = "- a comment line\r\n"
                       " SECT lines starting with a blank are comments too\r\n"
                       "\r\n"
                       "SCEN    1\r\n" +
                       Line("SECT", {1, 10, 20, 300, 400, 7, 3, 8, true, "Sky"}) + "\r\n" +
                       Line("sect", {1, -5, 432, 799, 35, 0, 1, 0, false, "  Panel  "}) + "\r\n" +
                       Line("Butn", {2, 4, 5, 6, 7, 9, 2, 21, true, "Thumb", 0}) + "\n" +
                       Line("BUTN", {1, 0, 0, 10, 10, 5, 0, 204, false, "Down", -3}) + "\r";
    // The buttons up to 28 that the sky view uses, one of them the exit.
    for (int n = 3; n <= 28; ++n)
        text += Line("BUTN", {2, 0, 0, 1, 1, n == 3 ? bkPush : 0, 0, n == 3 ? 303 : 0, false, ""}) +
                "\n";
    text += "XXXX this line is no keyword\n" +
            Line("SECT", {1, 1, 1, 1, 1, 0, 0, 0, false, "Third"}).substr(0, 53);
    WriteText(text);
    CompileSceneText(kLayout);

    const TSectionRecord& s1 = SceneSections[1];
    EXPECT_EQ(s1.Scene, 1);
    EXPECT_EQ(s1.X, 10);
    EXPECT_EQ(s1.Y, 20);
    EXPECT_EQ(s1.Width, 300);
    EXPECT_EQ(s1.Height, 400);
    EXPECT_EQ(s1.ValueA, 7);
    EXPECT_EQ(s1.ZOrder, 3);
    EXPECT_EQ(s1.ValueB, 8);
    EXPECT_TRUE(s1.Flag);
    EXPECT_EQ(s1.Name, "Sky");
    EXPECT_EQ(SceneSections[2].X, -5);
    EXPECT_FALSE(SceneSections[2].Flag);
    EXPECT_EQ(SceneSections[2].Name, "Panel"); // blanks trimmed
    // A SECT line cut after column 53: no flag, no name.
    EXPECT_FALSE(SceneSections[3].Flag);
    EXPECT_TRUE(SceneSections[3].Name.empty());
    EXPECT_EQ(SceneSections[4].Scene, 0);

    const TButtonRecord& b1 = SceneButtons[1];
    EXPECT_EQ(b1.Section, 2);
    EXPECT_EQ(b1.Kind, bkSlider);
    EXPECT_EQ(b1.Command, 21);
    EXPECT_EQ(b1.RepeatPeriod, 1); // 0 is stored as 1
    EXPECT_TRUE(b1.Visible);
    EXPECT_EQ(b1.ImageName, "Thumb");
    EXPECT_EQ(SceneButtons[2].RepeatPeriod, -3); // negative kept
    EXPECT_EQ(SceneButtons[2].Kind, bkHoldRepeat);

    std::vector<uint8_t> scene = Bytes("Scene.dat");
    std::vector<uint8_t> sect = Bytes("Section.dat");
    std::vector<uint8_t> act = Bytes("Active.dat");
    ASSERT_EQ(scene.size(), 1048u);
    EXPECT_TRUE(AllZero(scene, 0, scene.size()));
    ASSERT_EQ(sect.size(), 9000u);
    ASSERT_EQ(act.size(), 16920u);
    EXPECT_EQ(Int32At(sect, 0), 10);
    EXPECT_EQ(Int32At(sect, 12), 400);
    EXPECT_EQ(Int32At(sect, 16), 7);
    EXPECT_EQ(Int32At(sect, 20), 8);
    EXPECT_EQ(sect[24], 1);
    EXPECT_EQ(sect[25], 3);
    EXPECT_EQ(sect[26], 'S');
    EXPECT_EQ(Int32At(sect, 284), 3);
    EXPECT_EQ(Int32At(sect, 288), 1);
    EXPECT_EQ(Int32At(sect, 300 + 0), -5);
    EXPECT_TRUE(AllZero(sect, 3 * 300, sect.size())); // sections 4..30
    EXPECT_EQ(Int32At(act, 4), 4);
    EXPECT_EQ(Int32At(act, 16), 7);
    EXPECT_EQ(Int32At(act, 276), 21);
    EXPECT_EQ(Int32At(act, 280), 9);
    EXPECT_EQ(Int32At(act, 292), 2);
    EXPECT_EQ(Int32At(act, 296), 2);
    EXPECT_EQ(act[300], 1);
    EXPECT_EQ(act[301], 5);
    EXPECT_EQ(act[302], 'T');
    EXPECT_EQ(Int32At(act, 560), 1);
    EXPECT_EQ(Int32At(act, 564 + 560), -3);
    EXPECT_EQ(Int32At(act, 2 * 564 + 276), 303);
    EXPECT_TRUE(AllZero(act, 28 * 564, act.size())); // buttons 29..30

    // Read back into empty tables: the same records.
    ClearTables();
    LoadSceneFiles();
    EXPECT_EQ(SceneSections[1].Name, "Sky");
    EXPECT_EQ(SceneSections[2].Y, 432);
    EXPECT_EQ(SceneButtons[1].ImageName, "Thumb");
    EXPECT_EQ(SceneButtons[2].RepeatPeriod, -3);
}

TEST(SceneLayout, FieldConversionRules) {
    struct Case {
        const char* what;
        std::string line;
        bool ok;
    };
    std::string good = Line("BUTN", {1, 1, 2, 3, 4, 1, 0, 7, true, "B", 5});
    std::string trailing = good;
    trailing.replace(12, 5, "12   "); // X written left-aligned
    std::string letter = good;
    letter[16] = 'x';
    std::string blank = good;
    blank.replace(18, 5, "     ");
    std::vector<Case> cases = {
        {"74 columns", good, true},
        {"73 columns read a one-digit period", good.substr(0, 72) + "5", true},
        {"72 columns lack the period", good.substr(0, 72), false},
        {"number followed by blanks", trailing, false},
        {"letter in a number", letter, false},
        {"all-blank field", blank, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ClearTables();
        // The line as button 2 of a layout the sky view can run on.
        std::vector<std::string> lines = SmallestLayout();
        lines[2] = Line("BUTN", {1, 9, 9, 9, 9, 1, 0, 1, true, "First", 1});
        lines.insert(lines.begin() + 3, c.line);
        WriteText(Joined(lines));
        if (c.ok) {
            EXPECT_NO_THROW(CompileSceneText(kLayout));
            EXPECT_EQ(SceneButtons[2].RepeatPeriod, 5);
            EXPECT_TRUE(std::filesystem::exists("Active.dat"));
        } else {
            EXPECT_THROW(CompileSceneText(kLayout), EConvertError);
            // The line before stays compiled; the failing one is not stored
            // and no file is written.
            EXPECT_EQ(SceneButtons[1].ImageName, "First");
            EXPECT_EQ(SceneButtons[2].Kind, 0);
            EXPECT_FALSE(std::filesystem::exists("Active.dat"));
        }
    }

    // The conversion error quotes the field's text.
    TempFolder folder;
    WriteText(trailing);
    try {
        CompileSceneText(kLayout);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("12   "), std::string::npos);
    }
}

namespace {

// The smallest layout's text with one line changed (or, given an empty
// line, removed); line 0 is section 1, line 2 button 1.
std::string Changed(size_t at, const std::string& line) {
    std::vector<std::string> lines = SmallestLayout();
    if (line.empty())
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(at));
    else
        lines[at] = line;
    return Joined(lines);
}

} // namespace

// A text that lacks a section or a button the sky view gives a role to, or
// any way out of the frameless window, makes no usable layout: it is
// refused as damaged, naming what is missing; the tables and the record
// files of an earlier start stay as they were.
TEST(SceneLayout, ATextThatLacksWhatTheSkyViewUsesIsDamaged) {
    const std::string sect = Line("SECT", {1, 0, 0, 800, 600, 0, 0, 0, true, "Sky"});
    const std::string butn = Line("BUTN", {1, 9, 9, 9, 9, 1, 0, 1, true, "B", 1});
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const size_t exitLine = 2 + 2; // button 3
    auto exitButton = [](int section, int kind, int command) {
        return Line("BUTN", {section, 754, 6, 36, 24, kind, 10, command, true, "Exit", 0});
    };
    const std::string noExit = "没有退出程序的按钮（命令 303）";
    std::vector<std::string> otherScene = SmallestLayout();
    otherScene.insert(otherScene.begin() + 2,
                      Line("SECT", {2, 0, 0, 800, 600, 0, 0, 0, true, "Other"}));
    otherScene[exitLine + 1] = exitButton(3, bkPush, 303);
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", "", "没有定义任何区域（SECT 行）和按钮（BUTN 行）"},
        {"comments only", "- " + sect + "\r\n " + butn + "\r\n",
         "没有定义任何区域（SECT 行）和按钮（BUTN 行）"},
        {"bytes of no layout", noise, "没有定义任何区域（SECT 行）和按钮（BUTN 行）"},
        {"sections only", sect + "\n" + sect, "没有定义任何按钮（BUTN 行）"},
        {"buttons only", butn, "没有定义任何区域（SECT 行）"},
        {"no panel section", Changed(1, ""), "没有定义控制面板（第 2 个区域）；" + noExit},
        {"no exit button line", Changed(exitLine, ""),
         "只定义了 27 个按钮（BUTN 行），至少要有 28 个；" + noExit},
        {"the exit button gives another command", Changed(exitLine, exitButton(2, bkPush, 304)),
         noExit},
        {"the exit button inert", Changed(exitLine, exitButton(2, 3, 303)), noExit},
        {"a slider whose drag gives no exit", Changed(exitLine, exitButton(2, bkSlider, 303)),
         noExit},
        {"the exit button in a section not defined", Changed(exitLine, exitButton(3, bkPush, 303)),
         noExit},
        {"the exit button in a section of another scene", Joined(otherScene), noExit},
        {"the panel in another scene, the exit button with it",
         Changed(1, Line("SECT", {2, 0, 432, 800, 168, 0, 10, 0, true, "Panel"})),
         "第 2 个区域（控制面板）不在场景 1 中；" + noExit},
        {"the sky in no scene",
         Changed(0, Line("SECT", {0, 0, 0, 800, 432, 0, 20, 0, true, "Sky"})),
         "第 1 个区域（天空）不在场景 1 中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ClearTables();
        SceneSections[1].Y = 432;
        SaveSceneFiles();
        const std::vector<uint8_t> sections = Bytes("Section.dat"), buttons = Bytes("Active.dat");
        WriteText(c.text);
        try {
            CompileSceneText(kLayout);
            ADD_FAILURE() << "compiled";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.File(), rtl::MapFileName(kLayout));
            EXPECT_EQ(rtl::Cp936ToUtf8(e.what()),
                      rtl::Cp936ToUtf8(rtl::msg::DamagedFile(rtl::MapFileName(kLayout),
                                                             rtl::Utf8ToCp936(c.reason))));
        }
        EXPECT_EQ(SceneSections[1].Y, 432);
        EXPECT_EQ(SceneButtons[1].Kind, 0);
        EXPECT_EQ(Bytes("Section.dat"), sections);
        EXPECT_EQ(Bytes("Active.dat"), buttons);
    }
}

// Whatever else differs, a text with the sections, the buttons and a way
// out compiles: any kind of button that issues the exit, in either section.
TEST(SceneLayout, ATextWithWhatTheSkyViewUsesCompiles) {
    auto exitButton = [](int section, int kind, int command) {
        return Changed(4, Line("BUTN", {section, 0, 0, 20, 20, kind, 10, command, false, "", 0}));
    };
    std::vector<std::string> full;
    for (int n = 1; n <= 30; ++n)
        full.push_back(Line("SECT", {1, 0, n < 2 ? 0 : 432, 800, 168, 0, n, 0, true, "S"}));
    for (int n = 1; n <= 30; ++n)
        full.push_back(Line("BUTN", {n, 0, 0, 9, 9, 1, 0, n == 30 ? 303 : n, true, "B", 0}));
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"the smallest", Joined(SmallestLayout())},
        {"a toggle in the sky", exitButton(1, bkToggle, 303)},
        {"a hover repeat", exitButton(2, bkHoverRepeat, 303)},
        {"a hold repeat", exitButton(2, bkHoldRepeat, 303)},
        {"a press action", exitButton(1, bkPressAction, 303)},
        {"a slider's drag", exitButton(2, bkSlider, 302)},
        {"a slider's release", exitButton(2, bkSlider, 301)},
        {"30 sections and buttons, the exit the last", Joined(full)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ClearTables();
        WriteText(c.text);
        EXPECT_NO_THROW(CompileSceneText(kLayout));
        EXPECT_EQ(Bytes("Active.dat").size(), 16920u);
    }
}

// A record file that holds the compiled bytes already is not written again
// (a shared install the user may not write starts quietly); one that
// differs in any way is replaced, and only that one.
TEST(SceneLayout, OnlyARecordFileThatDiffersIsWritten) {
    using Change = std::function<void()>;
    auto damage = [](const char* name, const std::function<void(std::vector<uint8_t>&)>& f) {
        return [=] {
            std::vector<uint8_t> b = Bytes(name);
            f(b);
            testsupport::WriteBytes(name, b);
        };
    };
    struct Case {
        const char* what;
        Change change;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"the same text again", [] {}, {}},
        {"a byte of Active.dat changed",
         damage("Active.dat", [](auto& b) { b[20] ^= 1; }),
         {"Active.dat"}},
        {"a byte more after Section.dat",
         damage("Section.dat", [](auto& b) { b.push_back(0); }),
         {"Section.dat"}},
        {"Scene.dat cut short", damage("Scene.dat", [](auto& b) { b.pop_back(); }), {"Scene.dat"}},
        {"no Active.dat", [] { std::filesystem::remove("Active.dat"); }, {"Active.dat"}},
    };
    const char* const records[] = {"Scene.dat", "Section.dat", "Active.dat"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ClearTables();
        WriteText(Joined(SmallestLayout()));
        CompileSceneText(kLayout);
        std::vector<std::vector<uint8_t>> compiled;
        for (const char* f : records) compiled.push_back(Bytes(f));
        c.change();
        // A file written anew is a new file: the save renames one into place.
        std::map<std::string, ino_t> inode;
        for (const char* f : records) {
            struct stat st {};
            if (stat(f, &st) == 0) inode[f] = st.st_ino;
        }
        ClearTables();
        CompileSceneText(kLayout);
        for (size_t i = 0; i < std::size(records); ++i) {
            const char* f = records[i];
            SCOPED_TRACE(f);
            EXPECT_EQ(Bytes(f), compiled[i]);
            struct stat st {};
            ASSERT_EQ(stat(f, &st), 0);
            const bool written = !inode.contains(f) || inode[f] != st.st_ino;
            EXPECT_EQ(written, std::ranges::count(c.written, f) == 1);
        }
    }
}

TEST(SceneLayout, LinesBeyondThirtyAreIgnored) {
    TempFolder folder;
    ClearTables();
    std::string text;
    for (int i = 1; i <= 33; ++i) {
        text += Line("SECT", {1, i, 0, 1, 1, 0, 0, 0, true, "S"}) + "\n";
        text += Line("BUTN", {i, i, 0, 1, 1, 1, 0, i == 3 ? 303 : i, true, "B", 1}) + "\n";
    }
    // A broken 34th line is never looked at either.
    text += "BUTN    x\n";
    WriteText(text);
    ASSERT_NO_THROW(CompileSceneText(kLayout));
    EXPECT_EQ(SceneSections[30].X, 30);
    EXPECT_EQ(SceneButtons[30].Command, 30);
    EXPECT_EQ(SceneSections[0].X, 0); // entry 0 untouched
    EXPECT_EQ(SceneButtons[0].Command, 0);
    EXPECT_EQ(Bytes("Section.dat").size(), 9000u);
    EXPECT_EQ(Bytes("Active.dat").size(), 16920u);
}

TEST(SceneLayout, MissingFilesAndShortFiles) {
    TempFolder folder;
    ClearTables();
    // No text: nothing compiled, nothing written.
    CompileSceneText(kLayout);
    EXPECT_FALSE(std::filesystem::exists("Scene.dat"));

    SceneSections[1].X = 11;
    SceneSections[2].X = 22;
    SceneButtons[1].Command = 5;
    SaveSceneFiles();

    // One file missing: nothing is read.
    std::filesystem::remove("Active.dat");
    ClearTables();
    LoadSceneFiles();
    EXPECT_EQ(SceneSections[1].X, 0);

    // A short Section.dat fills only its whole records.
    ClearTables();
    SaveSceneFiles();
    std::vector<uint8_t> bytes(300 + 100, 0);
    bytes[0] = 44;
    bytes[300] = 55;
    rtl::WriteFileAtomic("Section.dat", bytes);
    SceneSections[1].X = 1;
    SceneSections[2].X = 2;
    LoadSceneFiles();
    EXPECT_EQ(SceneSections[1].X, 44);
    EXPECT_EQ(SceneSections[2].X, 2); // partial record left out
}

namespace {

// Scene 1: section 1 (0,0)-(400,300), ZOrder 5, with buttons; section 2
// overlapping it at (100,100)-(200,200), ZOrder 5 as well (a tie).
void HitFixture() {
    ClearTables();
    SceneSections[1] = {};
    SceneSections[1].Width = 400;
    SceneSections[1].Height = 300;
    SceneSections[1].ZOrder = 5;
    SceneSections[1].Scene = 1;
    SceneSections[2].X = 100;
    SceneSections[2].Y = 100;
    SceneSections[2].Width = 100;
    SceneSections[2].Height = 100;
    SceneSections[2].ZOrder = 5;
    SceneSections[2].Scene = 1;
    SceneSections[3] = SceneSections[1];
    SceneSections[3].Scene = 2; // other scene: never hit
    SceneSections[3].ZOrder = 0;
    auto button = [](int n, int section, int x, int y, int w, int h, int kind, int command,
                     int z = 0) {
        TButtonRecord& b = SceneButtons[n];
        b.Section = section;
        b.X = x;
        b.Y = y;
        b.Width = w;
        b.Height = h;
        b.Kind = kind;
        b.Command = command;
        b.ZOrder = z;
        b.RepeatPeriod = 1;
    };
    button(1, 1, 300, 0, 20, 20, bkPush, 107);
    button(2, 1, 300, 50, 20, 20, bkToggle, 105);
    button(3, 1, 300, 100, 20, 20, bkHoverRepeat, 201);
    button(4, 1, 300, 150, 20, 20, bkHoldRepeat, 204);
    button(5, 1, 300, 200, 20, 20, bkPressAction, 9);
    button(6, 1, 340, 0, 20, 20, bkSlider, 21);
    button(7, 1, 340, 50, 20, 20, 3, 55); // inert kind
    button(8, 1, 0, 0, 50, 50, bkPush, 301, 1);
    button(9, 1, 0, 0, 50, 50, bkPush, 302, 1);  // same ZOrder as 8: 8 wins
    button(10, 1, 0, 0, 50, 50, bkPush, 303, 0); // lower ZOrder: on top ...
    SceneButtons[10].Section = 3;                // ... but in another section
    button(11, 2, 0, 0, 10, 10, bkPush, 13);
    SceneButtons[11].Visible = false; // hidden buttons still react
}

// One mouse action, as the form's handlers perform it.
struct Event {
    int32_t event, command;
};
Event Move(int x, int y) {
    SceneEvent = SceneCommand = 0;
    SceneMouse.X = x;
    SceneMouse.Y = y;
    if (PressedButton > 0 && SceneButtons[PressedButton].Kind == bkSlider && SceneMouse.Down == 1) {
        SceneSliderDrag();
        SceneMouse.Dragging = 1;
    } else {
        SceneMouseMove(x, y);
    }
    LastHoverButton = HoverButton;
    return {SceneEvent, SceneCommand};
}
Event Press(uint8_t button = 0) {
    SceneEvent = SceneCommand = 0;
    SceneMouse.Button = button;
    SceneMouse.Down = 1;
    SceneMouseDown();
    LastHoverButton = HoverButton;
    return {SceneEvent, SceneCommand};
}
Event Release() {
    SceneEvent = SceneCommand = 0;
    SceneMouse.Down = 0;
    if (SceneMouse.Dragging == 1 && PressedButton > 0 &&
        SceneButtons[PressedButton].Kind == bkSlider)
        SceneSliderRelease();
    else
        SceneMouseUp();
    SceneMouse.Dragging = 0;
    LastHoverButton = HoverButton;
    return {SceneEvent, SceneCommand};
}

} // namespace

TEST(SceneHitTest, EdgesTiesAndScenes) {
    HitFixture();
    struct Case {
        int x, y, section, button;
    };
    const Case cases[] = {
        {0, 0, 1, 8},     // tie of buttons 8 and 9: the lower number
        {50, 50, 1, 8},   // right and bottom edge are inside
        {51, 51, 1, 0},   // one past: no button
        {320, 20, 1, 1},  // button 1's bottom-right corner
        {150, 150, 1, 0}, // section tie: section 1 has the lower number
        {400, 300, 1, 0}, // section edge included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        SceneMouseMove(c.x, c.y);
        EXPECT_EQ(HoverSection, c.section);
        EXPECT_EQ(HoverButton, c.button);
    }
    // Section 2 on top when its ZOrder is smaller; its hidden button reacts.
    SceneSections[2].ZOrder = 4;
    SceneMouseMove(105, 105);
    EXPECT_EQ(HoverSection, 2);
    EXPECT_EQ(HoverButton, 11);
    // A ZOrder of 9999 never wins.
    SceneSections[2].ZOrder = 9999;
    SceneSections[1].ZOrder = 9999;
    LastHoverButton = 0;
    SceneMouseMove(105, 105);
    EXPECT_EQ(HoverSection, 0);
    EXPECT_EQ(HoverButton, 11); // no section: the hover button stays
}

TEST(SceneHitTest, HostileRecordsStayInsideTheTables) {
    HitFixture();
    SceneSections[1].X = 2147483600; // sums overflow 32 bits
    SceneSections[1].Width = 2147483600;
    SceneButtons[1].Section = 1000;
    SceneButtons[2].Section = -4;
    SceneMouseMove(10, 10);
    EXPECT_EQ(HoverSection, 0);
    // Stale numbers from outside the table read as "no button".
    LastHoverButton = 77;
    PressedButton = -3;
    HoverButton = 40;
    HoverSection = 1;
    SceneEvent = 0;
    SceneMouseDown();
    EXPECT_EQ(SceneEvent, seNone);
    SceneMouseUp();
    SceneSliderDrag();
    EXPECT_EQ(SceneCommand, 1);
}

TEST(SceneEvents, EveryEventOfEveryKind) {
    HitFixture();
    // A press before any move finds nothing.
    EXPECT_EQ(Press().event, seNone);
    EXPECT_EQ(PressedButton, 0);
    Release();

    // Push: enter, press, release over it fires; moving off first does not.
    EXPECT_EQ(Move(305, 5).event, seHoverEnter);
    EXPECT_EQ(Move(306, 6).event, seNone);  // staying on it
    EXPECT_EQ(Press(2).event, sePushPress); // middle button presses too
    Event up = Release();
    EXPECT_EQ(up.event, seCommand);
    EXPECT_EQ(up.command, 107);
    Press(1);
    Move(250, 5); // off the button, still in the section
    EXPECT_EQ(Release().event, seNone);
    EXPECT_EQ(PressedButton, 0);

    // Toggle: State bit 2 chooses on or off.
    EXPECT_EQ(Move(305, 55).event, seHoverEnter);
    SceneButtons[2].State = 1;
    Event on = Press();
    EXPECT_EQ(on.event, seToggleOn);
    EXPECT_EQ(on.command, 105);
    EXPECT_EQ(Release().event, seNone);
    SceneButtons[2].State = 3;
    EXPECT_EQ(Press().event, seToggleOff);
    Release();

    // Hover repeat acts on entry, without a press, and only once; leaving it
    // stops the repeat.
    Event enter = Move(305, 105);
    EXPECT_EQ(enter.event, seCommand);
    EXPECT_EQ(enter.command, 201);
    EXPECT_EQ(Move(306, 106).event, seNone);
    EXPECT_EQ(Press().event, seNone);
    Release();
    EXPECT_EQ(Move(250, 105).event, seStopRepeat);

    // Hold repeat: enter, press fires, leaving while held stops, coming back
    // while held fires again, release stops.
    EXPECT_EQ(Move(305, 155).event, seHoverEnter);
    Event hold = Press();
    EXPECT_EQ(hold.event, seCommand);
    EXPECT_EQ(hold.command, 204);
    EXPECT_EQ(Move(250, 155).event, seStopRepeat);
    Event back = Move(305, 155);
    EXPECT_EQ(back.event, seCommand);
    EXPECT_EQ(back.command, 204);
    Event rel = Release();
    EXPECT_EQ(rel.event, seStopRepeat);
    EXPECT_EQ(rel.command, 204);

    // Leaving a repeating button straight onto a push button carries only
    // the entry event.
    Move(305, 105);
    EXPECT_EQ(Move(305, 5).event, seHoverEnter);

    // Press action: once on press, nothing on entry or release.
    EXPECT_EQ(Move(305, 205).event, seNone);
    Event act = Press();
    EXPECT_EQ(act.event, seCommand);
    EXPECT_EQ(act.command, 9);
    EXPECT_EQ(Release().event, seNone);

    // Slider: press and release without a move raise nothing; a drag gives
    // Command + 1 on every move and Command + 2 on release.
    Move(345, 5);
    EXPECT_EQ(Press().event, seNone);
    EXPECT_EQ(PressedButton, 6);
    EXPECT_EQ(Release().event, seNone);
    Press();
    for (int y : {30, 80, 400}) {
        Event drag = Move(345, y);
        EXPECT_EQ(drag.event, seCommand);
        EXPECT_EQ(drag.command, 22);
    }
    Event drop = Release();
    EXPECT_EQ(drop.event, seCommand);
    EXPECT_EQ(drop.command, 23);
    EXPECT_EQ(PressedButton, 0);

    // Inert kind: hit, but no event at all.
    EXPECT_EQ(Move(345, 55).event, seNone);
    EXPECT_EQ(HoverButton, 7);
    EXPECT_EQ(Press().event, seNone);
    EXPECT_EQ(PressedButton, 0);
    EXPECT_EQ(Release().event, seNone);

    // Out of every section: nothing, and the hover button is kept.
    EXPECT_EQ(Move(700, 500).event, seNone);
    EXPECT_EQ(HoverButton, 7);
}

// The layout text the working folder ships, once it is there: it compiles,
// and the sections and buttons the rest of the sky view relies on exist.
TEST(SceneLayout, BundledLayoutTextCompiles) {
    const char* run = std::getenv("CORVELA_RUN_DIR");
    std::filesystem::path text =
        std::filesystem::path(run ? run : "run") / "资源文件" / "界面描述2.txt";
    if (!std::filesystem::exists(text)) GTEST_SKIP() << "no layout text in " << text;
    TempFolder folder;
    ClearTables();
    std::filesystem::create_directory("资源文件");
    std::filesystem::copy_file(text, "资源文件/界面描述2.txt");
    ASSERT_NO_THROW(CompileSceneText(kLayout));
    EXPECT_EQ(Bytes("Section.dat").size(), 9000u);
    ClearTables();
    LoadSceneFiles();
    EXPECT_EQ(SceneSections[1].Scene, 1);
    EXPECT_EQ(SceneSections[2].Scene, 1);
    EXPECT_EQ(SceneSections[2].Y, 432);
    for (int role : {17, 18, 19, 20, 21, 25, 26, 27, 28}) {
        SCOPED_TRACE(role);
        EXPECT_GE(SceneButtons[role].Section, 1);
        EXPECT_LE(SceneButtons[role].Section, SceneCapacity);
    }
    EXPECT_EQ(SceneButtons[19].Section, 1);
    EXPECT_EQ(SceneButtons[27].Kind, bkSlider);
    EXPECT_EQ(SceneButtons[27].Command + 1, 22); // drags scroll the story
    for (int i = 1; i <= SceneCapacity; ++i) {
        if (SceneButtons[i].Visible) {
            EXPECT_FALSE(SceneButtons[i].ImageName.empty()) << i;
        }
    }
}
