/*
 * Exercises the shortcut-key dialog on its own: its looks, the twelve default rows, and how a
 * pressed key is stored into the record behind the selected row and shown as text. It also covers
 * which keys work the dialog instead of being stored, and how Reset, Close and Save treat
 * Config.dat. The fixture makes a fresh dialog per test over the tables ToolTest resets. Open
 * shows it non-modally, ClickRow and Press drive it with real mouse and key events, and
 * WriteConfig writes the in-memory tables to disk. Together with InitUnitGlobalParm, that lets a
 * test make the file differ from memory. The last tests run as an ordinary user in a folder that
 * takes no new files.
 */
#include "DialogSupport.h"
#include "FilePath.h"
#include "OrdinaryUserRun.h"
#include "PlatformText.h"
#include "ToolTestSupport.h"
#include "UnitShortSet.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <memory>

using namespace tooltest;

namespace {

class ShortSetDialog : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        dialog = std::make_unique<TFormShortSet>();
    }
    void TearDown() override {
        // The dialog is destroyed before ToolTest::TearDown, so it is gone before the shared
        // tables and working folder are reset.
        dialog.reset();
        ToolTest::TearDown();
    }
    void Open() {
        dialog->show();
        // Processing events lets the dialog lay itself out and do what it does on showing, such as
        // reading Config.dat, before a test looks at its rows.
        QCoreApplication::processEvents();
    }
    QTreeWidgetItem* Row(int i) { return dialog->ListView1->topLevelItem(i); }
    // Selects a row with the mouse, as the readme tells the user to.
    void ClickRow(int i) {
        QTreeWidget* list = dialog->ListView1;
        // Clicking the centre of the row's rectangle selects it the way a user does; the assertion
        // stops the test if the click missed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(Row(i)).center());
        ASSERT_TRUE(Row(i)->isSelected());
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(dialog->ListView1, key, mods);
    }
    // A Config.dat as the settings tool writes it, from the tables in memory.
    static void WriteConfig() { SaveConfig(TConfigLayout::SettingsTool); }

    std::unique_ptr<TFormShortSet> dialog;
};

TEST_F(ShortSetDialog, LooksAsDesigned) {
    EXPECT_EQ(dialog->windowTitle(), U("快捷键设置"));
    EXPECT_EQ(dialog->size(), QSize(459, 316));
    // QFontInfo gives the family actually used after font matching, not the one that was asked
    // for.
    EXPECT_EQ(QFontInfo(dialog->font()).family(), U("AR PL UMing CN"));
    EXPECT_EQ(dialog->font().pixelSize(), 12);
    EXPECT_EQ(dialog->Label1->text(), U("设置方法：选中一行，按下打算设置的键即可。"));
    QTreeWidgetItem* header = dialog->ListView1->headerItem();
    EXPECT_EQ(header->text(0), U("功能按钮"));
    EXPECT_EQ(header->text(1), U("快捷键"));
    EXPECT_EQ(header->text(2), U("键值"));
    EXPECT_EQ(dialog->ListView1->columnWidth(0), 150);
    EXPECT_EQ(dialog->Button3->text(), U("重置"));
    EXPECT_EQ(dialog->Button2->text(), U("保存"));
    EXPECT_EQ(dialog->Button1->text(), U("关闭"));
    EXPECT_TRUE(dialog->Button2->isDefault());
}

TEST_F(ShortSetDialog, WithoutConfigTheTwelveDefaultKeysAreListed) {
    Open();
    const char* const rows[][3] = {
        {"地平线", "R", "82"},   {"辅助线", "F", "70"},   {"星名", "D", "68"},
        {"中/英文", "E", "69"},  {"设置", "C", "67"},     {"观星", "V", "86"},
        {"播放", "A", "65"},     {"停止", "S", "83"},     {"倒放", "Q", "81"},
        {"单步前进", "X", "88"}, {"单步后退", "W", "87"}, {"关于", "B", "66"},
    };
    ASSERT_EQ(dialog->ListView1->topLevelItemCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Row(i)->text(c), U(rows[i][c]));
        // With every default record in use, row i is record i + 1.
        EXPECT_EQ(TFormShortSet::RecordOf(Row(i)), i + 1);
    }
}

TEST_F(ShortSetDialog, APressedKeyGoesToTheSelectedRowsRecord) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int32_t code;
        const char* shown;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 112, "p"},
        {Qt::Key_G, Qt::NoModifier, 71, "G"},
        {Qt::Key_R, Qt::ControlModifier, 82, "R"}, // modifiers do not change the code
        {Qt::Key_Space, Qt::NoModifier, 32, " "},
        {Qt::Key_5, Qt::KeypadModifier, 101, "e"},
        // Keys whose low byte is no character show their names.
        {Qt::Key_Shift, Qt::NoModifier, 16, "Shift"},
        {Qt::Key_Control, Qt::NoModifier, 17, "Ctrl"},
        {Qt::Key_Alt, Qt::NoModifier, 18, "Alt"},
        {Qt::Key_Backspace, Qt::NoModifier, 8, "Bksp"},
        {Qt::Key_CapsLock, Qt::NoModifier, 20, "Caps"},
        {Qt::Key_F16, Qt::NoModifier, 127, "F16"},
        {Qt::Key_F17, Qt::NoModifier, 128, "F17"}, // no byte above 127 alone is a character
        {Qt::Key_NumLock, Qt::NoModifier, 144, "NumLock"},
        {Qt::Key_Comma, Qt::NoModifier, 188, ","},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Selected again for each case so every key lands on record 3, whatever the previous key
        // did to the selection.
        ClickRow(2); // 星名
        Press(c.key, c.mods);
        // Example: F1 gives code 112, and since that code's low byte is the character p the row
        // shows p. Shift's 16 is no character, so it shows its name.
        EXPECT_EQ(ShortcutKeys[3].Key, c.code);
        EXPECT_EQ(Row(2)->text(1), U(c.shown));
        EXPECT_EQ(Row(2)->text(2), QString::number(c.code));
    }
    // Records 2 and 4 keep their defaults, 70 and 69, as in the table of the test above.
    EXPECT_EQ(ShortcutKeys[2].Key, 70) << "only the selected row's record changes";
    EXPECT_EQ(ShortcutKeys[4].Key, 69);
    EXPECT_TRUE(errors.messages.empty());
}

// Config.dat may hold any code: what has neither a character nor a key's
// name shows nothing rather than a missing glyph.
TEST_F(ShortSetDialog, EveryKeyCodeShowsACharacterANameOrNothing) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, ""},     {9, "Tab"}, {13, "Enter"}, {27, "Esc"},        {7, ""},          {0x141, "A"},
        {0x110, ""}, {-1, ""},   {126, "~"},    {0x80 + 0x100, ""}, {0xA0, "LShift"}, {0xDE, "'"},
    };
    // 0x141 shows A because its low byte is 0x41. Codes with nothing to show give the empty
    // string.
    for (auto [code, shown] : cases) EXPECT_EQ(TFormShortSet::KeyText(code), shown) << code;
    // Every code up to 0xFFFF is tried. ASSERT stops at the first code whose text holds an
    // unprintable or replacement character, so one fault is not reported thousands of times.
    for (int32_t code = 0; code <= 0xFFFF; ++code) {
        const QString shown = dlg::Qs(TFormShortSet::KeyText(code));
        for (QChar ch : shown)
            ASSERT_TRUE(ch.isPrint() && ch != QChar::ReplacementCharacter)
                << code << " shows U+" << std::hex << static_cast<unsigned>(ch.unicode());
    }
}

TEST_F(ShortSetDialog, AnArrowIsStoredAndStillMovesTheSelection) {
    Open();
    ClickRow(0);
    Press(Qt::Key_Down);
    // Down is stored as 40 in record 1, the row it was pressed on. The selection still moves to
    // the next row, whose record 2 keeps 70.
    EXPECT_EQ(ShortcutKeys[1].Key, 40);
    EXPECT_EQ(Row(0)->text(2), U("40"));
    EXPECT_TRUE(Row(1)->isSelected());
    EXPECT_EQ(ShortcutKeys[2].Key, 70);
}

TEST_F(ShortSetDialog, WithoutASelectedRowNothingIsStored) {
    Open();
    // Focus is given without any row selected, so G has no record to go to.
    dialog->ListView1->setFocus();
    Press(Qt::Key_G);
    // 71 is G's code, and no record in the table may have taken it.
    for (int32_t n = 1; n <= 12; ++n) EXPECT_NE(ShortcutKeys[n].Key, 71) << n;
}

TEST_F(ShortSetDialog, EnterEscapeAndTabWorkTheDialogAndAreNeverStored) {
    Open();
    ClickRow(0);
    // Enter saves and keeps the dialog open without being stored in record 1.
    Press(Qt::Key_Return);
    EXPECT_EQ(ShortcutKeys[1].Key, 82);
    EXPECT_TRUE(std::filesystem::exists("Config.dat")) << "Enter saves";
    EXPECT_TRUE(dialog->isVisible());

    // Tab moves focus out of the list.
    Press(Qt::Key_Tab);
    EXPECT_EQ(ShortcutKeys[1].Key, 82);
    EXPECT_FALSE(dialog->ListView1->hasFocus());

    // Selected again because Tab took focus away from the list.
    ClickRow(0);
    Press(Qt::Key_Escape);
    EXPECT_EQ(ShortcutKeys[1].Key, 82);
    EXPECT_FALSE(dialog->isVisible()) << "Escape closes";
}

TEST_F(ShortSetDialog, ResetThenCloseLeavesConfigAsItWas) {
    // File and memory are made to differ: the file keeps 71 and 112, while InitUnitGlobalParm
    // below puts memory back to the defaults.
    ShortcutKeys[1].Key = 71;
    ShortcutKeys[12].Key = 112;
    WriteConfig();
    const std::vector<uint8_t> before = testsupport::ReadBytes("Config.dat");
    InitUnitGlobalParm(); // the tool's tables before the dialog opens

    Open();
    EXPECT_EQ(Row(0)->text(2), U("71")) << "opening reads the file";
    // Reset puts the defaults back in both the rows and the table, giving 82 and B for the first
    // and last rows.
    Click(dialog->Button3);
    EXPECT_EQ(Row(0)->text(2), U("82"));
    EXPECT_EQ(Row(11)->text(1), U("B"));
    EXPECT_EQ(ShortcutKeys[1].Key, 82);
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    // Close writes nothing: the file is the same byte for byte.
    EXPECT_EQ(testsupport::ReadBytes("Config.dat"), before);

    // Reopening reads the file again, so its 71 and 112 (shown as p) come back.
    Open();
    EXPECT_EQ(Row(0)->text(2), U("71"));
    EXPECT_EQ(Row(11)->text(1), U("p"));
}

TEST_F(ShortSetDialog, SaveWithoutConfigWritesTheToolsFileWithTheDefaults) {
    Open();
    ClickRow(1);
    Press(Qt::Key_F1);
    // Row 1 is record 2, which now holds F1's 112.
    Click(dialog->Button2);
    const std::vector<uint8_t> b = testsupport::ReadBytes("Config.dat");
    ASSERT_EQ(b.size(), ConfigSizeTool);
    // Reads a little-endian 32-bit integer starting at byte offset at.
    auto i32 = [&b](size_t at) {
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                    static_cast<uint32_t>(b[at + 3]) << 24);
    };
    // Options all False, SubtitleSpeed 0, UseVoice False.
    for (size_t at : {0, 1, 2, 3, 4, 5, 6}) EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(b[11367], 0);
    // Key records: Used, Key, caption, target, command, mask.
    const size_t key2 = 7 + 284;
    // key2 is seven leading bytes plus one 284-byte record, which is the start of record 2. Its
    // caption is a length byte at +8 followed by that many GB2312 bytes at +9.
    EXPECT_EQ(i32(key2), 1);
    EXPECT_EQ(i32(key2 + 4), 112);
    EXPECT_EQ(std::string(b.begin() + key2 + 9, b.begin() + key2 + 9 + b[key2 + 8]), Gb("辅助线"));
    EXPECT_EQ(i32(key2 + 264), 10);
    EXPECT_EQ(i32(key2 + 268), 104);
    EXPECT_EQ(i32(key2 + 272), 2);
    // Record 13 starts after the seven leading bytes and twelve 284-byte records.
    EXPECT_EQ(i32(7 + 12 * 284), 0) << "record 13 not in use";
    // The default popup table: record 6 is the boundary item, checked.
    const size_t pop6 = 5687 + 5 * 284;
    // pop6 lies five 284-byte records past the start of the popup table, so it is popup record 6.
    EXPECT_EQ(i32(pop6), 1);
    EXPECT_EQ(i32(pop6 + 268), 1205);
    EXPECT_EQ(b[pop6 + 276], 1);
    EXPECT_EQ(i32(pop6 + 280), 1);
    EXPECT_EQ(i32(5687 + 284), 0) << "popup record 2 not in use";
}

TEST_F(ShortSetDialog, ARecordNotInUseIsSkippedAndKeysStillReachTheirRecords) {
    ShortcutKeys[2].Used = 0;
    ShortcutKeys[3].Used = 2; // only exactly 1 is listed
    // Record 14 is put in use, so it is listed after the defaults that remain.
    ShortcutKeys[14].Used = 1;
    ShortcutKeys[14].Key = 75;
    ShortcutKeys[14].Caption = Gb("额外");
    WriteConfig();
    InitUnitGlobalParm();

    Open();
    // Records 2 and 3 are left out, so the list has eleven rows, with record 14 last.
    EXPECT_EQ(Column(dialog->ListView1, 0),
              (QStringList{U("地平线"), U("中/英文"), U("设置"), U("观星"), U("播放"), U("停止"),
                           U("倒放"), U("单步前进"), U("单步后退"), U("关于"), U("额外")}));
    ClickRow(1); // record 4
    Press(Qt::Key_G);
    ClickRow(10); // record 14
    Press(Qt::Key_F2);
    EXPECT_EQ(ShortcutKeys[4].Key, 71);
    EXPECT_EQ(ShortcutKeys[14].Key, 113);
    // The skipped records keep their defaults even though keys were pressed on other rows.
    EXPECT_EQ(ShortcutKeys[2].Key, 70);
    EXPECT_EQ(ShortcutKeys[3].Key, 68);
    Click(dialog->Button2);

    // Resetting memory and loading the file again shows the save wrote both keys.
    InitUnitGlobalParm();
    LoadConfig(TConfigLayout::SettingsTool);
    EXPECT_EQ(ShortcutKeys[4].Key, 71);
    EXPECT_EQ(ShortcutKeys[14].Key, 113);
    EXPECT_EQ(ShortcutKeys[3].Used, 2) << "the rest of the table is written back as read";
}

TEST_F(ShortSetDialog, AConfigThatCannotBeReadKeepsTheRowsAndSavesNothing) {
    Open();
    ClickRow(0);
    Press(Qt::Key_G);
    // Closed without saving, so Config.dat is not written before it is replaced by a folder.
    Click(dialog->Button1);
    // A folder named Config.dat can neither be read nor replaced as a file.
    std::filesystem::create_directory("Config.dat");

    Open();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(Row(0)->text(2), U("71")) << "the list keeps its rows";
    Click(dialog->Button2);
    EXPECT_EQ(errors.messages.size(), 2u);
    // Save reports a second box and leaves the folder where it was.
    EXPECT_TRUE(std::filesystem::is_directory("Config.dat"));
}

// A working folder the user may not add files to, the user's own Config.dat
// in it: Save writes the file all the same, with no box and nothing left
// beside it.
TEST_F(ShortSetDialog, SaveWritesConfigInAFolderThatTakesNoNewFile) {
    // Runs as an ordinary user, because file modes do not stop the superuser.
    RUN_AS_ORDINARY_USER();
    WriteConfig();
    // Mode 0555 lets the existing file be written but no new file be made. The old mode comes back
    // when shut goes out of scope.
    testsupport::FolderMode shut(folder.path(), static_cast<std::filesystem::perms>(0555));
    ASSERT_NE(access(".", W_OK), 0) << "the folder must refuse new files";
    Open();
    ClickRow(0);
    Press(Qt::Key_G);
    Click(dialog->Button2);
    for (const std::string& m : errors.messages) ADD_FAILURE() << rtl::Cp936ToUtf8(m);
    // Only Config.dat is left, so no temporary file stayed beside it.
    EXPECT_EQ(testsupport::Listing(folder.path()), std::vector<std::string>{"Config.dat"});
    InitUnitGlobalParm();
    LoadConfig(TConfigLayout::SettingsTool);
    // The key pressed before saving is read back from the file.
    EXPECT_EQ(ShortcutKeys[1].Key, 71);
}

// The same folder, and a Save that fails: the box says whether Config.dat is
// still the old file. A short file that cannot grow (a file-size limit here)
// stays as it was; a write stopped over the old bytes may have damaged it.
TEST_F(ShortSetDialog, AFailedSaveInPlaceTellsWhetherTheOldFileIsWhole) {
    RUN_AS_ORDINARY_USER();
    const std::filesystem::path file = rtl::MapFileName("Config.dat");
    const std::vector<uint8_t> shortFile(100, 1);
    const struct {
        bool whole;
        rlim_t limit;
        std::string told;
    } cases[] = {
        {true, 5000, rtl::msg::WriteError(file)},
        {false, 50, rtl::msg::WriteErrorMayBeDamaged(file)},
    };
    // The first case pairs a 100-byte file with a 5000-byte size limit. The second pairs a full
    // config with a 50-byte limit, so that write stops over the old bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole ? "too short to grow" : "stopped over the old bytes");
        if (c.whole)
            testsupport::WriteBytes("Config.dat", shortFile);
        else
            WriteConfig();
        // Declared inside the loop so the folder is writable again before the next case writes its
        // file.
        testsupport::FolderMode shut(folder.path(), static_cast<std::filesystem::perms>(0555));
        // Cleared for each case so each expects exactly its own box.
        errors.messages.clear();
        Open();
        {
            // The limit holds only around the click, so the Close and the reading back that follow
            // are not cut short.
            testsupport::FileSizeLimit limit(c.limit);
            Click(dialog->Button2);
        }
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(errors.messages[0], c.told) << rtl::Cp936ToUtf8(errors.messages[0]);
        // Only the short file must be unchanged; in the other case the old bytes may have been
        // overwritten.
        if (c.whole) {
            EXPECT_EQ(testsupport::ReadBytes("Config.dat"), shortFile);
        }
        Click(dialog->Button1);
    }
}

} // namespace
