/*
 * Tests the configuration unit: the default shortcut-key and popup-menu tables, which are 1-based
 * arrays of ShortcutCount records, and the Config.dat file that stores them with a few options.
 * The main-program layout is 3 option bytes, a 4-byte subtitle speed at offset 3, 20 key records
 * of 284 bytes from offset 7, 20 popup records from 5687, and 3 more option bytes at 11367..11369,
 * 11,370 bytes in all. The settings-tool layout stops after byte 11367. A save writes its layout
 * over the existing file in place, so bytes past that layout survive, and a load reads only as
 * many bytes as the file has.
 */
#include "UnitGlobalParm.h"

#include "RunTime.h"
#include "TextCodec.h"
#include "UnitString.h"
#include "WorkFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads a little-endian int32 at any offset, aligned or not. The top byte is widened to uint32
// before the 24-bit shift, so a byte of 0x80 or more does not overflow a signed int.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// Fresh state: defaults in both tables, every option False / 0, every
// other field zero.
class Config : public ::testing::Test {
protected:
    // The globals are cleared first and then given their defaults by InitUnitGlobalParm. This way
    // each test starts from the same state whatever the previous test left behind. TearDown calls
    // SetUp again to leave that state for the next test.
    void SetUp() override {
        for (int32_t i = 1; i <= ShortcutCount; ++i) {
            ShortcutKeys[i] = TShortcutRecord{};
            PopupItems[i] = TShortcutRecord{};
        }
        BackgroundMusic = ReservedFlag = UseSubtitles = UseVoice = FullScreen = NebulaNames = false;
        SubtitleSpeed = 0;
        InitUnitGlobalParm();
    }
    void TearDown() override { SetUp(); }

    // Each option gets a different value from its neighbour, and the speed 0x0A0B0C0D has four
    // different bytes. A value read at the wrong offset or in the wrong byte order therefore shows
    // up.
    static void SetDistinctOptions() {
        BackgroundMusic = true;
        ReservedFlag = false;
        UseSubtitles = true;
        SubtitleSpeed = 0x0A0B0C0D;
        UseVoice = true;
        FullScreen = true;
        NebulaNames = true;
    }
    WorkFolder folder;
};

TEST_F(Config, DefaultShortcutKeys) {
    struct Row {
        int32_t key;
        const char* caption; // UTF-8
        int32_t target, command, mask;
    } rows[12] = {
        {82, "地平线", 9, 105, 2},   {70, "辅助线", 10, 104, 2},  {68, "星名", 7, 102, 2},
        {69, "中/英文", 6, 101, 2},  {67, "设置", 8, 103, 0},     {86, "观星", 8, 106, 0},
        {65, "播放", 8, 108, 0},     {83, "停止", 8, 109, 0},     {81, "倒放", 8, 110, 0},
        {88, "单步前进", 8, 107, 0}, {87, "单步后退", 8, 111, 0}, {66, "关于", 8, 5, 0},
    };
    for (int32_t i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i - 1];
        const TShortcutRecord& s = ShortcutKeys[i];
        EXPECT_EQ(s.Used, 1);
        EXPECT_EQ(s.Key, r.key);
        EXPECT_EQ(rtl::Cp936ToUtf8(s.Caption.view()), r.caption);
        EXPECT_EQ(s.TargetButton, r.target);
        EXPECT_EQ(s.Command, r.command);
        EXPECT_EQ(s.ToggleMask, r.mask);
    }
    // Key records 13..20 start unused, with no key.
    for (int32_t i = 13; i <= 20; ++i) {
        EXPECT_EQ(ShortcutKeys[i].Used, 0);
        EXPECT_EQ(ShortcutKeys[i].Key, 0);
    }
}

TEST_F(Config, DefaultPopupMenu) {
    struct Row {
        int32_t used, command;
        bool checked;
        int32_t style;
        std::string caption;
    } rows[8] = {
        {1, 1207, false, 1, ""},
        {0, 1201, false, 1, GetResStr(101)},
        {1, 1202, false, 1, GetResStr(102)},
        {1, 1203, false, 1, GetResStr(103)},
        {0, 1204, false, 1, GetResStr(104)},
        {1, 1205, true, 1, GetResStr(105)},
        {1, 1000, false, 2, "-"},
        {1, 1206, false, 2, GetResStr(114)},
    };
    for (int32_t i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i - 1];
        const TShortcutRecord& p = PopupItems[i];
        EXPECT_EQ(p.Used, r.used);
        EXPECT_EQ(p.Command, r.command);
        EXPECT_EQ(p.Checked, r.checked);
        EXPECT_EQ(p.CheckStyle, r.style);
        EXPECT_EQ(p.Caption.str(), r.caption);
        EXPECT_EQ(p.TargetButton, 1);
        EXPECT_EQ(p.ToggleMask, 0);
        EXPECT_EQ(p.Key, 0);
    }
    // Unused popup records 9..16 still carry captions taken from these resource ids; records
    // 17..20 have empty captions.
    const int32_t spare[8] = {106, 108, 107, 109, 110, 111, 112, 113};
    for (int32_t i = 9; i <= 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PopupItems[i].Used, 0);
        EXPECT_EQ(PopupItems[i].Command, 0);
        EXPECT_EQ(PopupItems[i].Caption.str(), i <= 16 ? GetResStr(spare[i - 9]) : "");
    }
}

TEST_F(Config, ResetKeysKeepsWhatItDoesNotOwn) {
    ShortcutKeys[3].Key = 1;
    ShortcutKeys[3].Checked = true;
    ShortcutKeys[3].CheckStyle = 7;
    ShortcutKeys[15] = {1, 90, ShortString("Z"), 4, 9, 2, true, {}, 3};
    SetDefaultShortcutKeys();
    EXPECT_EQ(ShortcutKeys[3].Key, 68);
    EXPECT_TRUE(ShortcutKeys[3].Checked);
    EXPECT_EQ(ShortcutKeys[3].CheckStyle, 7);
    const TShortcutRecord& s = ShortcutKeys[15];
    EXPECT_EQ(s.Used, 0);
    EXPECT_EQ(s.Key, 90);
    EXPECT_EQ(s.Caption.str(), "Z");
    EXPECT_EQ(s.Command, 9);
    EXPECT_TRUE(s.Checked);
    EXPECT_EQ(s.CheckStyle, 3);
}

TEST_F(Config, MainProgramFileLayout) {
    SetDistinctOptions();
    ShortcutKeys[1].Checked = true;
    ShortcutKeys[1].CheckStyle = -2;
    PopupItems[20].CheckStyle = 0x11223344;
    SaveConfig();
    std::vector<uint8_t> b = WorkFolder::read("Config.dat");
    ASSERT_EQ(b.size(), 11370u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(Int32At(b, 3), 0x0A0B0C0D); // unaligned
    // Key record 1 at 7: R, "地平线", button 9, command 105, mask 2.
    EXPECT_EQ(Int32At(b, 7), 1);
    EXPECT_EQ(Int32At(b, 11), 82);
    EXPECT_EQ(b[15], 6);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 22), ShortcutKeys[1].Caption.str());
    EXPECT_EQ(Int32At(b, 7 + 264), 9);
    EXPECT_EQ(Int32At(b, 7 + 268), 105);
    EXPECT_EQ(Int32At(b, 7 + 272), 2);
    EXPECT_EQ(b[7 + 276], 1);
    EXPECT_EQ(Int32At(b, 7 + 280), -2);
    // Key record 12 (B, cmdAbout) and popup record 6 (boundary, checked).
    EXPECT_EQ(Int32At(b, 7 + 11 * 284 + 4), 66);
    EXPECT_EQ(Int32At(b, 7 + 11 * 284 + 268), 5);
    // The popup block starts at 7 + 20 × 284 = 5687. Its record 6 is therefore at 5687 + 5 × 284.
    EXPECT_EQ(Int32At(b, 5687 + 5 * 284 + 268), 1205);
    EXPECT_EQ(b[5687 + 5 * 284 + 276], 1);
    EXPECT_EQ(Int32At(b, 5687 + 19 * 284 + 280), 0x11223344);
    // The three options after the popup block (UseVoice, FullScreen, NebulaNames) are at 5687 + 20
    // × 284 = 11367, 11368 and 11369.
    EXPECT_EQ(b[11367], 1);
    EXPECT_EQ(b[11368], 1);
    EXPECT_EQ(b[11369], 1);
}

TEST_F(Config, SaveAndLoadRoundTripInBothPrograms) {
    for (TConfigLayout layout : {TConfigLayout::MainProgram, TConfigLayout::SettingsTool}) {
        SCOPED_TRACE(layout == TConfigLayout::MainProgram ? "main program" : "settings tool");
        std::filesystem::remove("Config.dat");
        SetUp();
        SetDistinctOptions();
        ShortcutKeys[5].Key = 112; // F1
        PopupItems[3].Caption = "abc";
        SaveConfig(layout);
        EXPECT_EQ(std::filesystem::file_size("Config.dat"),
                  layout == TConfigLayout::MainProgram ? ConfigSizeMain : ConfigSizeTool);
        std::vector<uint8_t> first = WorkFolder::read("Config.dat");

        // Resetting before the load proves that each value comes from the file. Saving again must
        // then reproduce the first file exactly. FullScreen survives only in the main layout,
        // because the settings tool neither writes nor reads it.
        SetUp();
        LoadConfig(layout);
        EXPECT_TRUE(BackgroundMusic);
        EXPECT_EQ(SubtitleSpeed, 0x0A0B0C0D);
        EXPECT_TRUE(UseVoice);
        EXPECT_EQ(FullScreen, layout == TConfigLayout::MainProgram);
        EXPECT_EQ(ShortcutKeys[5].Key, 112);
        EXPECT_EQ(PopupItems[3].Caption.str(), "abc");
        std::filesystem::remove("Config.dat");
        SaveConfig(layout);
        EXPECT_EQ(WorkFolder::read("Config.dat"), first);
    }
}

TEST_F(Config, ProgramsSavingOverEachOthersFiles) {
    // Main program reads a settings-tool file: the last two options stay.
    SetDistinctOptions();
    FullScreen = NebulaNames = false;
    SaveConfig(TConfigLayout::SettingsTool);
    // 11,368 bytes: the settings-tool file ends after UseVoice, so FullScreen and NebulaNames are
    // left at the false values SetUp gave them.
    ASSERT_EQ(std::filesystem::file_size("Config.dat"), 11368u);
    SetUp();
    LoadConfig(TConfigLayout::MainProgram);
    EXPECT_TRUE(UseVoice);
    EXPECT_FALSE(FullScreen);
    EXPECT_FALSE(NebulaNames);

    // Main program saving over it: the file grows to 11,370 bytes.
    FullScreen = true;
    SaveConfig(TConfigLayout::MainProgram);
    std::vector<uint8_t> main = WorkFolder::read("Config.dat");
    ASSERT_EQ(main.size(), 11370u);
    EXPECT_EQ(main[11368], 1);
    EXPECT_EQ(main[11369], 0);

    // Settings tool saving over a main-program file: its two last bytes stay.
    main[11368] = 0x5A;
    main[11369] = 0xA5;
    WorkFolder::write("Config.dat", main);
    SetUp();
    LoadConfig(TConfigLayout::SettingsTool);
    EXPECT_FALSE(FullScreen); // not read by the settings tool
    ShortcutKeys[2].Key = 71;
    SaveConfig(TConfigLayout::SettingsTool);
    std::vector<uint8_t> after = WorkFolder::read("Config.dat");
    ASSERT_EQ(after.size(), 11370u);
    EXPECT_EQ(after[11368], 0x5A);
    EXPECT_EQ(after[11369], 0xA5);
    EXPECT_EQ(Int32At(after, 7 + 284 + 4), 71);
}

TEST_F(Config, LongerFileKeepsItsTail) {
    // The i × 7 pattern gives the tail bytes varied values, so that any overwrite shows.
    std::vector<uint8_t> big(12000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    WorkFolder::write("Config.dat", big);
    SaveConfig();
    std::vector<uint8_t> after = WorkFolder::read("Config.dat");
    ASSERT_EQ(after.size(), big.size());
    EXPECT_TRUE(std::equal(after.begin() + 11370, after.end(), big.begin() + 11370));
    EXPECT_EQ(Int32At(after, 11), 82);
}

TEST_F(Config, ShortFileFillsOnlyTheBytesItHas) {
    // Three options and the low two bytes of the speed; a non-zero byte is True.
    WorkFolder::write("Config.dat", {2, 0, 1, 0x34, 0x12});
    SubtitleSpeed = 0x0A0B0C0D;
    LoadConfig();
    EXPECT_TRUE(BackgroundMusic);
    EXPECT_FALSE(ReservedFlag);
    EXPECT_TRUE(UseSubtitles);
    EXPECT_EQ(SubtitleSpeed, 0x0A0B1234);
    EXPECT_EQ(ShortcutKeys[1].Key, 82); // tables untouched
    EXPECT_EQ(PopupItems[6].Command, 1205);
}

TEST_F(Config, MissingFileChangesNothing) {
    // A missing file leaves the defaults in place, and loading does not create the file.
    LoadConfig();
    EXPECT_FALSE(BackgroundMusic);
    EXPECT_EQ(SubtitleSpeed, 0);
    EXPECT_EQ(ShortcutKeys[12].Command, 5);
    EXPECT_FALSE(std::filesystem::exists("Config.dat"));
}

TEST_F(Config, FailuresRaise) {
    // A Config.dat that cannot be read: neither load nor save go on.
    std::filesystem::create_directory("Config.dat");
    EXPECT_THROW(LoadConfig(), EInOutError);
    EXPECT_THROW(SaveConfig(), EInOutError);
    std::filesystem::remove("Config.dat");

    // A folder that is gone: the write fails and says so.
    std::filesystem::create_directory("gone");
    // The current folder is removed while still in use, so writing Config.dat there must fail.
    // Going back to folder.path() afterwards lets later steps and the fixture work in a folder
    // that exists.
    std::filesystem::current_path("gone");
    std::filesystem::remove(folder.path() / "gone");
    EXPECT_THROW(SaveConfig(TConfigLayout::SettingsTool), EInOutError);
    std::filesystem::current_path(folder.path());
}

TEST_F(Config, EditedPopupBlockIsReplacedByTheDefaults) {
    PopupItems[2].Used = 1;
    PopupItems[6].Checked = false;
    SaveConfig();
    SetUp();
    // The load brings back the edited popup records as saved. Only SetDefaultPopupMenu puts the
    // defaults back, including Used 0 for item 2 and Checked for item 6.
    LoadConfig();
    EXPECT_EQ(PopupItems[2].Used, 1);
    SetDefaultPopupMenu(); // what the main program does after loading
    EXPECT_EQ(PopupItems[2].Used, 0);
    EXPECT_TRUE(PopupItems[6].Checked);
}

TEST_F(Config, TableIndexOutsideOneToTwentyRaises) {
    // Both tables accept indexes 1..20 only; 0 and 21 raise EListError.
    EXPECT_THROW(ShortcutKeys[0], EListError);
    EXPECT_THROW(PopupItems[21], EListError);
}

} // namespace
