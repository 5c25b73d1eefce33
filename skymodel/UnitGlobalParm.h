// User options that are not observation settings, and the two tables of
// Config.dat: the sky view's shortcut keys and its right-click menu.
#pragma once

#include "CheckedTable.h"
#include "RecordIO.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One entry of ShortcutKeys or PopupItems; stored as a 284-byte record.
struct TShortcutRecord {
    int32_t Used = 0; // popup: the item exists when > 0; keys: listed by the settings tool when 1
    int32_t Key = 0;  // virtual-key code (letters: upper-case ASCII); 0 never matches
    ShortString Caption;             // function name or menu caption
    int32_t TargetButton = 0;        // screen button whose State is XORed with ToggleMask
    int32_t Command = 0;             // TCommandCode run by the key or the item
    int32_t ToggleMask = 0;          // 2 = lit look of a toggle button, 0 = no change
    bool Checked = false;            // popup: initial check mark
    std::array<uint8_t, 3> Filler{}; // kept so a record written back is the record read
    int32_t CheckStyle = 0;          // popup: 1 = a click flips the check mark; otherwise plain
};

constexpr int32_t ShortcutCount = 20;
constexpr size_t ShortcutRecordSize = 284;

// Records numbered 1..ShortcutCount.
inline constexpr char ShortcutTableName[] = "Shortcut";
using TShortcutTable = TCheckedTable<TShortcutRecord, ShortcutCount, ShortcutTableName>;

extern TShortcutTable ShortcutKeys;
extern TShortcutTable PopupItems; // record n is the menu item with Tag n

// Options; False and 0 until a Config.dat has been read.
extern bool BackgroundMusic;
extern bool ReservedFlag; // loaded and saved, used by nothing
extern bool UseSubtitles;
extern int32_t SubtitleSpeed;
extern bool UseVoice;
extern bool FullScreen;  // main program only
extern bool NebulaNames; // main program only

// The two programs' views of Config.dat. The main program's file is
// 11,370 bytes and ends with FullScreen and NebulaNames; the settings tool's
// stops after UseVoice, at 11,368 bytes.
enum class TConfigLayout { MainProgram, SettingsTool };

constexpr size_t ConfigSizeMain = 11370;
constexpr size_t ConfigSizeTool = 11368;

// Reads Config.dat from the current folder when it exists. Each field takes
// the bytes the file still has; fields beyond its end keep their values.
// A file that exists but cannot be read raises EInOutError.
void LoadConfig(TConfigLayout Layout = TConfigLayout::MainProgram);

// Writes the options and tables over the start of Config.dat (bytes of a
// longer file beyond them are kept) through a temporary file renamed into
// place, or in place where the folder refuses that (rtl::WriteFileAtomic).
// Raises EInOutError when the file cannot be read or written.
void SaveConfig(TConfigLayout Layout = TConfigLayout::MainProgram);

// Layout of Config.dat in memory, shared by LoadConfig, SaveConfig and the
// data packer.
std::vector<uint8_t> EncodeConfig(TConfigLayout Layout);
void DecodeConfig(ByteReader& r, TConfigLayout Layout);

// Records 1..12 get the built-in keys; Used of 13..20 becomes 0. Checked,
// CheckStyle and the other fields of 13..20 are left as they are.
void SetDefaultShortcutKeys();

// The built-in right-click menu; never sets Key.
void SetDefaultPopupMenu();

// Unit start-up, both programs: the default key and popup tables.
void InitUnitGlobalParm();
