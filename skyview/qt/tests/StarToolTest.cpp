/*
 * Tests the star-tool dialog TFormStarTool against a sky model that the fixture fills with a few
 * named constellations, asterisms and Messier entries at latitude 40°. The helpers read the object
 * list row by row through the static ItemId and ItemText and click rows the way a user would. Ids
 * in the list are grouped by kind: constellations below 100, bodies from 101 (101 is the Sun, 106
 * is Bodies[6]), asterisms from 201 (202 is Asterisms[2]) and Messier objects from 1001 (1031 is
 * M31, and catalogue slot 100 is 1100). The tests cover which rows are listed and in what order,
 * how choosing a row aims the model's target, what OK, Esc and cancel leave in ToolResult and the
 * time-step globals, how the programmes folder is listed and previewed, and what is kept when the
 * dialog is reopened.
 */
#include "DialogTestSupport.h"
#include "RunTime.h"
#include "UnitStarTool.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace dlgtest;

namespace {

class StarTool : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Every test starts from these names. The values are written straight into the model's
        // records, and Update runs afterwards so that target positions depend on them. With RA
        // given in hours × 15, Andromeda's 0.8 h becomes 12°.
        TCorvela& m = *SkyModel;
        // Latitude 40 north: Octans never rises, Ursa Minor never sets.
        m.Latitude = 40 * kDeg;
        // At 40° north, a declination below −50° never rises and one above +50° never sets. Octans
        // at −85° and Ursa Minor at +80° give the two horizon cases used in the aiming test.
        SetGroup(m.Constellations[2], "仙女座", "Andromeda", 0.8 * 15, 38);
        SetGroup(m.Constellations[3], "南极座", "Octans", 21 * 15, -85);
        SetGroup(m.Constellations[5], "小熊座", "Ursa Minor", 15 * 15, 80);
        SetGroup(m.Asterisms[1], "紫微垣", "", 200, 70);
        SetGroup(m.Asterisms[2], "北斗", "", 180, 55);
        SetGroup(m.Asterisms[3], "天市垣", "", 260, -10);
        // Asterisms[4] is left without a name, so the list stops before Asterisms[5]. The listing
        // test expects no row for id 205, and a later test names slot 4 to make row 204 appear.
        SetGroup(m.Asterisms[5], "角", "", 200, -10); // after the first empty name
        SetMessier(1, "M1", "蟹状星云");
        SetMessier(9, "M9", "");
        SetMessier(10, " M10 ", "");
        SetMessier(31, "M31", "仙女座星系");
        // Catalogue slot 100 holds the designation M110. The list files it under id 1100, and its
        // caption is M110.
        SetMessier(100, "M110", "");
        SetMessier(60, "", "无名"); // no designation: not listed
        // Real coordinates are given only to M31, so choosing row 1031 can be checked against
        // TargetRA 10.7°.
        m.DeepSky[31].Lon = 10.7 * kDeg;
        m.DeepSky[31].Lat = 41.3 * kDeg;
        m.Update();
        // The form is built after the model is filled. Tests that change names or catalogues later
        // build a new form before opening it.
        tool = std::make_unique<TFormStarTool>();
    }
    void TearDown() override {
        tool.reset();
        DialogTest::TearDown();
    }

    // Right ascension and declination come in degrees and are stored in radians through kDeg.
    static void SetGroup(TGroupRecord& g, const char* cn, const char* en, double raDeg,
                         double decDeg) {
        g.NameCN = Gb(cn);
        g.NameEN = Gb(en);
        g.RA = raDeg * kDeg;
        g.Dec = decDeg * kDeg;
    }
    static void SetMessier(int n, const char* designation, const char* cn) {
        SkyModel->DeepSkyNames[n].NameEN = Gb(designation);
        SkyModel->DeepSkyNames[n].NameCN = Gb(cn);
    }

    QTreeWidget* List() { return tool->ListViewConst; }
    // Lists the ids of the top-level rows in their current display order, so tests can check both
    // the sorting and which kinds are present.
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            ids.push_back(TFormStarTool::ItemId(List()->topLevelItem(i)));
        return ids;
    }
    // Captions are converted with rtl::Cp936ToUtf8 so they can be compared with UTF-8 literals.
    std::vector<std::string> Captions() {
        std::vector<std::string> c;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            c.push_back(rtl::Cp936ToUtf8(TFormStarTool::ItemText(List()->topLevelItem(i), 0)));
        return c;
    }
    // Returns null when no row carries the id. Several tests depend on this to show that an object
    // is left out.
    QTreeWidgetItem* ItemOf(int32_t id) {
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (TFormStarTool::ItemId(List()->topLevelItem(i)) == id)
                return List()->topLevelItem(i);
        return nullptr;
    }
    // A mouse click on an item, as the user chooses an object.
    void ClickItem(int32_t id) {
        // A missing row stops this helper through ASSERT. Only the helper itself returns, so the
        // calling test goes on.
        QTreeWidgetItem* item = ItemOf(id);
        ASSERT_NE(item, nullptr) << id;
        // The row is scrolled into view first. visualItemRect gives viewport coordinates, and a
        // row outside the viewport would get a click point the list never receives.
        List()->scrollToItem(item);
        QRect r = List()->visualItemRect(item);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void Open() {
        tool->show();
        // Processing events lets the show-time setup finish before the test reads any widget.
        QCoreApplication::processEvents();
    }
    // Hiding and then showing runs the dialog's opening work again without building a new form.
    void Reopen() {
        tool->hide();
        Open();
    }
    void WriteProgramme(const std::string& utf8Name, const char* title,
                        const std::vector<std::string>& lines) {
        // Programmes live in the folder 天文节目 under the working directory. The file written here
        // holds the title and the header lines and passes an empty list for the last argument.
        std::filesystem::create_directories(U8("天文节目"));
        std::vector<ShortString> header;
        for (const std::string& l : lines) header.emplace_back(Gb(l.c_str()));
        std::vector<uint8_t> bytes = lecture::WriteProgram('R', Gb(title), header, {});
        std::ofstream f(std::filesystem::path(U8("天文节目")) / U8(utf8Name.c_str()),
                        std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    // The bytes are read as char8_t so that std::filesystem treats the name as UTF-8 whatever the
    // locale.
    static std::filesystem::path U8(const char* s) {
        return std::filesystem::path(reinterpret_cast<const char8_t*>(s));
    }

    std::unique_ptr<TFormStarTool> tool;
};

// Checks the state of a newly built form: the star page at index 1, time mode with minutes and an
// amount of 1, the lock off, and nothing chosen yet (SelectedId and ToolResult both 0). Button2 is
// hidden in this mode.
TEST_F(StarTool, FirstOpeningShowsTheObjectPageInTimeMode) {
    EXPECT_EQ(tool->windowTitle(), U("观星"));
    EXPECT_EQ(tool->size(), QSize(429, 313));
    EXPECT_EQ(QFontInfo(tool->font()).family(), U("AR PL UMing CN"));
    EXPECT_EQ(QFontInfo(tool->font()).pixelSize(), 14);
    Open();
    EXPECT_EQ(tool->PageControl1->currentIndex(), 1);
    EXPECT_EQ(tool->PageControl1->tabText(0), U("天文节目状态"));
    EXPECT_EQ(tool->PageControl1->tabText(1), U("观星状态"));
    EXPECT_TRUE(tool->RadioButtonTime->isChecked());
    EXPECT_TRUE(tool->GroupBox1->isEnabled());
    EXPECT_TRUE(tool->RadioButtonMinute->isChecked());
    EXPECT_EQ(tool->EditUnit->text(), U("1"));
    EXPECT_FALSE(tool->CheckBoxLock->isChecked());
    EXPECT_TRUE(tool->CheckBox1->isChecked());
    EXPECT_TRUE(tool->Button1->isDefault());
    EXPECT_FALSE(tool->Button2->isVisible());
    EXPECT_EQ(tool->ListViewConst->headerItem()->text(0), U("星座"));
    EXPECT_EQ(tool->ListViewConst->headerItem()->text(1), U("英文"));
    EXPECT_EQ(tool->ListViewConst->columnWidth(0), 70);
    EXPECT_EQ(tool->ListViewConst->columnWidth(1), 160);
    EXPECT_EQ(tool->SelectedId, 0);
    EXPECT_EQ(tool->ToolResult, 0);
}

TEST_F(StarTool, ObjectListHoldsEveryKindInItsOrder) {
    Open();
    std::vector<int32_t> ids = Ids();
    std::vector<std::string> caps = Captions();
    // 88 constellations (empty names too), 10 bodies, the asterisms before
    // the first empty name, the Messier objects that have a designation.
    ASSERT_EQ(ids.size(), 88u + 10u + 3u + 5u);
    for (int i = 0; i < 88; ++i) EXPECT_LT(ids[i], 100) << i;
    // Constellations by name: the unnamed first (in id order), then by
    // GB2312 code: 南 C4CF, 仙 CFC9, 小 D0A1.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 4);
    EXPECT_EQ(std::vector<int32_t>(ids.begin() + 85, ids.begin() + 88),
              (std::vector<int32_t>{3, 2, 5}));
    // Then the captions beginning with "M" in catalogue order, the bodies
    // ("★"), and the asterisms by GB2312 code (北 B1B1, 天 CCEC, 紫 D7CF).
    std::vector<std::string> rest(caps.begin() + 88, caps.end());
    // The Messier captions are zero-padded to three digits, so M1 appears as M001 and " M10 " as
    // M010.
    std::vector<std::string> expected = {"M001", "M009", "M010", "M031", "M110"};
    EXPECT_EQ(std::vector<std::string>(rest.begin(), rest.begin() + 5), expected);
    for (int i = 5; i < 15; ++i) EXPECT_TRUE(rest[i].starts_with("★")) << rest[i];
    EXPECT_EQ(std::vector<std::string>(rest.begin() + 15, rest.end()),
              (std::vector<std::string>{"北斗", "天市垣", "紫微垣"}));
    // A body row carries a star mark in both columns: 太阳 in the Chinese column and Sun in the
    // English one.
    QTreeWidgetItem* sun = ItemOf(101);
    EXPECT_EQ(sun->text(0), U("★太阳"));
    EXPECT_EQ(sun->text(1), U("★Sun"));
    EXPECT_EQ(ItemOf(1031)->text(1), U("仙女座星系"));
    EXPECT_EQ(ItemOf(205), nullptr);
    EXPECT_EQ(ItemOf(1060), nullptr);
}

// Clicks column 1, then 0, then 1 again on the header. After each click it checks every pair of
// rows (i < j) with ListViewConstCompare, and each must compare ≤ 0. This fails if the comparison
// is not a consistent order for that column.
TEST_F(StarTool, OrderIsConsistentWhateverTheColumn) {
    Open();
    // Every item sorts no later than every item after it: the comparison is
    // an order, and constellations lead in either column.
    for (int column : {1, 0, 1}) {
        // The click point is 10 pixels into the section along the header's middle, so it lands on
        // that column's section.
        QTest::mouseClick(List()->header()->viewport(), Qt::LeftButton, {},
                          QPoint(List()->header()->sectionViewportPosition(column) + 10,
                                 List()->header()->height() / 2));
        ASSERT_EQ(tool->SortColumn, column);
        int n = List()->topLevelItemCount();
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                ASSERT_LE(
                    tool->ListViewConstCompare(List()->topLevelItem(i), List()->topLevelItem(j)), 0)
                    << "column " << column << " items " << i << ", " << j;
    }
    // By the English names: constellations first, then the asterisms
    // (empty second text) ahead of everything else.
    std::vector<int32_t> ids = Ids();
    for (int i = 0; i < 88; ++i) EXPECT_LT(ids[i], 100);
    EXPECT_EQ(std::vector<int32_t>(ids.begin() + 85, ids.begin() + 88),
              (std::vector<int32_t>{2, 3, 5})); // Andromeda, Octans, Ursa Minor
    // Under the English column, the three asterisms have empty English text and follow the 88
    // constellations directly, so rows 88 to 90 carry ids above 200.
    for (int i = 88; i < 91; ++i) EXPECT_GT(ids[i], 200) << i;
    std::vector<int32_t> once = Ids();
    // Clicking column 0 and then column 1 again must rebuild the same order. Re-sorting by the
    // same column is expected to be deterministic.
    tool->ListViewConstColumnClick(0);
    tool->ListViewConstColumnClick(1);
    EXPECT_EQ(Ids(), once) << "the same column gives the same order";
}

// Choosing a row sets SelectedId and the model's TargetId, fills the name box, and copies the
// object's RA and declination into the target. TargetZ changes at once, and the horizon hint is
// shown when it is below zero.
TEST_F(StarTool, ChoosingAnObjectAimsTheTargetAndTellsWhenItIsBelowTheHorizon) {
    Open();
    ClickItem(3); // Octans, never above the horizon here
    EXPECT_EQ(tool->SelectedId, 3);
    EXPECT_EQ(SkyModel->TargetId, 3);
    EXPECT_EQ(tool->EditConstName->text(), U("南极座"));
    EXPECT_DOUBLE_EQ(SkyModel->TargetDec, -85 * kDeg);
    EXPECT_DOUBLE_EQ(SkyModel->TargetRA, 21 * 15 * kDeg);
    // A negative TargetZ right after the click shows that the target position was recomputed
    // during the click itself.
    EXPECT_LT(SkyModel->TargetZ, 0) << "recomputed at once";
    EXPECT_EQ(tool->LabelConstHint->text(), U("在地平线下！"));

    ClickItem(5); // Ursa Minor, always above
    EXPECT_GT(SkyModel->TargetZ, 0);
    EXPECT_TRUE(tool->LabelConstHint->text().isEmpty());

    // The hint is set while Octans is chosen again. It must be blank after reopening, so opening
    // clears it.
    ClickItem(3);
    Reopen();
    EXPECT_TRUE(tool->LabelConstHint->text().isEmpty());

    // Each kind names itself and takes its own coordinates.
    ClickItem(1031);
    EXPECT_EQ(tool->EditConstName->text(), U("M31"));
    EXPECT_DOUBLE_EQ(SkyModel->TargetRA, 10.7 * kDeg);
    ClickItem(202);
    EXPECT_EQ(tool->EditConstName->text(), U("北斗"));
    EXPECT_DOUBLE_EQ(SkyModel->TargetDec, 55 * kDeg);
    // Body rows take the body's current position from Bodies[n], not the fixed table: 106 reads
    // Bodies[6].Lon.
    ClickItem(106);
    EXPECT_EQ(tool->EditConstName->text(), U("木星"));
    EXPECT_DOUBLE_EQ(SkyModel->TargetRA, SkyModel->Bodies[6].Lon);

    // Moving the selection with the keys chooses nothing.
    List()->setFocus();
    // Only a mouse choice sets SelectedId. Moving the current row with the Down key leaves 106 in
    // place.
    QTest::keyClick(List()->viewport(), Qt::Key_Down);
    EXPECT_EQ(tool->SelectedId, 106);
}

// Switching to find mode with no row selected picks the Sun (101). The row becomes both selected
// and current, and the target is set from Bodies[1]. The time group is also disabled.
TEST_F(StarTool, FindModeWithNothingSelectedChoosesTheSun) {
    Open();
    ASSERT_TRUE(List()->selectedItems().isEmpty());
    Click(tool->RadioButtonMove);
    EXPECT_FALSE(tool->GroupBox1->isEnabled());
    ASSERT_EQ(List()->selectedItems().size(), 1);
    EXPECT_EQ(List()->selectedItems().first()->text(0), U("★太阳"));
    EXPECT_EQ(List()->currentItem(), List()->selectedItems().first());
    EXPECT_EQ(tool->EditConstName->text(), U("太阳"));
    EXPECT_EQ(tool->SelectedId, 101);
    EXPECT_EQ(SkyModel->TargetId, 101);
    EXPECT_DOUBLE_EQ(SkyModel->TargetRA, SkyModel->Bodies[1].Lon);
    EXPECT_DOUBLE_EQ(SkyModel->TargetDec, SkyModel->Bodies[1].Lat);

    // A chosen object is kept when find mode is chosen again.
    Click(tool->RadioButtonTime);
    EXPECT_TRUE(tool->GroupBox1->isEnabled());
    // After a real choice (Andromeda, id 2), entering find mode again does not replace it with the
    // Sun.
    ClickItem(2);
    Click(tool->RadioButtonMove);
    EXPECT_EQ(tool->SelectedId, 2);
}

// Turning the lock on with nothing chosen also picks the Sun. Turning it off again leaves the
// choice at 101.
TEST_F(StarTool, LockingWithNothingSelectedChoosesTheSun) {
    Open();
    Click(tool->CheckBoxLock);
    EXPECT_EQ(tool->SelectedId, 101);
    Click(tool->CheckBoxLock);
    EXPECT_EQ(tool->SelectedId, 101);
}

// One OK press: the page to show, find mode and lock clicks, an optional unit radio button given
// as a member pointer (null keeps minutes), the amount text, and the expected ToolResult and step
// globals.
struct OkCase {
    const char* name;
    int page;
    bool find;
    bool lock;
    QRadioButton* TFormStarTool::*unit;
    const char* amount;
    int result;
    int stepUnit;
    int stepAmount;
};

TEST_F(StarTool, OkAnswersByPageAndMode) {
    // ToolResult is 1 for the programme page, 2 for find mode and 3 for time mode. stepUnit
    // follows the radio button: 1 for minutes, 2 for days, 3 for years. Where OK does not read the
    // amount, the globals keep the 1 and 1 set before each case.
    const OkCase cases[] = {
        {"programme page", 0, false, false, nullptr, "7", 1, 1, 1},
        {"find, locked", 1, true, true, nullptr, "7", 2, 1, 1},
        {"time in days", 1, false, false, &TFormStarTool::RadioButtonDay, "1500", 3, 2, 1500},
        {"time in years, locked", 1, false, true, &TFormStarTool::RadioButtonYear, "-3", 3, 3, -3},
        {"time in minutes", 1, false, false, &TFormStarTool::RadioButtonMinute, "0", 3, 1, 0},
    };
    // Each case starts from reset globals, AutoTrack off and a new form, so no choice carries over
    // between cases.
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimeStepUnit = 1;
        TimeStepAmount = 1;
        SkyModel->AutoTrack = false;
        tool = std::make_unique<TFormStarTool>();
        Open();
        tool->PageControl1->setCurrentIndex(c.page);
        // The lock sits in the time group, which find mode disables.
        if (c.lock) Click(tool->CheckBoxLock);
        if (c.find) Click(tool->RadioButtonMove);
        if (c.unit) Click(tool.get()->*c.unit);
        tool->EditUnit->setText(U(c.amount));
        Click(tool->Button1);
        EXPECT_FALSE(tool->isVisible());
        EXPECT_EQ(tool->result(), QDialog::Accepted);
        EXPECT_EQ(tool->ToolResult, c.result);
        EXPECT_EQ(TimeStepUnit, c.stepUnit);
        EXPECT_EQ(TimeStepAmount, c.stepAmount);
        // AutoTrack follows the lock checkbox as OK leaves it, in time mode and in find mode
        // alike.
        EXPECT_EQ(SkyModel->AutoTrack, c.lock);
    }
    EXPECT_TRUE(errors.messages.empty());
}

// A Chinese numeral in the amount box gives one error box, and the dialog stays open with the text
// selected for correction.
TEST_F(StarTool, BadStepAmountKeepsTheDialogOpen) {
    Open();
    Click(tool->RadioButtonDay);
    Click(tool->CheckBoxLock);
    tool->EditUnit->setText(U("十"));
    Click(tool->Button1);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(rtl::Cp936ToUtf8(errors.messages[0]),
              "时间单位须填写1～10000之间的整数，“十”不是整数。");
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->focusWidget(), tool->EditUnit);
    EXPECT_EQ(tool->EditUnit->selectedText(), U("十"));
    // What OK set before the amount stays set; the amount does not.
    EXPECT_EQ(tool->ToolResult, 3);
    EXPECT_EQ(TimeStepUnit, 2);
    EXPECT_EQ(TimeStepAmount, 1);
    EXPECT_TRUE(SkyModel->AutoTrack);
    // The title-bar close keeps that answer; Esc and cancel answer 0.
    tool->close();
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(tool->ToolResult, 3);
    Open();
    QTest::keyClick(tool.get(), Qt::Key_Escape);
    EXPECT_FALSE(tool->isVisible());
    EXPECT_EQ(tool->ToolResult, 0);
    Open();
    tool->PageControl1->setCurrentIndex(0);
    Click(tool->Button6);
    EXPECT_EQ(tool->ToolResult, 0);
    EXPECT_EQ(tool->result(), QDialog::Rejected);
}

TEST_F(StarTool, ExecuteRunsModallyAndReturnsTheButton) {
    // singleShot(0) queues the click, so it runs inside the modal loop that Execute starts.
    // Execute returns true for Button1 and false for Button6.
    QTimer::singleShot(0, tool.get(), [this] { Click(tool->Button1); });
    EXPECT_TRUE(tool->Execute());
    EXPECT_EQ(tool->ToolResult, 3);
    QTimer::singleShot(0, tool.get(), [this] { Click(tool->Button6); });
    EXPECT_FALSE(tool->Execute());
    EXPECT_EQ(tool->ToolResult, 0);
}

// Each UpDown1 step writes plain digits and stays within 1 to 10000. 999 + 1 shows as 1000. Two
// steps up from 9999 stop at 10000. A step down from 1 stays at 1. A step up from −40 gives 1.
TEST_F(StarTool, UpDownStepsWithinItsRangeInPlainDigits) {
    Open();
    tool->EditUnit->setText(U("999"));
    tool->UpDown1->Step(1);
    EXPECT_EQ(tool->EditUnit->text(), U("1000"));
    tool->EditUnit->setText(U("9999"));
    tool->UpDown1->Step(1);
    tool->UpDown1->Step(1);
    EXPECT_EQ(tool->EditUnit->text(), U("10000"));
    tool->EditUnit->setText(U("1"));
    tool->UpDown1->Step(-1);
    EXPECT_EQ(tool->EditUnit->text(), U("1"));
    tool->EditUnit->setText(U("-40"));
    tool->UpDown1->Step(1);
    EXPECT_EQ(tool->EditUnit->text(), U("1"));
    // The stepped value is what OK stores: 1000 + 1 in years becomes TimeStepAmount 1001.
    Click(tool->RadioButtonYear);
    tool->EditUnit->setText(U("1000"));
    tool->UpDown1->Step(1);
    Click(tool->Button1);
    EXPECT_EQ(TimeStepAmount, 1001);
}

TEST_F(StarTool, UpAndDownKeysInTheAmountStepItLikeTheArrows) {
    Open();
    // Up and Down in the amount box step the number like the arrows. Out-of-range text is brought
    // back into 1 to 10000 first, so Down from 0 gives 1 and Down from 20000 gives 10000.
    struct Case {
        const char* from;
        Qt::Key key;
        const char* to;
    } cases[] = {
        {"7", Qt::Key_Up, "8"},           {"7", Qt::Key_Down, "6"}, {"999", Qt::Key_Up, "1000"},
        {"10000", Qt::Key_Up, "10000"},   {"1", Qt::Key_Down, "1"}, {"0", Qt::Key_Down, "1"},
        {"20000", Qt::Key_Down, "10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.key == Qt::Key_Up ? " up" : " down"));
        tool->EditUnit->setText(U(c.from));
        QTest::keyClick(tool->EditUnit, c.key);
        EXPECT_EQ(tool->EditUnit->text(), U(c.to));
    }
    // Other keys still edit the text; OK takes what the box shows.
    tool->EditUnit->setText(U("12"));
    // With the cursor at the end, typing 3 makes 123 and Up then makes 124. OK reads the box as
    // shown, so TimeStepAmount becomes 124.
    tool->EditUnit->setCursorPosition(2);
    QTest::keyClick(tool->EditUnit, Qt::Key_3);
    QTest::keyClick(tool->EditUnit, Qt::Key_Up);
    EXPECT_EQ(tool->EditUnit->text(), U("124"));
    Click(tool->Button1);
    EXPECT_EQ(TimeStepAmount, 124);
}

TEST_F(StarTool, ListsShowWholeNamesWithRoomBetweenRows) {
    // Naming Asterisms[4] puts row 204 in the list with the longest caption. Column 0 must be
    // wider than that caption, and column 1 wider than the widest English text.
    SetGroup(SkyModel->Asterisms[4], "五诸侯(太微垣)", "", 110, 25);
    Open();
    QTreeWidget* list = List();
    QFontMetrics fm(list->font());
    QTreeWidgetItem* longest = ItemOf(204);
    ASSERT_NE(longest, nullptr);
    EXPECT_GT(list->columnWidth(0), fm.horizontalAdvance(longest->text(0)));
    int widest = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list->topLevelItem(i)->text(1)));
    EXPECT_GT(list->columnWidth(1), widest);
    EXPECT_GE(list->columnWidth(0) + list->columnWidth(1), 230);
    // A row must be at least the font height plus 6 pixels tall. The programme list is held to the
    // same spacing once it has an entry.
    EXPECT_GE(list->visualItemRect(list->topLevelItem(0)).height(), fm.height() + 6);

    WriteProgramme("冬季星空.shw", "冬季星空", {});
    Reopen();
    ASSERT_EQ(tool->ListBox1->count(), 1);
    EXPECT_GE(tool->ListBox1->visualItemRect(tool->ListBox1->item(0)).height(), fm.height() + 6);
}

// The folder holds two programmes and one text file. Files are listed with the .shw extension
// matched case-insensitively (Autumn.SHW is listed and readme.txt is not). Rows show the name
// without its extension, Autumn first. No programme is chosen until a row is clicked.
TEST_F(StarTool, ProgrammePreviewAndAnswer) {
    WriteProgramme("冬季星空.shw", "冬季星空", {"第一行", "第二行"});
    WriteProgramme("Autumn.SHW", "秋", {});
    std::ofstream(U8("天文节目/readme.txt")) << "x";
    Open();
    ASSERT_EQ(tool->ListBox1->count(), 2);
    EXPECT_EQ(tool->ListBox1->item(0)->text(), U("Autumn"));
    EXPECT_EQ(tool->ListBox1->item(1)->text(), U("冬季星空"));
    EXPECT_TRUE(tool->ProgramName.empty());

    tool->PageControl1->setCurrentIndex(0);
    QListWidgetItem* item = tool->ListBox1->item(1);
    QTest::mouseClick(tool->ListBox1->viewport(), Qt::LeftButton, {},
                      tool->ListBox1->visualItemRect(item).center());
    EXPECT_EQ(tool->ProgramName, Gb("冬季星空.shw"));
    // The preview shows the title, a blank line, each header line, another blank line and then the
    // author. After previewing, Lecture still has no steps.
    EXPECT_EQ(tool->Memo1->toPlainText(),
              U("冬季星空\n\n第一行\n第二行\n\n") +
                  QString::fromStdString(rtl::Cp936ToUtf8(Lecture->Author.view())));
    EXPECT_EQ(Lecture->StepCount, 0);

    // The name survives the next opening, in which the list is read anew.
    Click(tool->Button6);
    WriteProgramme("春.shw", "春", {});
    Open();
    EXPECT_EQ(tool->ListBox1->count(), 3);
    EXPECT_EQ(tool->PageControl1->currentIndex(), 0);
    Click(tool->Button1);
    EXPECT_EQ(tool->ToolResult, 1);
    EXPECT_EQ(tool->ProgramName, Gb("冬季星空.shw"));
}

TEST_F(StarTool, PreviewNeverShowsTheTextOfAnotherFile) {
    WriteProgramme("冬季星空.shw", "冬季星空", {"第一行"});
    WriteProgramme("坏.shw", "坏", {"一", "二"});
    WriteProgramme("没了.shw", "没了", {});
    const auto folder = std::filesystem::path(U8("天文节目"));
    // Cutting the file to 300 bytes ends it inside its header, so its preview must report an
    // unknown format.
    std::filesystem::resize_file(folder / U8("坏.shw"), 300); // ends inside its header
    Open();
    tool->PageControl1->setCurrentIndex(0);
    ASSERT_EQ(tool->ListBox1->count(), 3);
    auto preview = [this](const char* name) {
        QListWidgetItem* item = tool->ListBox1->findItems(U(name), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(tool->ListBox1->viewport(), Qt::LeftButton, {},
                          tool->ListBox1->visualItemRect(item).center());
    };
    preview("冬季星空");
    ASSERT_TRUE(tool->Memo1->toPlainText().startsWith(U("冬季星空\n\n第一行")));
    preview("坏");
    EXPECT_TRUE(
        tool->Memo1->toPlainText().startsWith(U("未知格式\n\n    您所读取的文件为未知的格式")))
        << tool->Memo1->toPlainText().toStdString();
    // The file is removed after the list was read, so its row is still there but previewing it
    // must report the file as not found.
    std::filesystem::remove(folder / U8("没了.shw")); // gone since the list was read
    preview("没了");
    EXPECT_TRUE(tool->Memo1->toPlainText().startsWith(U("找不到文件\n\n")))
        << tool->Memo1->toPlainText().toStdString();
    // Neither failed preview may leave the first file's text in Memo1. No error box is raised for
    // either.
    EXPECT_FALSE(tool->Memo1->toPlainText().contains(U("第一行")));
    EXPECT_TRUE(errors.messages.empty());
}

// Without the programme folder the list is empty. OK on page 0 still answers 1 with no programme
// name and no error box.
TEST_F(StarTool, NoProgrammeFolderGivesAnEmptyListAndNoName) {
    Open();
    EXPECT_EQ(tool->ListBox1->count(), 0);
    tool->PageControl1->setCurrentIndex(0);
    Click(tool->Button1);
    EXPECT_EQ(tool->ToolResult, 1);
    EXPECT_TRUE(tool->ProgramName.empty());
    EXPECT_TRUE(errors.messages.empty());
}

// Button2Click with nothing chosen calls FindProc with (0, true). A single click does not call it,
// and the double-click adds (5, true). The dialog stays open throughout.
TEST_F(StarTool, FindNowCallsBackWithTheChosenObject) {
    std::vector<std::pair<int32_t, bool>> calls;
    tool->FindProc = [&](int32_t id, bool go) { calls.emplace_back(id, go); };
    Open();
    tool->Button2Click(); // nothing chosen yet
    QTreeWidgetItem* item = ItemOf(5);
    List()->scrollToItem(item);
    // A double-click: a click, then the second press.
    ClickItem(5);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {},
                       List()->visualItemRect(item).center());
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(0, true));
    EXPECT_EQ(calls[1], std::make_pair(5, true));
    EXPECT_TRUE(tool->isVisible());
}

// Locks on M31 and closes with OK, then sorts by column 1 and records the order. Between openings
// the model's target is changed to asterism 202 with a wrong declination.
TEST_F(StarTool, ReopeningKeepsTheListAndFollowsTheLockedObject) {
    Open();
    ClickItem(1031);
    Click(tool->CheckBoxLock);
    Click(tool->Button1);
    ASSERT_TRUE(SkyModel->AutoTrack);
    tool->ListViewConstColumnClick(1);
    std::vector<int32_t> order = Ids();

    // The sky view follows another object meanwhile; the list still shows
    // the old selection.
    SkyModel->TargetId = 202;
    SkyModel->TargetDec = 0;
    Open();
    // Reopening does not rebuild or re-sort the list, and the selected row is still 1031. Because
    // the lock is on, SelectedId, the name box and TargetDec are all taken from the model's target
    // 202, and its declination is restored to 55°.
    EXPECT_EQ(Ids(), order) << "not sorted again";
    EXPECT_EQ(TFormStarTool::ItemId(List()->selectedItems().value(0)), 1031);
    EXPECT_EQ(tool->SelectedId, 202);
    EXPECT_EQ(tool->EditConstName->text(), U("北斗"));
    EXPECT_DOUBLE_EQ(SkyModel->TargetDec, 55 * kDeg);
    EXPECT_EQ(tool->SortColumn, 0);
}

TEST_F(StarTool, ReopeningWithATargetOfNoKindReadsNoRecord) {
    // Each id falls outside every listed range, including the values next to each range boundary.
    // TargetRA stays at 1.25, which shows that no record was read, and the name box is cleared.
    for (int32_t id : {0, -7, 100, 111, 200, 601, 1000, 1101, 999999}) {
        SCOPED_TRACE(id);
        SkyModel->AutoTrack = true;
        SkyModel->TargetId = id;
        SkyModel->TargetRA = 1.25;
        tool->EditConstName->setText(U("x"));
        Reopen();
        EXPECT_EQ(tool->SelectedId, id);
        EXPECT_TRUE(tool->EditConstName->text().isEmpty());
        EXPECT_DOUBLE_EQ(SkyModel->TargetRA, 1.25);
    }
    // Without the lock, time mode shows no name.
    SkyModel->AutoTrack = false;
    SkyModel->TargetId = 5;
    tool->EditConstName->setText(U("x"));
    Reopen();
    EXPECT_TRUE(tool->EditConstName->text().isEmpty());
}

TEST_F(StarTool, OpeningShowsTheTimeStep) {
    // Opening checks the radio button that matches TimeStepUnit and shows TimeStepAmount as it is,
    // even 12345. For the unknown unit 9, the minute button is still checked from the previous
    // case.
    const std::pair<int, QRadioButton * TFormStarTool::*> units[] = {
        {2, &TFormStarTool::RadioButtonDay},
        {3, &TFormStarTool::RadioButtonYear},
        {1, &TFormStarTool::RadioButtonMinute},
        {9, &TFormStarTool::RadioButtonMinute}, // unknown: the last choice stays
    };
    for (auto [unit, button] : units) {
        TimeStepUnit = unit;
        TimeStepAmount = 12345;
        Reopen();
        EXPECT_TRUE((tool.get()->*button)->isChecked()) << unit;
        EXPECT_EQ(tool->EditUnit->text(), U("12345"));
    }
}

TEST_F(StarTool, WithoutCatalogueOnlyConstellationsAndBodies) {
    // With only constellations and bodies expected, the list has 98 rows: ids 1 to 88 in order,
    // then the ten bodies above 100.
    InitUnitStar();
    tool = std::make_unique<TFormStarTool>();
    Open();
    std::vector<int32_t> ids = Ids();
    ASSERT_EQ(ids.size(), 98u);
    for (int i = 0; i < 88; ++i) EXPECT_EQ(ids[i], i + 1) << "unnamed, kept in id order";
    for (int i = 88; i < 98; ++i) EXPECT_GT(ids[i], 100);
}

TEST_F(StarTool, MessierCaptionsComeFromTheDesignation) {
    // Only an M followed by a number is reformatted. "M2x" is shown as stored, "   M3" is trimmed
    // and padded to M003, and slot 100's M110 stays as it is.
    SetMessier(2, "M2x", ""); // not a number after the M: shown as stored
    SetMessier(3, "   M3", "");
    tool = std::make_unique<TFormStarTool>();
    Open();
    EXPECT_EQ(ItemOf(1002)->text(0), U("M2x"));
    EXPECT_EQ(ItemOf(1003)->text(0), U("M003"));
    EXPECT_EQ(ItemOf(1100)->text(0), U("M110"));
    EXPECT_EQ(ItemOf(1010)->text(0), U("M010"));
}

} // namespace
