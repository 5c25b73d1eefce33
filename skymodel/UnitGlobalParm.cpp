#include "UnitGlobalParm.h"

#include "FilePath.h"
#include "RunTime.h"
#include "UnitString.h"

#include <filesystem>
#include <string>

TShortcutTable ShortcutKeys;
TShortcutTable PopupItems;

bool BackgroundMusic = false;
bool ReservedFlag = false;
bool UseSubtitles = false;
int32_t SubtitleSpeed = 0;
bool UseVoice = false;
bool FullScreen = false;
bool NebulaNames = false;

namespace {

constexpr std::string_view ConfigFileName = "Config.dat";
// The longest file a save copies whole: the fields are 11,370 bytes, and
// whatever another program keeps after them is not expected to come near.
constexpr size_t ConfigKeptSize = size_t{1} << 20;

// One byte; any non-zero byte is True. Past the end of the file the value
// stays as it was.
void ReadBool(ByteReader& r, bool& b) {
    uint8_t v = 0;
    if (r.bytes(&v, 1) == 1) b = v != 0;
}

void ReadRecord(ByteReader& r, TShortcutRecord& s) {
    r.field(s.Used);
    r.field(s.Key);
    r.field(s.Caption);
    r.field(s.TargetButton);
    r.field(s.Command);
    r.field(s.ToggleMask);
    ReadBool(r, s.Checked);
    r.bytes(s.Filler.data(), s.Filler.size());
    r.field(s.CheckStyle);
}

void WriteRecord(ByteWriter& w, const TShortcutRecord& s) {
    w.field(s.Used);
    w.field(s.Key);
    w.field(s.Caption);
    w.field(s.TargetButton);
    w.field(s.Command);
    w.field(s.ToggleMask);
    w.field(static_cast<uint8_t>(s.Checked ? 1 : 0));
    w.bytes(s.Filler.data(), s.Filler.size());
    w.field(s.CheckStyle);
}

struct TDefaultKey {
    int32_t Key;
    std::string_view Caption;
    int32_t TargetButton;
    int32_t Command;
    int32_t ToggleMask;
};

// The twelve built-in shortcuts; captions are fixed texts, not string-table
// entries.
constexpr TDefaultKey DefaultKeys[12] = {
    {82, "\xB5\xD8\xC6\xBD\xCF\xDF", 9, 105, 2},         // R 地平线  cmdToggleGround
    {70, "\xB8\xA8\xD6\xFA\xCF\xDF", 10, 104, 2},        // F 辅助线  cmdToggleLines
    {68, "\xD0\xC7\xC3\xFB", 7, 102, 2},                 // D 星名    cmdToggleNames
    {69, "\xD6\xD0/\xD3\xA2\xCE\xC4", 6, 101, 2},        // E 中/英文 cmdLanguage
    {67, "\xC9\xE8\xD6\xC3", 8, 103, 0},                 // C 设置    cmdSettings
    {86, "\xB9\xDB\xD0\xC7", 8, 106, 0},                 // V 观星    cmdStarTool
    {65, "\xB2\xA5\xB7\xC5", 8, 108, 0},                 // A 播放    cmdPlay
    {83, "\xCD\xA3\xD6\xB9", 8, 109, 0},                 // S 停止    cmdStop
    {81, "\xB5\xB9\xB7\xC5", 8, 110, 0},                 // Q 倒放    cmdPlayBackward
    {88, "\xB5\xA5\xB2\xBD\xC7\xB0\xBD\xF8", 8, 107, 0}, // X 单步前进 cmdStepForward
    {87, "\xB5\xA5\xB2\xBD\xBA\xF3\xCD\xCB", 8, 111, 0}, // W 单步后退 cmdStepBackward
    {66, "\xB9\xD8\xD3\xDA", 8, 5, 0},                   // B 关于    cmdAbout
};

struct TDefaultPopup {
    int32_t Command;
    bool Checked;
    int32_t CheckStyle;
};

// Records 1..8 of the menu: selected constellation's name, its star names,
// lines, Bayer letters, nebula names, boundary, a separator, deselect.
constexpr TDefaultPopup DefaultPopup[8] = {
    {1207, false, 1}, {1201, false, 1}, {1202, false, 1}, {1203, false, 1},
    {1204, false, 1}, {1205, true, 1},  {1000, false, 2}, {1206, false, 2},
};

// String-table ids of the captions of records 9..16 (items not in use).
constexpr int32_t SpareCaptionIds[8] = {106, 108, 107, 109, 110, 111, 112, 113};

} // namespace

void DecodeConfig(ByteReader& r, TConfigLayout Layout) {
    ReadBool(r, BackgroundMusic);
    ReadBool(r, ReservedFlag);
    ReadBool(r, UseSubtitles);
    r.field(SubtitleSpeed);
    for (int32_t i = 1; i <= ShortcutCount; ++i) ReadRecord(r, ShortcutKeys[i]);
    for (int32_t i = 1; i <= ShortcutCount; ++i) ReadRecord(r, PopupItems[i]);
    ReadBool(r, UseVoice);
    if (Layout == TConfigLayout::MainProgram) {
        ReadBool(r, FullScreen);
        ReadBool(r, NebulaNames);
    }
}

std::vector<uint8_t> EncodeConfig(TConfigLayout Layout) {
    ByteWriter w;
    w.field(static_cast<uint8_t>(BackgroundMusic ? 1 : 0));
    w.field(static_cast<uint8_t>(ReservedFlag ? 1 : 0));
    w.field(static_cast<uint8_t>(UseSubtitles ? 1 : 0));
    w.field(SubtitleSpeed);
    for (int32_t i = 1; i <= ShortcutCount; ++i) WriteRecord(w, ShortcutKeys[i]);
    for (int32_t i = 1; i <= ShortcutCount; ++i) WriteRecord(w, PopupItems[i]);
    w.field(static_cast<uint8_t>(UseVoice ? 1 : 0));
    if (Layout == TConfigLayout::MainProgram) {
        w.field(static_cast<uint8_t>(FullScreen ? 1 : 0));
        w.field(static_cast<uint8_t>(NebulaNames ? 1 : 0));
    }
    return w.data();
}

void LoadConfig(TConfigLayout Layout) {
    std::filesystem::path path = rtl::MapFileName(ConfigFileName);
    if (rtl::FileMissing(path)) return;
    std::vector<uint8_t> bytes = rtl::ReadFileStart(path, ConfigSizeMain);
    ByteReader r(bytes);
    DecodeConfig(r, Layout);
}

void SaveConfig(TConfigLayout Layout) {
    std::filesystem::path path = rtl::MapFileName(ConfigFileName);
    std::vector<uint8_t> bytes = EncodeConfig(Layout);
    // The file is overwritten from its start, not truncated: whatever a
    // longer file holds after our fields (the main program's last two
    // options, when the settings tool saves) stays. A file too long to be
    // copied whole is left as it is rather than cut.
    if (!rtl::FileMissing(path)) {
        std::vector<uint8_t> old = rtl::ReadWholeFile(path, ConfigKeptSize);
        if (old.size() > bytes.size())
            bytes.insert(bytes.end(), old.begin() + bytes.size(), old.end());
    }
    rtl::WriteFileAtomic(path, bytes);
}

void SetDefaultShortcutKeys() {
    for (int32_t i = 1; i <= ShortcutCount; ++i) ShortcutKeys[i].Used = 0;
    for (int32_t i = 1; i <= 12; ++i) {
        const TDefaultKey& d = DefaultKeys[i - 1];
        TShortcutRecord& s = ShortcutKeys[i];
        s.Used = 1;
        s.Key = d.Key;
        s.Caption.assignKeepingTail(d.Caption); // the tail of a longer caption stays
        s.TargetButton = d.TargetButton;
        s.Command = d.Command;
        s.ToggleMask = d.ToggleMask;
    }
}

void SetDefaultPopupMenu() {
    for (int32_t i = 1; i <= ShortcutCount; ++i) PopupItems[i].Used = 0;
    for (int32_t i = 1; i <= 8; ++i) {
        PopupItems[i].Used = 1;
        PopupItems[i].TargetButton = 1;
        PopupItems[i].ToggleMask = 0;
    }
    PopupItems[2].Used = 0;
    PopupItems[5].Used = 0;
    // Record 1's caption is filled in each time the menu opens.
    PopupItems[1].Caption.assignKeepingTail("");
    for (int32_t i = 2; i <= 6; ++i) PopupItems[i].Caption.assignKeepingTail(GetResStr(99 + i));
    PopupItems[7].Caption.assignKeepingTail("-");
    PopupItems[8].Caption.assignKeepingTail(GetResStr(114));
    for (int32_t i = 9; i <= 16; ++i)
        PopupItems[i].Caption.assignKeepingTail(GetResStr(SpareCaptionIds[i - 9]));
    for (int32_t i = 1; i <= 8; ++i) {
        PopupItems[i].Command = DefaultPopup[i - 1].Command;
        PopupItems[i].Checked = DefaultPopup[i - 1].Checked;
        PopupItems[i].CheckStyle = DefaultPopup[i - 1].CheckStyle;
    }
}

void InitUnitGlobalParm() {
    SetDefaultShortcutKeys();
    SetDefaultPopupMenu();
}
