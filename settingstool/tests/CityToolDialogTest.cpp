/*
 * Tests of the city dialog, TFormCityTool, driven as a user drives it: clicks on rows, headers and
 * buttons, text typed into the edits, and each way of closing. The fixture fills the global Cities
 * table with five cities and then creates the dialog. Open shows it, and the test then checks the
 * list rows, Cities and CityCount, the edit boxes, the texts collected in errors and messages, and
 * the bytes of CityInfo.dat. The damaged-file tests save the table, change bytes of the file and
 * read it back with LoadCityList, as the tool does at start-up. The dialog reports what that read
 * found when it is opened.
 */
#include "FilePath.h"
#include "OrdinaryUserRun.h"
#include "PlatformText.h"
#include "ToolTestSupport.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>

using namespace tooltest;

namespace {

// Radians per degree. Records hold angles in radians, so AddCity multiplies by it; for example,
// 180 * kDeg is pi.
constexpr double kDeg = std::numbers::pi / 180;

// Each test starts from five cities in Cities and a dialog that has been created but not shown.
// Tests that look at rows or the current city call Open first.
class CityToolDialog : public ToolTest {
protected:
    // The base SetUp runs first, then the table is filled, then the dialog is made. The dialog
    // therefore exists with the five cities already in place.
    void SetUp() override {
        ToolTest::SetUp();
        AddFiveCities();
        dialog = std::make_unique<TFormCityTool>();
    }
    // Record order is not name order; names in GB2312 order are
    // 北京 B1B1, 广州 B9E3, 伦敦 C2D7, 纽约 C5A6, 上海 C9CF.
    static void AddFiveCities() {
        // Record numbers follow the call order: 上海 1, 北京 2, 纽约 3, 伦敦 4, 广州 5. Later tests rely on
        // this, for example RecordOf giving 2 for the first row and deleting record 3.
        AddCity("中国", "上海", 31.2, 121.5, 8);
        AddCity("中国", "北京", 39.9, 116.4, 8);
        AddCity("美国", "纽约", 40.7, -73.96, -5);
        AddCity("英国", "伦敦", 51.5, -0.1, 0);
        AddCity("中国", "广州", 23.1, 113.3, 8);
    }
    // The dialog is destroyed before the base TearDown runs.
    void TearDown() override {
        dialog.reset();
        ToolTest::TearDown();
    }
    static void AddCity(const char* country, const char* city, double lat, double lon, int zone) {
        // CityCount is raised before indexing, so records run from 1 to CityCount and slot 0 is
        // never filled here. There is no capacity check; the full-list test stops its loop at
        // MaxCities.
        TCityRecord& c = Cities[++CityCount];
        // Clears the slot, so no field from a record that was there before is left behind.
        c = TCityRecord();
        c.Country = Gb(country);
        c.City = Gb(city);
        c.Latitude = lat * kDeg;
        c.Longitude = lon * kDeg;
        c.TimeZone = zone;
    }
    // processEvents lets the show event reach the dialog before the test looks at it.
    void Open() {
        dialog->show();
        QCoreApplication::processEvents();
    }
    QTreeWidget* List() { return dialog->ListViewCity; }
    QStringList Names() { return Column(List(), 0); }
    QTreeWidgetItem* Selected() {
        QList<QTreeWidgetItem*> s = List()->selectedItems();
        return s.isEmpty() ? nullptr : s.first();
    }
    QString SelectedName() { return Selected() ? Selected()->text(0) : QString(); }
    // Needs exactly one row whose first column matches. It clicks the centre of that row, in the
    // list's viewport coordinates.
    void ClickRow(const char* name) {
        QList<QTreeWidgetItem*> found = List()->findItems(U(name), Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name;
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(found.first()).center());
    }
    // Clicks the middle of header section c, which is how the dialog is asked to sort by that
    // column.
    void ClickColumn(int c) {
        QHeaderView* h = List()->header();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
    }
    // Arguments are ordered as in Edits(): country, city, longitude, latitude, zone. Longitude
    // comes before latitude, unlike AddCity.
    void Type(const char* country, const char* city, const char* lon, const char* lat,
              const char* zone) {
        dialog->EditCountryName->setText(U(country));
        dialog->DrestelName->setText(U(city));
        dialog->EditLongitude->setText(U(lon));
        dialog->EditLatitude->setText(U(lat));
        dialog->EditTimeZone->setText(U(zone));
    }
    // Every way a user closes the dialog.
    std::vector<std::pair<const char*, std::function<void()>>> CloseWays() {
        // Four ways to close: the close button, Enter in the city edit (Button1 is the default, as
        // LooksAsDesigned checks), Escape on the list, and a direct close().
        return {
            {"button", [this] { Click(dialog->Button1); }},
            {"Enter", [this] { QTest::keyClick(dialog->DrestelName, Qt::Key_Return); }},
            {"Escape", [this] { QTest::keyClick(List(), Qt::Key_Escape); }},
            {"window", [this] { dialog->close(); }},
        };
    }
    // A folder where the file should be: no save can replace it, for root
    // too.
    static void BlockTheFile() { std::filesystem::create_directory("CityInfo.dat"); }
    // The fixture's cities as CityInfo.dat, damaged, then read back as the
    // tool reads it at start-up. Returns the damaged file's bytes.
    std::vector<uint8_t> DamagedFile(const std::function<void(std::vector<uint8_t>&)>& damage) {
        // Saves whatever Cities holds at this moment. CityCount is zeroed before the reload, so
        // the table afterwards holds only what LoadCityList takes from the damaged file.
        SaveCityList("CityInfo.dat");
        std::vector<uint8_t> file = testsupport::ReadBytes("CityInfo.dat");
        damage(file);
        testsupport::WriteBytes("CityInfo.dat", file);
        CityCount = 0;
        LoadCityList("CityInfo.dat");
        return file;
    }
    QStringList Edits() {
        return {dialog->EditCountryName->text(), dialog->DrestelName->text(),
                dialog->EditLongitude->text(), dialog->EditLatitude->text(),
                dialog->EditTimeZone->text()};
    }

    // Made fresh in each SetUp and destroyed in TearDown.
    std::unique_ptr<TFormCityTool> dialog;
};

// Sizes and fonts are checked on the unshown dialog. The columns are checked only after Open.
TEST_F(CityToolDialog, LooksAsDesigned) {
    EXPECT_EQ(dialog->windowTitle(), U("城市信息维护"));
    // The expected size, font family and pixel size are the values the dialog's setup gives.
    EXPECT_EQ(dialog->size(), QSize(558, 369));
    EXPECT_EQ(QFontInfo(dialog->font()).family(), U("AR PL UMing CN"));
    EXPECT_EQ(dialog->font().pixelSize(), 14);
    EXPECT_EQ(List()->size(), QSize(345, 329));
    for (QLineEdit* e : {dialog->EditCountryName, dialog->DrestelName, dialog->EditLongitude,
                         dialog->EditLatitude, dialog->EditTimeZone})
        EXPECT_EQ(e->width(), 121);
    EXPECT_TRUE(dialog->Button1->isDefault());
    Open();
    QTreeWidgetItem* header = List()->headerItem();
    const char* captions[] = {"城市", "经度", "纬度", "国家"};
    const int widths[] = {75, 50, 50, 50};
    ASSERT_EQ(List()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(header->text(c), U(captions[c]));
        EXPECT_EQ(List()->columnWidth(c), widths[c]);
    }
}

// Angles show rounded to tenths, with trailing zeros and a negative zero dropped. For example,
// -73.96 rounds to -74.0 and shows as "-74", -0.04 shows "0", and 40 shows "40".
TEST_F(CityToolDialog, AnglesShowAsSignedTenthsInTheGeneralFormat) {
    const std::pair<double, const char*> cases[] = {
        {116.4, "116.4"},  {39.9, "39.9"}, {39.94, "39.9"}, {40, "40"},   {-73.96, "-74"},
        {-73.94, "-73.9"}, {-0.04, "0"},   {0.06, "0.1"},   {180, "180"}, {-90, "-90"},
    };
    for (auto [deg, text] : cases) EXPECT_EQ(CityAngleText(deg * kDeg), text) << deg;
}

// Rows come in GB2312 byte order of the name. The first row, 北京, is record 2, so CurrentCity is 2
// and SelIndex is 0. Its edits show the rounded angles, longitude first.
TEST_F(CityToolDialog, OpeningListsTheCitiesByNameWithTheFirstCurrent) {
    Open();
    EXPECT_EQ(Names(), (QStringList{U("北京"), U("广州"), U("伦敦"), U("纽约"), U("上海")}));
    EXPECT_EQ(Column(List(), 1),
              (QStringList{U("116.4"), U("113.3"), U("-0.1"), U("-74"), U("121.5")}));
    EXPECT_EQ(Column(List(), 3),
              (QStringList{U("中国"), U("中国"), U("英国"), U("美国"), U("中国")}));
    EXPECT_EQ(TFormCityTool::RecordOf(List()->topLevelItem(0)), 2);
    EXPECT_EQ(dialog->CurrentCity, 2);
    EXPECT_EQ(dialog->SelIndex, 0);
    EXPECT_EQ(SelectedName(), U("北京"));
    EXPECT_EQ(List()->currentItem(), Selected());
    EXPECT_EQ(Edits(), (QStringList{U("中国"), U("北京"), U("116.4"), U("39.9"), U("8")}));

    // A click on a row makes its record (纽约, record 3) current and reloads the edits from it.
    ClickRow("纽约");
    EXPECT_EQ(dialog->CurrentCity, 3);
    EXPECT_EQ(Edits(), (QStringList{U("美国"), U("纽约"), U("-74"), U("40.7"), U("-5")}));
}

// Longitudes sort as numbers: -74 comes before -0.1, and 8.5 before 23.7, which a text sort would
// not give. Sorting moves the rows but leaves record 7 (athens, first by name) current and
// selected.
TEST_F(CityToolDialog, ColumnClicksSortAnglesAsNumbersAndTextsWithLettersFolded) {
    AddCity("abc", "Zurich", 47.4, 8.5, 1);
    AddCity("ABD", "athens", 38.0, 23.7, 2);
    Open();
    // ASCII letters sort before GB2312 bytes and without regard to case.
    EXPECT_EQ(Names(), (QStringList{U("athens"), U("Zurich"), U("北京"), U("广州"), U("伦敦"),
                                    U("纽约"), U("上海")}));
    // Each ClickColumn sorts by that column. SortColumn reads 1 right after the longitude click.
    ClickColumn(1);
    EXPECT_EQ(dialog->SortColumn, 1);
    EXPECT_EQ(Column(List(), 1), (QStringList{U("-74"), U("-0.1"), U("8.5"), U("23.7"), U("113.3"),
                                              U("116.4"), U("121.5")}));
    ClickColumn(2);
    EXPECT_EQ(Column(List(), 2), (QStringList{U("23.1"), U("31.2"), U("38"), U("39.9"), U("40.7"),
                                              U("47.4"), U("51.5")}));
    ClickColumn(3);
    QStringList countries = Column(List(), 3);
    EXPECT_EQ(countries.mid(0, 2), (QStringList{U("abc"), U("ABD")}));
    EXPECT_EQ(countries.mid(2, 1), (QStringList{U("美国")}));
    EXPECT_EQ(countries.mid(6), (QStringList{U("中国")}));
    EXPECT_EQ(dialog->CurrentCity, 7) << "sorting changes no current city";
    EXPECT_EQ(SelectedName(), U("athens"));
}

// After closing, the reopened list is still in longitude order and its first row, 纽约, is current.
// Modify then sorts by name, and 纽约 stays selected at index 3.
TEST_F(CityToolDialog, TheSortColumnIsKeptForTheNextOpeningAndModifySortsByName) {
    Open();
    ClickColumn(1);
    Click(dialog->Button1);
    Open();
    EXPECT_EQ(Column(List(), 1),
              (QStringList{U("-74"), U("-0.1"), U("113.3"), U("116.4"), U("121.5")}));
    EXPECT_EQ(SelectedName(), U("纽约")) << "the first row is current";
    EXPECT_EQ(dialog->SortColumn, 0);
    Click(dialog->Button5);
    EXPECT_EQ(Names(), (QStringList{U("北京"), U("广州"), U("伦敦"), U("纽约"), U("上海")}));
    EXPECT_EQ(SelectedName(), U("纽约"));
    EXPECT_EQ(dialog->SelIndex, 3);
}

// Modify stores the exact typed values (116.38, 39.94) but shows them rounded. "+8" is taken as
// zone 8. The renamed row moves to where its new name sorts and stays selected.
TEST_F(CityToolDialog, ModifyStoresTheEditsAndKeepsTheRowSelected) {
    Open();
    ClickRow("北京");
    Type("中华", "首都", "116.38", "39.94", "+8");
    Click(dialog->Button5);
    const TCityRecord& c = Cities[2];
    EXPECT_EQ(c.Country, Gb("中华"));
    EXPECT_EQ(c.City, Gb("首都"));
    EXPECT_DOUBLE_EQ(c.Latitude, 39.94 * kDeg);
    EXPECT_DOUBLE_EQ(c.Longitude, 116.38 * kDeg);
    EXPECT_EQ(c.TimeZone, 8);
    // 首 CAD7 sorts after 上 C9CF.
    EXPECT_EQ(Names(), (QStringList{U("广州"), U("伦敦"), U("纽约"), U("上海"), U("首都")}));
    EXPECT_EQ(SelectedName(), U("首都"));
    EXPECT_EQ(dialog->CurrentCity, 2);
    EXPECT_EQ(Edits(), (QStringList{U("中华"), U("首都"), U("116.4"), U("39.9"), U("8")}));
}

// Each bad text gives exactly one error box, which quotes the text in Chinese quotation marks. The
// focus goes to the edit that holds the text. Record 4 keeps all its fields and the rows keep
// their order. The cases cover a non-number, infinity, overflow, values past ±90, ±180 and ±14, a
// comma as the decimal mark, an empty edit and a fractional zone.
TEST_F(CityToolDialog, ModifyRefusesAnyBadNumberAndStoresNothing) {
    struct Case {
        QLineEdit* TFormCityTool::*edit;
        const char* text;
    } cases[] = {
        {&TFormCityTool::EditLatitude, "abc"},   {&TFormCityTool::EditLatitude, "inf"},
        {&TFormCityTool::EditLatitude, "1e300"}, {&TFormCityTool::EditLatitude, "90.5"},
        {&TFormCityTool::EditLatitude, "-91"},   {&TFormCityTool::EditLatitude, "39,9"},
        {&TFormCityTool::EditLongitude, "nan"},  {&TFormCityTool::EditLongitude, "180.01"},
        {&TFormCityTool::EditLongitude, ""},     {&TFormCityTool::EditTimeZone, "8.5"},
        {&TFormCityTool::EditTimeZone, "15"},    {&TFormCityTool::EditTimeZone, "-15"},
        {&TFormCityTool::EditTimeZone, "x"},
    };
    Open();
    ClickRow("伦敦");
    const TCityRecord before = Cities[4];
    // Every pass starts from valid values and spoils just one edit, so the single message can only
    // come from that edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        errors.messages.clear();
        Type("法国", "巴黎", "2.35", "48.85", "1");
        (dialog.get()->*c.edit)->setText(U(c.text));
        Click(dialog->Button5);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find(Gb("“") + Gb(c.text) + Gb("”")), std::string::npos)
            << rtl::Cp936ToUtf8(errors.messages[0]);
        EXPECT_EQ(dialog->focusWidget(), dialog.get()->*c.edit);
        EXPECT_EQ(Cities[4].Country, before.Country);
        EXPECT_EQ(Cities[4].City, before.City);
        EXPECT_EQ(Cities[4].Latitude, before.Latitude);
        EXPECT_EQ(Cities[4].Longitude, before.Longitude);
        EXPECT_EQ(Cities[4].TimeZone, before.TimeZone);
        EXPECT_EQ(Names(), (QStringList{U("北京"), U("广州"), U("伦敦"), U("纽约"), U("上海")}));
    }
    // The limits themselves are places.
    Type("南极", "极点", "-180", "-90", "-14");
    Click(dialog->Button5);
    EXPECT_EQ(Cities[4].TimeZone, -14);
    EXPECT_DOUBLE_EQ(Cities[4].Latitude, -90 * kDeg);
    EXPECT_EQ(errors.messages.size(), 1u);
}

// Add appends record 6 with the values 中国, 新城市, 120, 40 and 8. Its row goes where its name sorts,
// and it becomes current whichever row was selected before.
TEST_F(CityToolDialog, AddPutsTheNewCityWhereItsNameSortsAndSelectsIt) {
    Open();
    ClickRow("伦敦");
    Click(dialog->Button3);
    ASSERT_EQ(CityCount, 6);
    // 新 D0C2 sorts after 上 C9CF.
    EXPECT_EQ(Names(),
              (QStringList{U("北京"), U("广州"), U("伦敦"), U("纽约"), U("上海"), U("新城市")}));
    EXPECT_EQ(SelectedName(), U("新城市"));
    EXPECT_EQ(TFormCityTool::RecordOf(Selected()), 6);
    EXPECT_EQ(dialog->CurrentCity, 6);
    EXPECT_EQ(Edits(), (QStringList{U("中国"), U("新城市"), U("120"), U("40"), U("8")}));

    // Modifying the new record moves its row to where the new name sorts.
    Type("中国", "长沙", "113", "28.2", "8");
    Click(dialog->Button5);
    // 长 B3A4 sorts between 北 and 广.
    EXPECT_EQ(Names().mid(0, 3), (QStringList{U("北京"), U("长沙"), U("广州")}));
    EXPECT_EQ(SelectedName(), U("长沙"));
    EXPECT_EQ(Cities[6].City, Gb("长沙"));
}

// Sixty cities at longitude 125 sort after the new city's 120. Sorted by longitude, the new row is
// fifth of 66. The test expects the list to scroll, so both the row's top and a nonzero scroll
// value are checked.
TEST_F(CityToolDialog, AChangedRowIsScrolledIntoView) {
    for (int i = 0; i < 60; ++i)
        AddCity("中国", ("城" + std::to_string(100 + i)).c_str(), 30, 125, 8);
    Open();
    ClickColumn(1); // by longitude: the new city at 120 comes fifth
    Click(dialog->Button3);
    QRect shown = List()->visualItemRect(Selected());
    EXPECT_EQ(shown.top(), 50);
    EXPECT_GT(List()->verticalScrollBar()->value(), 0);
}

// Records after the deleted one move down one place, so 伦敦 4 becomes 3 and 广州 5 becomes 4. The
// same record number, 3, stays current and now holds 伦敦.
TEST_F(CityToolDialog, DeleteMakesTheFollowingCityCurrent) {
    Open();
    ClickRow("纽约"); // record 3 of 5
    Click(dialog->Button4);
    ASSERT_EQ(CityCount, 4);
    EXPECT_EQ(Cities[3].City, Gb("伦敦"));
    EXPECT_EQ(Cities[4].City, Gb("广州"));
    EXPECT_EQ(dialog->CurrentCity, 3);
    EXPECT_EQ(SelectedName(), U("伦敦"));
    EXPECT_EQ(Edits()[1], U("伦敦"));
    EXPECT_EQ(Names(), (QStringList{U("北京"), U("广州"), U("伦敦"), U("上海")}));
}

// Deleting the last record makes the new last record current. Deleting every record leaves an
// empty list, CityCount 0, CurrentCity 0 and empty edits.
TEST_F(CityToolDialog, DeletingTheLastRecordAndEmptyingTheList) {
    Open();
    ClickRow("广州"); // record 5, the last
    Click(dialog->Button4);
    ASSERT_EQ(CityCount, 4);
    EXPECT_EQ(dialog->CurrentCity, 4) << "the new last record";
    EXPECT_EQ(SelectedName(), U("伦敦"));
    EXPECT_EQ(Edits()[1], U("伦敦"));

    for (int i = 0; i < 4; ++i) Click(dialog->Button4);
    EXPECT_EQ(CityCount, 0);
    EXPECT_EQ(dialog->CurrentCity, 0);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(Edits(), (QStringList{"", "", "", "", ""}));
    // Nothing to delete or change: nothing happens.
    Type("中国", "天津", "117.2", "39.1", "8");
    // With no current record, Delete and Modify change nothing and report nothing, even though the
    // edits hold valid text.
    Click(dialog->Button4);
    Click(dialog->Button5);
    EXPECT_EQ(CityCount, 0);
    EXPECT_TRUE(errors.messages.empty());

    // Add on an empty list gives record 1, current and alone in the list.
    Click(dialog->Button3);
    EXPECT_EQ(CityCount, 1);
    EXPECT_EQ(Names(), (QStringList{U("新城市")}));
    EXPECT_EQ(dialog->CurrentCity, 1);
}

// Add on a full table shows one information box whose text contains the count 800. It adds neither
// a record nor a row.
TEST_F(CityToolDialog, AddOnAFullListSaysSoAndChangesNothing) {
    while (CityCount < MaxCities) AddCity("中国", "城", 30, 110, 8);
    Open();
    Click(dialog->Button3);
    EXPECT_EQ(CityCount, MaxCities);
    EXPECT_EQ(List()->topLevelItemCount(), MaxCities);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("800"), std::string::npos);
}

// 中 takes two bytes in GB2312 and three in UTF-8. The country "a" plus 200 of them is 401 bytes,
// cut to 255 (1 + 127 × 2). The city is 400 bytes; 255 would split a character, so it is cut to
// 254 (127 × 2). Both keep 127 characters.
TEST_F(CityToolDialog, NamesAreCutAt255BytesOnACharacterBoundary) {
    Open();
    std::string han;
    for (int i = 0; i < 200; ++i) han += "中";
    Type(("a" + han).c_str(), han.c_str(), "1", "2", "3");
    Click(dialog->Button5);
    const TCityRecord& c = Cities[dialog->CurrentCity];
    EXPECT_EQ(c.Country.size(), 255u);
    EXPECT_EQ(c.City.size(), 254u);
    EXPECT_EQ(rtl::Cp936ToUtf8(c.City.view()), han.substr(0, 127 * 3));
    EXPECT_EQ(rtl::Cp936ToUtf8(c.Country.view()), "a" + han.substr(0, 127 * 3));
}

// The expected bytes are the five records as SaveCityList writes them. The file is removed before
// each close, so finding it afterwards shows that the close wrote it.
TEST_F(CityToolDialog, EveryCloseWritesTheWholeList) {
    SaveCityList("CityInfo.dat");
    const std::vector<uint8_t> written = testsupport::ReadBytes("CityInfo.dat");
    ASSERT_EQ(written.size(), 5 * CityRecordSize);
    std::filesystem::remove("CityInfo.dat");

    for (const auto& [way, close] : CloseWays()) {
        SCOPED_TRACE(way);
        std::filesystem::remove("CityInfo.dat");
        Open();
        close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), written);
    }
    // What was typed without Modify is not stored.
    Open();
    dialog->DrestelName->setText(U("别处"));
    Click(dialog->Button1);
    EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), written);
}

// The folder in the file's place makes every save fail. The exception text of a direct save is
// kept, and the error box must begin with exactly that text.
TEST_F(CityToolDialog, AFailedWriteIsToldOnceAndClosingAgainLeavesWithoutSaving) {
    BlockTheFile();
    std::string raised;
    try {
        SaveCityList("CityInfo.dat");
    } catch (const EInOutError& e) {
        raised = e.what();
    }
    ASSERT_FALSE(raised.empty());
    // The first close keeps the dialog open with its rows and tells the failure once. The second
    // close leaves without saving and without a second message.
    for (const auto& [way, close] : CloseWays()) {
        SCOPED_TRACE(way);
        errors.messages.clear();
        Open();
        close();
        ASSERT_EQ(errors.messages.size(), 1u);
        const std::string& told = errors.messages[0];
        EXPECT_EQ(told.substr(0, raised.size()), raised) << "the save's own error comes first";
        EXPECT_NE(told.find(Gb("城市列表没有保存")), std::string::npos) << rtl::Cp936ToUtf8(told);
        EXPECT_NE(told.find(Gb("再次关闭")), std::string::npos) << rtl::Cp936ToUtf8(told);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(List()->topLevelItemCount(), 5);

        close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(errors.messages.size(), 1u) << "told once";
    }
    EXPECT_TRUE(std::filesystem::is_directory("CityInfo.dat"));
    EXPECT_EQ(CityCount, 5);
    // A failed save shows only an error box, never an information box.
    EXPECT_TRUE(messages.messages.empty());
}

// After a failed close, an edit made later makes the next close try to save again and report again
// (2). Only a close with no new edit leaves without saving.
TEST_F(CityToolDialog, AfterAFailedWriteTheNextCloseThatCanWriteSavesTheEdits) {
    Open();
    Click(dialog->Button3); // 6 cities
    BlockTheFile();
    Click(dialog->Button1);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    // An edit after the message is not dropped without a word.
    Click(dialog->Button3); // 7
    Click(dialog->Button1);
    EXPECT_EQ(errors.messages.size(), 2u);
    EXPECT_TRUE(dialog->isVisible());
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(std::filesystem::is_directory("CityInfo.dat"));

    // A later opening tries again.
    Open();
    Click(dialog->Button1);
    EXPECT_EQ(errors.messages.size(), 3u);
    EXPECT_TRUE(dialog->isVisible());
    std::filesystem::remove("CityInfo.dat");
    Click(dialog->Button4); // 6: an edit, saved by the close that can write
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), 6 * CityRecordSize);

    // A sound close with no edit writes the file again, with no new error.
    std::filesystem::remove("CityInfo.dat");
    Open();
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), 6 * CityRecordSize);
    EXPECT_EQ(errors.messages.size(), 3u);
}

// With CityListUnreadable set, an add followed by a close still leaves the file byte for byte as
// it was. The only text is one information box naming CityInfo.dat; there are no errors.
TEST_F(CityToolDialog, AListThatCouldNotBeReadIsNeverWrittenOver) {
    const std::vector<uint8_t> file(3 * CityRecordSize, 0x5A);
    testsupport::WriteBytes("CityInfo.dat", file);
    CityListUnreadable = true;
    CityCount = 0;
    Open();
    Click(dialog->Button3);
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), file);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find("CityInfo.dat"), std::string::npos);
    EXPECT_TRUE(errors.messages.empty());
}

// Damage the reader mends, as a file can come to hold it: records beyond the
// capacity, a last record cut short, angles that are no place.
void CutRecord(std::vector<uint8_t>& f) {
    // Adds 100 bytes past the last whole record. This is less than a record, since a record
    // reaches past byte 520.
    f.insert(f.end(), 100, 0x41);
}

// Repeats the last record until the file holds exactly 801 records, one more than the table can
// take.
void RecordsBeyondTheCapacity(std::vector<uint8_t>& f) {
    const std::vector<uint8_t> last(f.end() - CityRecordSize, f.end());
    while (f.size() < 801 * CityRecordSize) f.insert(f.end(), last.begin(), last.end());
}

// Writes v's eight bytes at offset "at", lowest byte first, whatever the host's byte order.
void PutDouble(std::vector<uint8_t>& f, size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) f[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// 纽约 is record 3, 伦敦 record 4.
void BadAngles(std::vector<uint8_t>& f) {
    // The expected messages show offset 512 as the latitude and 520 as the longitude. Record 3
    // (纽约) gets a NaN latitude and record 4 (伦敦) gets a longitude of 1e300.
    PutDouble(f, 2 * CityRecordSize + 512, std::numeric_limits<double>::quiet_NaN());
    PutDouble(f, 3 * CityRecordSize + 520, 1e300);
}

// Every opening of a damaged file shows exactly one box. It names the file and each listed detail,
// and says what a save would change. Any close without an edit then leaves the file's bytes as
// damaged, and no error is shown.
TEST_F(CityToolDialog, ADamagedListIsToldAtEachOpeningAndLeftAsItIsWithoutAnEdit) {
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<const char*> told;
    } cases[] = {
        {"cut record", CutRecord, {"末尾", "100 字节"}},
        {"801 records", RecordsBeyondTheCapacity, {"801 条记录", "第 801 条"}},
        {"bad angles", BadAngles, {"第 3 条“纽约”的纬度", "第 4 条“伦敦”的经度", "0"}},
        {"a latitude past the pole", // 172 degrees
         [](std::vector<uint8_t>& f) { PutDouble(f, 1 * CityRecordSize + 512, 3.0); },
         {"第 2 条“北京”的纬度", "0"}},
        {"all at once",
         [](std::vector<uint8_t>& f) {
             BadAngles(f);
             RecordsBeyondTheCapacity(f);
             CutRecord(f);
         },
         {"第 801 条", "100 字节", "第 3 条“纽约”的纬度", "第 4 条“伦敦”的经度"}},
    };
    // The file is removed first so that DamagedFile writes it anew from the table as it stands
    // after the previous case's read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("CityInfo.dat");
        const std::vector<uint8_t> file = DamagedFile(c.damage);
        for (const auto& [way, close] : CloseWays()) {
            SCOPED_TRACE(way);
            messages.messages.clear();
            Open();
            ASSERT_EQ(messages.messages.size(), 1u) << "one box at each opening";
            const std::string& told = messages.messages[0];
            EXPECT_NE(told.find("CityInfo.dat"), std::string::npos);
            for (const char* t : c.told)
                EXPECT_NE(told.find(Gb(t)), std::string::npos) << t << "\n"
                                                               << rtl::Cp936ToUtf8(told);
            EXPECT_NE(told.find(Gb("保存")), std::string::npos) << "what a save changes";
            close();
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), file);
        }
    }
    EXPECT_TRUE(errors.messages.empty());
}

// Any edit makes the close save the mended list: add gives 6 records, modify 5, delete 4, and a
// delete from 801 gives 799 because 800 are kept. The bad latitude is saved as 0, while an
// untouched 纽约 keeps 40.7.
TEST_F(CityToolDialog, AnEditOfADamagedListIsSavedAsTheBoxSaid) {
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::function<void(TFormCityTool&)> edit;
        uint64_t saved;
        double newYorkLatitude;
    } cases[] = {
        {"add", BadAngles, [](TFormCityTool& d) { Click(d.Button3); }, 6, 0},
        {"modify", BadAngles, [](TFormCityTool& d) { Click(d.Button5); }, 5, 0},
        {"delete", BadAngles, [](TFormCityTool& d) { Click(d.Button4); }, 4, 0},
        {"delete from 801", RecordsBeyondTheCapacity, [](TFormCityTool& d) { Click(d.Button4); },
         799, 40.7 * kDeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("CityInfo.dat");
        // The previous case's reload changed the table, so the five cities are put back before
        // damaging.
        CityCount = 0;
        AddFiveCities();
        DamagedFile([&c](std::vector<uint8_t>& f) {
            c.damage(f);
            CutRecord(f);
        });
        messages.messages.clear();
        Open();
        c.edit(*dialog);
        Click(dialog->Button1);
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(std::filesystem::file_size("CityInfo.dat"), c.saved * CityRecordSize);
        // What was left out is gone, the bad angles are 0; the file is
        // sound now and every close writes it again.
        LoadCityList("CityInfo.dat");
        EXPECT_FALSE(CityListDamage.Any());
        int32_t newYork = 0;
        for (int32_t n = 1; n <= CityCount; ++n)
            if (Cities[n].City == Gb("纽约")) newYork = n;
        ASSERT_GT(newYork, 0);
        EXPECT_DOUBLE_EQ(Cities[newYork].Latitude, c.newYorkLatitude);
        std::filesystem::remove("CityInfo.dat");
        Open();
        Click(dialog->Button1);
        EXPECT_EQ(messages.messages.size(), 1u) << "no box for a sound file";
        EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), c.saved * CityRecordSize);
    }
    EXPECT_TRUE(errors.messages.empty());
}

// After deleting 北京, the close fails against the blocking folder and the second close leaves. The
// damaged file is then put back and must be byte for byte unchanged.
TEST_F(CityToolDialog, ADamagedListThatCannotBeSavedStaysAsItWasAndIsToldAgain) {
    const std::vector<uint8_t> file = DamagedFile(BadAngles);
    Open();
    Click(dialog->Button4); // 北京, record 2: 纽约 moves up to record 2
    std::filesystem::rename("CityInfo.dat", "damaged.dat");
    BlockTheFile();
    Click(dialog->Button1);
    ASSERT_EQ(errors.messages.size(), 1u);
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    std::filesystem::remove("CityInfo.dat");
    std::filesystem::rename("damaged.dat", "CityInfo.dat");
    EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), file);

    // The file is still the damaged one, and the box still speaks of it.
    messages.messages.clear();
    // The reopened dialog still reports the damage of the file on disk. The four records left in
    // memory by the earlier deletion are what this close writes.
    Open();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].find(Gb("第 3 条“纽约”的纬度")), std::string::npos)
        << rtl::Cp936ToUtf8(messages.messages[0]);
    // The edit of the earlier opening is saved by this close.
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), 4 * CityRecordSize);
}

// A working folder the user may not add files to, the user's own
// CityInfo.dat in it: closing the dialog saves the list all the same, with
// no box and nothing left beside the file.
TEST_F(CityToolDialog, CloseSavesTheListInAFolderThatTakesNoNewFile) {
    // Mode 0555 lets the user rewrite CityInfo.dat but not create a file beside it. The save must
    // therefore work in place: there is no error, the folder holds only the file, and the file has
    // six records.
    RUN_AS_ORDINARY_USER();
    SaveCityList("CityInfo.dat");
    testsupport::FolderMode shut(folder.path(), static_cast<std::filesystem::perms>(0555));
    ASSERT_NE(access(".", W_OK), 0) << "the folder must refuse new files";
    Open();
    Click(dialog->Button3); // a sixth city
    Click(dialog->Button1);
    EXPECT_FALSE(dialog->isVisible());
    for (const std::string& m : errors.messages) ADD_FAILURE() << rtl::Cp936ToUtf8(m);
    EXPECT_EQ(testsupport::Listing(folder.path()), std::vector<std::string>{"CityInfo.dat"});
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), 6 * CityRecordSize);
}

// The same folder and a save that fails: the box tells whether CityInfo.dat
// is still the old list. A list that needs more room than the disk gives
// (here a file-size limit) leaves the file byte for byte as it was; a write
// stopped after the old records began to change says the file may now be
// damaged.
TEST_F(CityToolDialog, AFailedSaveInPlaceTellsWhetherTheOldListIsWhole) {
    // The size limit is in force only around the close. A save that needs room the limit refuses
    // leaves the old bytes. A delete whose new file is shorter than the old one fails after the
    // old records begin to change, and the message says so.
    RUN_AS_ORDINARY_USER();
    SaveCityList("CityInfo.dat");
    const std::vector<uint8_t> old = testsupport::ReadBytes("CityInfo.dat");
    testsupport::FolderMode shut(folder.path(), static_cast<std::filesystem::perms>(0555));
    ASSERT_NE(access(".", W_OK), 0) << "the folder must refuse new files";
    const std::filesystem::path file = rtl::MapFileName("CityInfo.dat");
    const struct {
        const char* what;
        QPushButton* TFormCityTool::*button;
        rlim_t limit;
        std::string told;
    } cases[] = {
        {"add", &TFormCityTool::Button3, 5 * CityRecordSize + 100, rtl::msg::WriteError(file)},
        // Five records stand on the disk beyond a limit of two.
        {"delete", &TFormCityTool::Button4, 2 * CityRecordSize,
         rtl::msg::WriteErrorMayBeDamaged(file)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CityCount = 0;
        AddFiveCities();
        errors.messages.clear();
        Open();
        // Adds or deletes before the close, as the case says, so that the close has an edit to
        // save.
        Click((*dialog).*c.button);
        {
            testsupport::FileSizeLimit limit(c.limit);
            Click(dialog->Button1);
        }
        ASSERT_EQ(errors.messages.size(), 1u);
        // The whole box is the write message for the case followed by the fixed note that the list
        // was not saved and a second close leaves without saving.
        EXPECT_EQ(errors.messages[0],
                  c.told + Gb("城市列表没有保存。再次关闭将不保存城市列表，直接关闭窗口。"))
            << rtl::Cp936ToUtf8(errors.messages[0]);
        EXPECT_TRUE(dialog->isVisible());
        // Only the case that must leave the old list whole compares the bytes.
        if (c.told == rtl::msg::WriteError(file)) {
            EXPECT_EQ(testsupport::ReadBytes("CityInfo.dat"), old);
        }
        Click(dialog->Button1);
        EXPECT_FALSE(dialog->isVisible());
    }
    // Neither failed save leaves any file beside CityInfo.dat.
    EXPECT_EQ(testsupport::Listing(folder.path()), std::vector<std::string>{"CityInfo.dat"});
}

} // namespace
