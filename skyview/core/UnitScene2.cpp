#include "UnitScene2.h"

#include "FilePath.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "UnitSky.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

std::array<TSectionRecord, SceneCapacity + 1> SceneSections{};
std::array<TButtonRecord, SceneCapacity + 1> SceneButtons{};
std::array<TSceneRecord, 2> SceneTable{};
int32_t CurrentScene = 0;
std::array<int32_t, 10> RoleButton{};

int32_t SceneEvent = 0;
int32_t SceneCommand = 0;
int32_t HoverSection = 0;
int32_t HoverButton = 0;
int32_t LastHoverButton = 0;
int32_t PressedButton = 0;
TSceneMouse SceneMouse{};

const char* const SceneButtonFile = "Active.dat";

namespace {

const char* const kSceneFile = "Scene.dat";
const char* const kSectionFile = "Section.dat";
// The longest layout text read. It defines at most 30 sections and 30
// buttons, lines of 74 columns; the rest is comments, which a hand-written
// text never has a megabyte of.
constexpr size_t kLayoutTextLimit = size_t{1} << 20;

// Lines end at LF, CR LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Columns first..last (1-based, inclusive), cut short by the end of the line.
std::string_view Columns(std::string_view line, size_t first, size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

int32_t IntField(std::string_view line, size_t first, size_t last) {
    return rtl::StrToInt(Columns(line, first, last));
}

bool FlagField(std::string_view line, size_t column) {
    return Columns(line, column, column) == "1";
}

ShortString NameField(std::string_view line, size_t first, size_t last) {
    return ShortString(rtl::Trim(Columns(line, first, last)));
}

TSectionRecord ParseSection(std::string_view line) {
    TSectionRecord s;
    s.Scene = IntField(line, 8, 11);
    s.X = IntField(line, 13, 17);
    s.Y = IntField(line, 19, 23);
    s.Width = IntField(line, 25, 29);
    s.Height = IntField(line, 31, 35);
    s.ValueA = IntField(line, 38, 41);
    s.ZOrder = IntField(line, 44, 47);
    s.ValueB = IntField(line, 50, 53);
    s.Flag = FlagField(line, 55);
    s.Name = NameField(line, 57, 71);
    s.Reserved2 = 0;
    return s;
}

TButtonRecord ParseButton(std::string_view line) {
    TButtonRecord b;
    b.Section = IntField(line, 8, 11);
    b.X = IntField(line, 13, 17);
    b.Y = IntField(line, 19, 23);
    b.Width = IntField(line, 25, 29);
    b.Height = IntField(line, 31, 35);
    b.Kind = IntField(line, 38, 41);
    b.ZOrder = IntField(line, 44, 47);
    b.Command = IntField(line, 50, 53);
    b.Visible = FlagField(line, 55);
    b.ImageName = NameField(line, 57, 71);
    b.RepeatPeriod = IntField(line, 73, 74);
    if (b.RepeatPeriod == 0) b.RepeatPeriod = 1;
    b.State = 0;
    return b;
}

// Whether a press, a move or a drag over the button ends the program.
bool IssuesExit(const TButtonRecord& b) {
    switch (b.Kind) {
    case bkPush:
    case bkToggle:
    case bkHoverRepeat:
    case bkHoldRepeat:
    case bkPressAction:
        return b.Command == cmdExit;
    case bkSlider: // Command + 1 while dragged, + 2 at the release
        return b.Command == cmdExit - 1 || b.Command == cmdExit - 2;
    default:
        return false;
    }
}

// What a compiled text with that many sections and buttons lacks of what the
// sky view relies on, in words for the user: its sky and panel in the shown
// scene, the buttons it uses by number, and a way out of the window, which
// has no frame to close it by.
std::vector<std::string> MissingParts(int sections, int buttons) {
    using rtl::msg::Gb;
    if (sections == 0 && buttons == 0) return {Gb("没有定义任何区域（SECT 行）和按钮（BUTN 行）")};
    if (sections == 0) return {Gb("没有定义任何区域（SECT 行）")};
    if (buttons == 0) return {Gb("没有定义任何按钮（BUTN 行）")};

    std::vector<std::string> missing;
    if (sections < 2) missing.push_back(Gb("没有定义控制面板（第 2 个区域）"));
    const char* const names[] = {"天空", "控制面板"};
    for (int n = 1; n <= std::min(sections, 2); ++n)
        if (SceneSections[n].Scene != ShownScene)
            missing.push_back(Gb("第 ") + std::to_string(n) + Gb(" 个区域（") + Gb(names[n - 1]) +
                              Gb("）不在场景 ") + std::to_string(ShownScene) + Gb(" 中"));
    if (buttons < LayoutButtonsUsed)
        missing.push_back(Gb("只定义了 ") + std::to_string(buttons) +
                          Gb(" 个按钮（BUTN 行），至少要有 ") + std::to_string(LayoutButtonsUsed) +
                          Gb(" 个"));
    bool exit = false;
    for (int i = 1; i <= buttons && !exit; ++i) {
        const TButtonRecord& b = SceneButtons[i];
        exit = IssuesExit(b) && b.Section >= 1 && b.Section <= sections &&
               SceneSections[b.Section].Scene == ShownScene;
    }
    if (!exit)
        missing.push_back(Gb("没有退出程序的按钮（命令 ") + std::to_string(cmdExit) + Gb("）"));
    return missing;
}

// Written only when the file does not hold these bytes already: a shared
// install the user may not write starts without a word when its records
// are those of its text. A file that cannot be read is left to the write,
// which says what is wrong with it.
void SaveRecordFile(const char* name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file = rtl::MapFileName(name);
    try {
        if (rtl::ReadFileStart(file, bytes.size() + 1) == bytes) return;
    } catch (const EInOutError&) {
    }
    rtl::WriteFileAtomic(file, bytes);
}

// Entry 0 (all zero, Kind 0) for any number outside the table.
const TButtonRecord& Button(int32_t n) {
    if (n < 0 || n > SceneCapacity) n = 0;
    return SceneButtons[n];
}

bool Inside(int64_t v, int64_t low, int64_t extent) {
    return low <= v && v <= low + extent;
}

} // namespace

namespace scene {

void WriteSection(ByteWriter& w, const TSectionRecord& s) {
    w.field(s.X);
    w.field(s.Y);
    w.field(s.Width);
    w.field(s.Height);
    w.field(s.ValueA);
    w.field(s.ValueB);
    w.field(static_cast<uint8_t>(s.Flag ? 1 : 0));
    w.field(s.Name);
    w.zeros(3);
    w.field(s.ZOrder);
    w.field(s.Scene);
    w.field(s.Reserved1);
    w.field(s.Reserved2);
}

void WriteButton(ByteWriter& w, const TButtonRecord& b) {
    w.field(b.Reserved0);
    w.field(b.X);
    w.field(b.Y);
    w.field(b.Width);
    w.field(b.Height);
    w.bytes(b.Reserved1.data(), b.Reserved1.size());
    w.field(b.Command);
    w.field(b.Kind);
    w.field(b.State);
    w.field(b.Reserved2);
    w.field(b.Section);
    w.field(b.ZOrder);
    w.field(static_cast<uint8_t>(b.Visible ? 1 : 0));
    w.field(b.ImageName);
    w.zeros(3);
    w.field(b.RepeatPeriod);
}

void ReadSection(ByteReader& r, TSectionRecord& s) {
    r.field(s.X);
    r.field(s.Y);
    r.field(s.Width);
    r.field(s.Height);
    r.field(s.ValueA);
    r.field(s.ValueB);
    uint8_t flag = 0;
    r.field(flag);
    s.Flag = flag != 0;
    r.field(s.Name);
    r.skip(3);
    r.field(s.ZOrder);
    r.field(s.Scene);
    r.field(s.Reserved1);
    r.field(s.Reserved2);
}

void ReadButton(ByteReader& r, TButtonRecord& b) {
    r.field(b.Reserved0);
    r.field(b.X);
    r.field(b.Y);
    r.field(b.Width);
    r.field(b.Height);
    r.bytes(b.Reserved1.data(), b.Reserved1.size());
    r.field(b.Command);
    r.field(b.Kind);
    r.field(b.State);
    r.field(b.Reserved2);
    r.field(b.Section);
    r.field(b.ZOrder);
    uint8_t visible = 0;
    r.field(visible);
    b.Visible = visible != 0;
    r.field(b.ImageName);
    r.skip(3);
    r.field(b.RepeatPeriod);
}

} // namespace scene

void CompileSceneText(std::string_view FileName) {
    std::filesystem::path path = rtl::MapFileName(FileName);
    if (rtl::FileMissing(path)) return;
    std::vector<uint8_t> bytes = rtl::ReadWholeFile(path, kLayoutTextLimit);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    // A text refused below leaves the tables as they were.
    const auto oldSections = SceneSections;
    const auto oldButtons = SceneButtons;
    int sections = 0;
    int buttons = 0;
    for (std::string_view line : SplitLines(text)) {
        if (line.empty() || line[0] == '-' || line[0] == ' ') continue;
        std::string keyword = rtl::UpperCase(line.substr(0, 4));
        if (keyword == "SECT") {
            if (sections >= SceneCapacity) continue; // no room: ignored
            TSectionRecord s = ParseSection(line);
            SceneSections[++sections] = s;
        } else if (keyword == "BUTN") {
            if (buttons >= SceneCapacity) continue;
            TButtonRecord b = ParseButton(line);
            SceneButtons[++buttons] = b;
        }
    }
    // A text that lacks what the sky view relies on is damaged (the
    // buttons after a missing one would take its place, and without the
    // panel or the exit button the frameless window cannot be closed): the
    // record files of an earlier start serve, unchanged.
    const std::vector<std::string> missing = MissingParts(sections, buttons);
    if (!missing.empty()) {
        SceneSections = oldSections;
        SceneButtons = oldButtons;
        throw EInOutError(rtl::msg::DamagedFile(path, rtl::msg::FirstFaults(missing)), path);
    }
    SaveSceneFiles();
}

void SaveSceneFiles() {
    ByteWriter scenes;
    for (const TSceneRecord& s : SceneTable) scenes.bytes(s.Data.data(), s.Data.size());
    ByteWriter sections;
    for (int i = 1; i <= SceneCapacity; ++i) scene::WriteSection(sections, SceneSections[i]);
    ByteWriter buttons;
    for (int i = 1; i <= SceneCapacity; ++i) scene::WriteButton(buttons, SceneButtons[i]);
    SaveRecordFile(kSceneFile, scenes.data());
    SaveRecordFile(kSectionFile, sections.data());
    SaveRecordFile(SceneButtonFile, buttons.data());
}

bool LoadSceneFiles() {
    for (const char* name : {kSceneFile, kSectionFile, SceneButtonFile})
        if (rtl::FileMissing(rtl::MapFileName(name))) return false;

    // Each file as far as its table reaches; whatever follows is never read.
    // All three are read before any table changes, so that one that cannot
    // be read leaves the tables as they were.
    const std::vector<uint8_t> sceneBytes =
        rtl::ReadFileStart(rtl::MapFileName(kSceneFile), SceneTable.size() * SceneRecordSize);
    const std::vector<uint8_t> sectionBytes =
        rtl::ReadFileStart(rtl::MapFileName(kSectionFile), SceneCapacity * SectionRecordSize);
    const std::vector<uint8_t> buttonBytes =
        rtl::ReadFileStart(rtl::MapFileName(SceneButtonFile), SceneCapacity * ButtonRecordSize);

    ByteReader scenes(sceneBytes);
    for (TSceneRecord& s : SceneTable) {
        if (scenes.remaining() < static_cast<size_t>(SceneRecordSize)) break;
        scenes.bytes(s.Data.data(), s.Data.size());
    }
    ByteReader sections(sectionBytes);
    for (int i = 1; i <= SceneCapacity; ++i) {
        if (sections.remaining() < static_cast<size_t>(SectionRecordSize)) break;
        scene::ReadSection(sections, SceneSections[i]);
    }
    ByteReader buttons(buttonBytes);
    for (int i = 1; i <= SceneCapacity; ++i) {
        if (buttons.remaining() < static_cast<size_t>(ButtonRecordSize)) break;
        scene::ReadButton(buttons, SceneButtons[i]);
    }
    return true;
}

void SceneMouseMove(int X, int Y) {
    HoverSection = 0;
    int32_t best = 9999;
    for (int i = 1; i <= SceneCapacity; ++i) {
        const TSectionRecord& s = SceneSections[i];
        if (Inside(X, s.X, s.Width) && Inside(Y, s.Y, s.Height) && s.Scene == CurrentScene &&
            s.ZOrder < best) {
            best = s.ZOrder;
            HoverSection = i;
        }
    }
    if (HoverSection == 0) return;

    HoverButton = 0;
    best = 9999;
    const TSectionRecord& s = SceneSections[HoverSection];
    for (int j = 1; j <= SceneCapacity; ++j) {
        const TButtonRecord& b = SceneButtons[j];
        // Section-relative corners in 64 bits: record files may hold any value.
        int64_t left = int64_t{s.X} + b.X;
        int64_t top = int64_t{s.Y} + b.Y;
        if (Inside(X, left, b.Width) && Inside(Y, top, b.Height) && b.Section == HoverSection &&
            b.ZOrder < best) {
            best = b.ZOrder;
            HoverButton = j;
        }
    }

    const TButtonRecord& last = Button(LastHoverButton);
    if (HoverButton != LastHoverButton && (last.Kind == bkHoverRepeat || last.Kind == bkHoldRepeat))
        SceneEvent = seStopRepeat;

    const TButtonRecord& hover = Button(HoverButton);
    switch (hover.Kind) {
    case bkPush:
    case bkToggle:
        if (HoverButton > 0 && HoverButton != LastHoverButton) SceneEvent = seHoverEnter;
        break;
    case bkHoverRepeat:
        if (HoverButton != LastHoverButton) {
            SceneCommand = hover.Command;
            SceneEvent = seCommand;
        }
        break;
    case bkHoldRepeat:
        if (SceneMouse.Down == 1 && HoverButton == PressedButton &&
            HoverButton != LastHoverButton) {
            SceneCommand = hover.Command;
            SceneEvent = seCommand;
        } else if (HoverButton != LastHoverButton) {
            SceneEvent = seHoverEnter;
        }
        break;
    default:
        break;
    }
}

void SceneMouseDown() {
    if (HoverSection <= 0 || HoverButton <= 0) return;
    const TButtonRecord& b = Button(HoverButton);
    switch (b.Kind) {
    case bkPush:
        PressedButton = HoverButton;
        SceneEvent = sePushPress;
        break;
    case bkToggle:
        PressedButton = HoverButton;
        SceneEvent = (b.State & bsPressed) ? seToggleOff : seToggleOn;
        SceneCommand = b.Command;
        break;
    case bkHoldRepeat:
    case bkPressAction:
        PressedButton = HoverButton;
        SceneEvent = seCommand;
        SceneCommand = b.Command;
        break;
    case bkSlider:
        PressedButton = HoverButton;
        break;
    default:
        break;
    }
}

void SceneMouseUp() {
    if (HoverButton == PressedButton) {
        const TButtonRecord& b = Button(PressedButton);
        if (b.Kind == bkPush) {
            SceneEvent = seCommand;
            SceneCommand = b.Command;
        } else if (b.Kind == bkHoldRepeat) {
            SceneEvent = seStopRepeat;
            SceneCommand = b.Command;
        }
    }
    PressedButton = 0;
}

// Wraps like the 32-bit sum it is; a layout command near the top of the
// range must not be undefined behaviour.
static int32_t CommandPlus(int32_t command, int32_t n) {
    return static_cast<int32_t>(static_cast<uint32_t>(command) + static_cast<uint32_t>(n));
}

void SceneSliderDrag() {
    SceneEvent = seCommand;
    SceneCommand = CommandPlus(Button(PressedButton).Command, 1);
}

void SceneSliderRelease() {
    SceneEvent = seCommand;
    SceneCommand = CommandPlus(Button(PressedButton).Command, 2);
    PressedButton = 0;
}
