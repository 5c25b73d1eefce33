// Screen layout of the sky view: the section and button rectangles that the
// mouse reacts to, compiled from the hand-written layout text into three
// record files and read back; and the hit tests that turn mouse actions into
// scene events. Nothing here draws, plays a sound or runs a command: the main
// form reads SceneEvent / SceneCommand after each call and acts on them.
#pragma once

#include "RecordIO.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// One record of Section.dat.
struct TSectionRecord {
    int32_t X = 0, Y = 0;
    int32_t Width = 0, Height = 0;
    int32_t ValueA = 0; // carried from the text, read by nothing
    int32_t ValueB = 0; // likewise
    bool Flag = false;  // likewise
    ShortString Name;   // likewise
    int32_t ZOrder = 0; // smallest on top
    int32_t Scene = 0;  // hit-tested only while it equals CurrentScene
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
};

// One record of Active.dat.
struct TButtonRecord {
    int32_t Reserved0 = 0;
    int32_t X = 0, Y = 0; // relative to the section's corner
    int32_t Width = 0, Height = 0;
    std::array<uint8_t, 256> Reserved1{};
    int32_t Command = 0; // a slider issues Command + 1 and Command + 2
    int32_t Kind = 0;
    int32_t State = 0; // look bits bsHover / bsPressed
    int32_t Reserved2 = 0;
    int32_t Section = 0;   // 1..30
    int32_t ZOrder = 0;    // among the buttons of one section, smallest on top
    bool Visible = false;  // drawing only: hidden buttons still react
    ShortString ImageName; // sprite in LoadImg.rxf
    int32_t RepeatPeriod = 0;
};

// A screen position from layout values summed in 64 bits, as the hit tests
// sum them: the record files may hold any values. A place a billion pixels
// or more away stays that far away, where drawing clips it, instead of
// wrapping round onto the screen.
inline int LayoutPos(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1000000000, 1000000000));
}

// One record of Scene.dat: no meaning, written as zero bytes.
struct TSceneRecord {
    std::array<uint8_t, 524> Data{};
};

// Button kinds; any other value is inert.
constexpr int32_t bkPush = 1;
constexpr int32_t bkToggle = 2;
constexpr int32_t bkHoverRepeat = 4;
constexpr int32_t bkHoldRepeat = 5;
constexpr int32_t bkPressAction = 6;
constexpr int32_t bkSlider = 9;

// Look bits of TButtonRecord.State.
constexpr int32_t bsHover = 1;
constexpr int32_t bsPressed = 2; // the on look of a toggle button

constexpr int SceneCapacity = 30; // sections and buttons, numbered 1..30
constexpr int SectionRecordSize = 300;
constexpr int ButtonRecordSize = 564;
constexpr int SceneRecordSize = 524;

// The scene the sky view shows, and the button numbers of its roles (see
// RoleButton). Besides these, buttons 19 (the sky) and 28 (the ticker) are
// used by number, so a layout needs at least 28 buttons.
constexpr int32_t ShownScene = 1;
constexpr std::array<int32_t, 10> SceneRoles = {5, 17, 18, 20, 25, 26, 21, 27, 6, 9};
constexpr int LayoutButtonsUsed = 28;
static_assert(std::ranges::max(SceneRoles) <= LayoutButtonsUsed);

// Entry 0 of both tables stays all zero and stands for "none".
extern std::array<TSectionRecord, SceneCapacity + 1> SceneSections;
extern std::array<TButtonRecord, SceneCapacity + 1> SceneButtons;
extern std::array<TSceneRecord, 2> SceneTable;
extern int32_t CurrentScene;
extern std::array<int32_t, 10> RoleButton;

// Compiles the layout text (a CP936 name such as ".\资源文件\界面描述2.txt")
// into the tables and saves the three record files in the current folder.
// Does nothing when the file does not exist. A field that is not a number
// raises EConvertError (the records before that line stay; nothing is saved).
// A text that lacks the sky and the panel of the shown scene, a button used
// by number, or a button that ends the program raises EInOutError naming
// what it lacks; the tables and the files stay as they were.
// SECT and BUTN lines after the 30th of their kind are ignored.
void CompileSceneText(std::string_view FileName);
// Writes Scene.dat, Section.dat and Active.dat, each unless it holds those
// bytes already; EInOutError on failure.
void SaveSceneFiles();
// Reads the three files back when all three exist; a short file fills only
// its first records, and a trailing partial record is left out. True when
// the tables came from the files.
bool LoadSceneFiles();
// The file of the buttons, named where its records are at fault.
extern const char* const SceneButtonFile;

// Record bytes, exactly as stored in the files.
namespace scene {
void WriteSection(ByteWriter& w, const TSectionRecord& s);
void WriteButton(ByteWriter& w, const TButtonRecord& b);
void ReadSection(ByteReader& r, TSectionRecord& s);
void ReadButton(ByteReader& r, TButtonRecord& b);
} // namespace scene

// Scene events.
constexpr int32_t seNone = 0;
constexpr int32_t sePushPress = 2;
constexpr int32_t seCommand = 101;
constexpr int32_t seHoverEnter = 102;
constexpr int32_t seStopRepeat = 103;
constexpr int32_t seToggleOn = 104;
constexpr int32_t seToggleOff = 105;

struct TSceneMouse {
    int32_t X = 0, Y = 0;
    uint8_t Button = 0;   // 0 left, 1 right, 2 middle
    int32_t Down = 0;     // 1 while a mouse button is held
    int32_t Dragging = 0; // 1 while a slider is dragged
};

// The caller clears SceneEvent and SceneCommand before each routine below and
// sets LastHoverButton := HoverButton after handling the event.
extern int32_t SceneEvent;
extern int32_t SceneCommand;
extern int32_t HoverSection;
extern int32_t HoverButton;
extern int32_t LastHoverButton;
extern int32_t PressedButton;
extern TSceneMouse SceneMouse;

void SceneMouseMove(int X, int Y);
void SceneMouseDown();
void SceneMouseUp();
void SceneSliderDrag();
void SceneSliderRelease();
