/*
 * Tests the observation settings dialog, TFormConfig, against the shared model SkyModel, the
 * global city list and the global option flags. The fixture fills a small city list, resets the
 * options and builds a fresh dialog. Each test then sets the model, opens the dialog, works its
 * widgets, and presses OK (Button1) or Cancel (Button2). It checks what reaches the model, the
 * globals, the files and the error list. The model must be set before Open, because the controls
 * are filled when the dialog shows. Nothing reaches the model before OK.
 */
#include "DialogTestSupport.h"
#include "RunTime.h"
#include "UnitCity.h"
#include "UnitConfig.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using namespace dlgtest;

namespace {

// Used where the expected radians must be exact: ±180° longitude stays ±π, and a latitude clamped
// to 90° is π/2.
constexpr double Pi = std::numbers::pi;

class ConfigDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Records are numbered from 1, so the fixture's five cities are 北京 1, 上海 2, 纽约 3, 广州 4 and
        // 格林尼治 5. Tests that expect City 2, City 4 or City 6 + entry rely on this order.
        CityCount = 0;
        // 中国 comes twice: its cities are not all together in the list.
        AddCity("中国", "北京", 39.9, 116.4, 8);
        AddCity("中国", "上海", 31.2, 121.5, 8);
        AddCity("美国", "纽约", 40.7, -74.0, -5);
        AddCity("中国", "广州", 23.1, 113.3, 8);
        // A city exactly on both zero lines. The tests expect a listed city there to show as east
        // and north, and a typed place at 0, 0 to show as west and south.
        AddCity("英国", "格林尼治", -0.0, 0.0, 0);
        // Every option starts off, so one click on each box in OkAppliesTheOptionsTheUserMoved
        // must turn all five flags on.
        BackgroundMusic = UseSubtitles = UseVoice = FullScreen = NebulaNames = false;
        SubtitleSpeed = 0;
        // Resets the ticker's Period, which OK derives from the subtitle speed and which the
        // options test checks against a marker value.
        ScrollTicker = TTicker();
        dialog = std::make_unique<TFormConfig>();
    }
    // The dialog goes first, while the city list it was filled from still exists. CityCount is
    // then cleared so no records reach the next test.
    void TearDown() override {
        dialog.reset();
        CityCount = 0;
        DialogTest::TearDown();
    }
    // Pre-increment keeps index 0 free. Both CityIndex and the model's City use 0 to mean a typed
    // place rather than a listed city.
    static void AddCity(const char* country, const char* city, double lat, double lon, int zone) {
        TCityRecord& c = Cities[++CityCount];
        // Clears the whole record first, so no field from a record of an earlier test stays
        // behind.
        c = TCityRecord();
        c.Country = Gb(country);
        c.City = Gb(city);
        // Coordinates are kept in radians; kDeg turns the degrees given here into radians.
        c.Latitude = lat * kDeg;
        c.Longitude = lon * kDeg;
        c.TimeZone = zone;
    }
    // Processing events after show lets the show-time filling of the controls from the model
    // finish before the test reads them.
    void Open() {
        dialog->show();
        QCoreApplication::processEvents();
    }
    // Button1 is the default button. On valid input it applies the settings and hides the dialog;
    // on bad input it reports one error and stays open.
    void Ok() { Click(dialog->Button1); }
    // The edits hold unsigned magnitudes and the radio buttons give the sign. Typing a zone or
    // pressing a hemisphere button counts as a place edit and drops any chosen city, as later
    // tests show.
    void TypePlace(const char* lon, bool east, const char* zone, const char* lat, bool north) {
        Click(east ? dialog->RadioButtonEast : dialog->RadioButtonWest);
        Click(north ? dialog->RadioButtonNorth : dialog->RadioButtonSouth);
        dialog->EditLong->setText(U(lon));
        dialog->EditTimeZone->setText(U(zone));
        dialog->EditLat->setText(U(lat));
    }
    // Collects every entry of a combo box, so a whole list can be compared in its order.
    QStringList Entries(QComboBox* box) {
        QStringList l;
        for (int i = 0; i < box->count(); ++i) l << box->itemText(i);
        return l;
    }

    std::unique_ptr<TFormConfig> dialog;
};

TEST_F(ConfigDialog, LooksAsDesignedAndOpensOnTheOtherOptions) {
    EXPECT_EQ(dialog->windowTitle(), U("观测设置"));
    EXPECT_EQ(dialog->size(), QSize(459, 323));
    EXPECT_EQ(QFontInfo(dialog->font()).family(), U("AR PL UMing CN"));
    QStringList tabs;
    for (int i = 0; i < dialog->PageControl1->count(); ++i)
        tabs << dialog->PageControl1->tabText(i);
    // The five tabs are time, place, names, guide lines and other options.
    EXPECT_EQ(tabs, (QStringList{U("观测时间"), U("观测地点"), U("名称"), U("辅助线"), U("其它")}));
    // A new dialog starts on TabSheet7, the tab that holds the other options.
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->TabSheet7);
    EXPECT_TRUE(dialog->Button1->isDefault());
    EXPECT_EQ(dialog->EditYear->maxLength(), 6);
    EXPECT_EQ(dialog->EditMonth->maxLength(), 2);
    // The star-limit bar runs 2..8 and the subtitle-speed bar 2..18. Model values outside these
    // ranges show at the nearer end.
    EXPECT_EQ(dialog->ScrollBar1->minimum(), 2);
    EXPECT_EQ(dialog->ScrollBar1->maximum(), 8);
    EXPECT_EQ(dialog->ScrollBar2->minimum(), 2);
    EXPECT_EQ(dialog->ScrollBar2->maximum(), 18);

    // The tab last left open is shown again.
    Open();
    // The tab is switched and the dialog cancelled; the next opening must still show that tab.
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet2);
    Click(dialog->Button2);
    Open();
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->TabSheet2);
}

TEST_F(ConfigDialog, DropDownsShowAboutTwentyRowsAndScroll) {
    // Adds 60 new countries with one city each, and 60 more Chinese cities, so both boxes hold
    // well over 40 entries.
    for (int i = 0; i < 60; ++i) {
        std::string name = "C" + std::to_string(100 + i);
        AddCity(name.c_str(), "X", 0, 0, 0);
        AddCity("中国", name.c_str(), 0, 0, 0);
    }
    Open();
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet2);
    Choose(dialog->ComboBoxCountry, U("中国"));
    for (QComboBox* box : {dialog->ComboBoxCountry, dialog->ComboBoxCity}) {
        ASSERT_GT(box->count(), 40);
        box->showPopup();
        QAbstractItemView* list = box->view();
        // Popup height is measured in rows of the first entry. It must come to between 15 and 22
        // rows, with a visible scroll bar for the rest.
        const int row = list->sizeHintForRow(0);
        EXPECT_LE(list->window()->height(), 22 * row);
        EXPECT_GE(list->window()->height(), 15 * row);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible());
        box->hidePopup();
    }
}

// A model place 120° west with zone −8 must show as the West button, the text "120" and the zone
// "8" under the west label. No model city is set here, so the city box stays empty.
TEST_F(ConfigDialog, OpeningShowsTheModel) {
    TCorvela& m = *SkyModel;
    m.Year = 2003;
    m.Month = 7;
    m.Day = 9;
    m.Hour = 21;
    m.Minute = 5;
    m.Longitude = -120 * kDeg;
    m.Latitude = 39.9 * kDeg;
    m.TimeZone = -8;
    m.Mode1 = dfConstName | dfMessierName;
    m.Mode2 = dfNet | dfOffice;
    m.StarLimit = 45;
    SubtitleSpeed = 30;
    UseVoice = NebulaNames = true;
    // The save box is ticked before opening, to show that each opening clears it again.
    dialog->CheckBoxSave->setChecked(true);
    Open();
    EXPECT_FALSE(dialog->CheckBoxSave->isChecked());
    EXPECT_EQ(dialog->DateTimePicker1->date(), QDate(2003, 7, 9));
    EXPECT_EQ(dialog->DateTimePicker2->time(), QTime(21, 5, 0));
    EXPECT_EQ(dialog->EditYear->text(), U("2003"));
    EXPECT_EQ(dialog->EditMonth->text(), U("7"));
    EXPECT_EQ(dialog->EditDay->text(), U("9"));
    EXPECT_TRUE(dialog->RadioButtonWest->isChecked());
    EXPECT_EQ(dialog->LabelLongSign->text(), U("西"));
    EXPECT_EQ(dialog->EditLong->text(), U("120"));
    EXPECT_EQ(dialog->EditTimeZone->text(), U("8"));
    EXPECT_TRUE(dialog->RadioButtonNorth->isChecked());
    EXPECT_EQ(dialog->EditLat->text(), U("39.9"));
    EXPECT_EQ(dialog->CityIndex, 0);
    EXPECT_TRUE(dialog->ComboBoxCity->currentText().isEmpty());

    const std::pair<QCheckBox*, bool> boxes[] = {
        {dialog->CheckBoxConstName, true},   {dialog->CheckBoxAlphaBetName, false},
        {dialog->CheckBoxStarName, false},   {dialog->CheckBoxSunName, false},
        {dialog->CheckBoxMessierName, true}, {dialog->CheckBoxOfficeName, false},
        {dialog->CheckBoxNet, true},         {dialog->CheckBoxEcliptic, false},
        {dialog->CheckBoxMilkWay, false},    {dialog->CheckBoxConst, false},
        {dialog->CheckBoxOffice, true},
    };
    for (auto [box, on] : boxes) EXPECT_EQ(box->isChecked(), on) << box->text().toStdString();
    // A limit of 45 shows as step 4, between the steps for 40 and 50. The options test gives limit
    // = 10 × step, so 100 shows at the end step 8.
    EXPECT_EQ(dialog->ScrollBar1->value(), 4);
    // Speed 30 is beyond the bar's maximum of 18, so the bar shows 18. OK leaves the model at 30
    // unless the bar is moved.
    EXPECT_EQ(dialog->ScrollBar2->value(), 18) << "beyond the range: its end";
    EXPECT_TRUE(dialog->CheckBoxVoice->isChecked());
    EXPECT_TRUE(dialog->ckWithName->isChecked());
    EXPECT_FALSE(dialog->CheckBox1->isChecked());
}

// The dialog shows angles rounded to tenths, with no sign and no ".0": −73.96° gives "74", and
// −0.04° gives "0" rather than "-0". The extra 1e-9 on 0.25 puts the value above the half step, so
// it rounds up to "0.3".
TEST_F(ConfigDialog, AnglesShowAsDegreesToTheTenthWithoutSign) {
    const std::pair<double, const char*> cases[] = {
        {120, "120"},         {39.9, "39.9"}, {-73.96, "74"}, {-0.04, "0"},
        {0.25 + 1e-9, "0.3"}, {180, "180"},   {-90, "90"},    {12.34, "12.3"},
    };
    for (auto [deg, text] : cases) EXPECT_EQ(dlg::AngleText(deg * kDeg), text) << deg;
    // Damage that got this far still gives a text (the count of tenths ends
    // at what 64 bits hold).
    EXPECT_EQ(dlg::AngleText(1e300), "9.22337203685478E17");
    // Text for an out-of-range angle ignores its sign, just as it does for an ordinary angle.
    EXPECT_EQ(dlg::AngleText(-1e300), "9.22337203685478E17");
    // NaN gives "0", so a damaged model still shows a number.
    EXPECT_EQ(dlg::AngleText(std::numeric_limits<double>::quiet_NaN()), "0");
}

// The year, month and day as typed, followed by the date OK is expected to store.
struct DateCase {
    const char* year;
    const char* month;
    const char* day;
    int y, m, d;
};

TEST_F(ConfigDialog, OkNormalisesTheTypedDate) {
    // Out-of-range months and days roll over as on a calendar. For 2020-1-99: January takes 31
    // days, leaving 68; February 2020 takes 29, leaving 39; March takes 31, leaving 8, so April 8.
    // Day 0 is the last day of the month before.
    const DateCase cases[] = {
        {"2001", "2", "29", 2001, 3, 1},   // common year
        {"2024", "2", "30", 2024, 3, 1},   // leap year, one day too many
        {"2024", "2", "29", 2024, 2, 29},  // leap year, kept
        {"1900", "2", "29", 1900, 3, 1},   // century, not leap
        {"2000", "2", "29", 2000, 2, 29},  // fourth century, leap
        {"2000", "12", "32", 2001, 1, 1},  // into the next year
        {"2021", "3", "0", 2021, 2, 28},   // day 0
        {"2020", "3", "0", 2020, 2, 29},   // day 0 in a leap year
        {"2020", "13", "5", 2021, 1, 5},   // month 13
        {"2020", "0", "5", 2019, 12, 5},   // month 0
        {"2020", "25", "1", 2022, 1, 1},   // two years on
        {"2020", "-1", "1", 2019, 11, 1},  // negative month
        {"2021", "1", "-5", 2020, 12, 26}, // negative day
        {"2020", "1", "99", 2020, 4, 8},   // many days on
        {"12345", "7", "1", 12345, 7, 1},  // beyond the picker, kept
        {"-44", "3", "15", -44, 3, 15},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "-" + c.month + "-" + c.day);
        Open();
        dialog->EditYear->setText(U(c.year));
        dialog->EditMonth->setText(U(c.month));
        dialog->EditDay->setText(U(c.day));
        // OK must close the dialog for every case, since each typed date is normalised rather than
        // rejected.
        Ok();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(SkyModel->Year, c.y);
        EXPECT_EQ(SkyModel->Month, c.m);
        EXPECT_EQ(SkyModel->Day, c.d);
    }
    // No case may produce an error message, even the year 12345 or the negative year −44.
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ConfigDialog, OkTakesTheTimeWithoutSeconds) {
    Open();
    // The seconds are dropped on the way to the model, which stores only the hour and minute.
    dialog->DateTimePicker2->setTime(QTime(13, 47, 59));
    Ok();
    EXPECT_EQ(SkyModel->Hour, 13);
    EXPECT_EQ(SkyModel->Minute, 47);
}

// The typed texts, the hemisphere buttons, and the signed radians and zone OK is expected to
// store.
struct PlaceCase {
    const char* name;
    const char* lon;
    bool east;
    const char* zone;
    const char* lat;
    bool north;
    double longitude, latitude; // radians
    int timeZone;
};

TEST_F(ConfigDialog, OkBringsTheTypedPlaceIntoRange) {
    // Longitudes wrap by whole turns into −180..180: 190 east becomes 190 − 360 = −170, and 7210
    // east becomes 7210 − 20 × 360 = 10. Zones wrap by 24: 13 east becomes −11, and 40 east
    // becomes 40 − 48 = −8. ±12 and ±180 stay as they are. Latitude is clamped to ±90°. A negative
    // typed value keeps its sign under the East or North button.
    const PlaceCase cases[] = {
        {"190 east is 170 west", "190", true, "8", "40", true, -170 * kDeg, 40 * kDeg, 8},
        {"180 west stays", "180", false, "12", "40", true, -Pi, 40 * kDeg, -12},
        {"180 east stays", "180", true, "12", "40", true, Pi, 40 * kDeg, 12},
        {"zone 13 east", "120", true, "13", "40", true, 120 * kDeg, 40 * kDeg, -11},
        {"zone 13 west", "120", false, "13", "40", true, -120 * kDeg, 40 * kDeg, 11},
        {"zone 40", "10", true, "40", "0", true, 10 * kDeg, 0, -8},
        {"latitude 95 north", "0", true, "0", "95", true, 0, Pi / 2, 0},
        {"latitude 95 south", "0", true, "0", "95", false, 0, -Pi / 2, 0},
        {"south and west", "73.5", false, "5", "33.4", false, -73.5 * kDeg, -33.4 * kDeg, -5},
        {"many turns", "7210", true, "0", "-10", true, 10 * kDeg, -10 * kDeg, 0},
        {"negative typed east", "-30", true, "-2", "10", true, -30 * kDeg, 10 * kDeg, -2},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // Typing overrides any city, so every case must end with City 0.
        TypePlace(c.lon, c.east, c.zone, c.lat, c.north);
        Ok();
        EXPECT_NEAR(SkyModel->Longitude, c.longitude, 1e-12);
        EXPECT_NEAR(SkyModel->Latitude, c.latitude, 1e-12);
        EXPECT_EQ(SkyModel->TimeZone, c.timeZone);
        EXPECT_EQ(SkyModel->City, 0);
    }
    // Checks that kDeg is one degree in radians, which all the other expected values depend on.
    EXPECT_NEAR(-170 * kDeg, -2.967, 5e-4);
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ConfigDialog, ConfirmingAgainWithoutAChangeKeepsThePlaceAndZone) {
    // Madrid lies west of Greenwich but in zone +1. Nuku'alofa is in zone 13, which a typed zone
    // would wrap to −11.
    AddCity("西班牙", "马德里", 40.4, -3.683333, 1);
    AddCity("汤加", "努库阿洛法", -21.133333, -175.2, 13);
    // Each case opens the dialog once and confirms; then reopening and confirming without a change
    // must reproduce the stored model exactly.
    struct Case {
        const char* name;
        std::function<void()> open; // the first opening, and what the user does in it
        const char* sign;           // before the zone at the next openings
        int zone;
    } cases[] = {
        {"typed 190 east, zone 8",
         [this] {
             Open();
             TypePlace("190", true, "8", "40", true);
         },
         "东", 8},
        {"typed zone 13 east",
         [this] {
             Open();
             TypePlace("120", true, "13", "40", true);
         },
         "西", -11},
        {"model place off the tenths",
         [this] {
             SkyModel->Longitude = 116.4074 * kDeg;
             SkyModel->Latitude = 39.9042 * kDeg;
             SkyModel->TimeZone = 8;
             Open();
         },
         "东", 8},
        {"city west of Greenwich in zone +1",
         [this] {
             Open();
             Choose(dialog->ComboBoxCountry, U("西班牙"));
             Choose(dialog->ComboBoxCity, U("马德里"));
         },
         "东", 1},
        {"city in zone 13",
         [this] {
             Open();
             Choose(dialog->ComboBoxCountry, U("汤加"));
             Choose(dialog->ComboBoxCity, U("努库阿洛法"));
         },
         "东", 13},
    };
    TCorvela& m = *SkyModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a typed place 120° west, so a leftover city or sign from the last
        // case cannot make it pass.
        m.City = 0;
        m.Longitude = -120 * kDeg;
        c.open();
        Ok();
        ASSERT_EQ(m.TimeZone, c.zone);
        const double lon = m.Longitude, lat = m.Latitude;
        const int32_t city = m.City;
        // Two rounds, because the shown text is rounded to tenths: a second round trip would bring
        // out any drift that the first one started.
        for (int again = 0; again < 2; ++again) {
            Open();
            EXPECT_EQ(dialog->LabelLongSign->text(), U(c.sign));
            // The zone text is unsigned. The label before it, 东 for a positive zone and 西 for a
            // negative one, carries the sign, even for Madrid, which lies west.
            EXPECT_EQ(dialog->EditTimeZone->text(), QString::number(std::abs(c.zone)));
            Ok();
            EXPECT_EQ(m.TimeZone, c.zone);
            // Exact equality: confirming unchanged controls must keep the model's own value, here
            // 116.4074°, rather than the "116.4" they show.
            EXPECT_EQ(m.Longitude, lon);
            EXPECT_EQ(m.Latitude, lat);
            EXPECT_EQ(m.City, city);
        }
    }
    EXPECT_TRUE(errors.messages.empty());
}

// A programme moves the longitude within a whole turn east: the dialog
// shows the same meridian as its hints have it, and confirming keeps it.
TEST_F(ConfigDialog, ALongitudeBeyond180EastShowsAsTheSamePlaceWest) {
    // The model longitude in degrees, the hemisphere button expected to be checked, and the text
    // expected in the longitude edit.
    struct Case {
        double longitude; // degrees, in the model
        bool east;
        const char* shown;
    } cases[] = {
        {284.4, false, "75.6"}, {239, false, "121"},  {180, true, "180"},     {450, true, "90"},
        {-200, true, "160"},    {359.98, false, "0"}, {116.4, true, "116.4"},
    };
    TCorvela& m = *SkyModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitude);
        m.City = 0;
        // The cases fold the longitude into a half turn for display: 284.4 − 360 = −75.6 gives
        // West "75.6", and 450 − 360 = 90 gives East "90". For 359.98, −0.02 is still west but
        // rounds to "0".
        m.Longitude = c.longitude * kDeg;
        m.Latitude = 40 * kDeg;
        m.TimeZone = 0;
        Open();
        EXPECT_EQ(dialog->RadioButtonEast->isChecked(), c.east);
        EXPECT_EQ(dialog->RadioButtonWest->isChecked(), !c.east);
        EXPECT_EQ(dialog->LabelLongSign->text(), c.east ? U("东") : U("西"));
        EXPECT_EQ(dialog->EditLong->text(), U(c.shown));
        Ok();
        // Exact equality: an unedited out-of-range longitude goes back unchanged, not folded.
        EXPECT_EQ(m.Longitude, c.longitude * kDeg);
        EXPECT_EQ(m.TimeZone, 0);
    }

    // The stored place, as the button shows it.
    m.Longitude = 284.4 * kDeg;
    // Stores 284.4° as the saved place. The model is then moved away, so Button4 must bring the
    // saved value into the controls.
    m.SaveSettings();
    m.Longitude = 0;
    Open();
    Click(dialog->Button4);
    EXPECT_TRUE(dialog->RadioButtonWest->isChecked());
    EXPECT_EQ(dialog->EditLong->text(), U("75.6"));
    Ok();
    // The saved place shown by Button4 and confirmed unedited comes back as the raw 284.4°.
    EXPECT_EQ(m.Longitude, 284.4 * kDeg);
}

TEST_F(ConfigDialog, AnEditedPlaceTakesTheSignOfItsHemisphere) {
    AddCity("西班牙", "马德里", 40.4, -3.683333, 1);
    Open();
    Choose(dialog->ComboBoxCountry, U("西班牙"));
    Choose(dialog->ComboBoxCity, U("马德里"));
    EXPECT_TRUE(dialog->RadioButtonWest->isChecked());
    // Madrid has the West button checked, yet the label reads 东 because its record's zone is +1.
    // For a chosen city the label follows the zone.
    EXPECT_EQ(dialog->LabelLongSign->text(), U("东"));
    // A typed zone: the place is no longer the city, and the sign before
    // the zone says what OK will store.
    dialog->EditTimeZone->setText(U("2"));
    // Typing a zone drops the city. From then on the label follows the hemisphere buttons, since
    // OK will store the zone with their sign.
    EXPECT_EQ(dialog->CityIndex, 0);
    EXPECT_EQ(dialog->LabelLongSign->text(), U("西"));
    Click(dialog->RadioButtonEast);
    EXPECT_EQ(dialog->LabelLongSign->text(), U("东"));
    Click(dialog->RadioButtonWest);
    EXPECT_EQ(dialog->LabelLongSign->text(), U("西"));
    Ok();
    EXPECT_EQ(SkyModel->City, 0);
    EXPECT_EQ(SkyModel->TimeZone, -2);
    // Once the place is edited, the longitude is read back from its tenths text, "3.7". The
    // record's −3.683333° is not used.
    EXPECT_NEAR(SkyModel->Longitude, -3.7 * kDeg, 1e-12);
}

TEST_F(ConfigDialog, EveryBundledCityChosenAndConfirmedKeepsTheZoneOfItsRecord) {
    // Uses the program's bundled city file from CORVELA_RUN_DIR, or from "run" when that is unset.
    // It is copied into the test's working folder.
    const char* run = std::getenv("CORVELA_RUN_DIR");
    std::filesystem::copy_file(std::filesystem::path(run ? run : "run") / "CityInfo.dat",
                               "CityInfo.dat");
    CityCount = 0;
    LoadCityList("CityInfo.dat");
    ASSERT_GT(CityCount, 0);
    TCorvela& m = *SkyModel;
    int againstHemisphere = 0;
    // Each bundled record is chosen through the boxes, confirmed, then reopened and confirmed
    // unchanged. Record, zone and exact coordinates must survive both rounds.
    for (int32_t n = 1; n <= CityCount; ++n) {
        const TCityRecord& c = Cities[n];
        SCOPED_TRACE(rtl::Cp936ToUtf8(c.Country.view()) + " " + rtl::Cp936ToUtf8(c.City.view()));
        // The box lists a country's cities sorted, equal names in the order
        // of their records: the entry the user picks for record n.
        std::vector<int32_t> records;
        for (int32_t k = 1; k <= CityCount; ++k)
            if (Cities[k].Country == c.Country) records.push_back(k);
        // Stable sort by CompareText gives the box's order. Records with equal names keep their
        // file order, so the position of n is the entry a user picks for record n.
        std::stable_sort(records.begin(), records.end(), [](int32_t a, int32_t b) {
            return rtl::CompareText(Cities[a].City.view(), Cities[b].City.view()) < 0;
        });
        int entry =
            static_cast<int>(std::find(records.begin(), records.end(), n) - records.begin());

        // The handlers as the widgets call them, without painting the
        // dialog sixteen hundred times.
        m.City = 0;
        // FormShow and Button1Click are called directly, so the loop does not show the dialog for
        // every record.
        dialog->FormShow();
        Choose(dialog->ComboBoxCountry, QString::fromStdString(rtl::Cp936ToUtf8(c.Country.view())));
        ChooseAt(dialog->ComboBoxCity, entry);
        // Zone 0 gives no sign to check, so the label is compared only for nonzero zones.
        if (c.TimeZone != 0) {
            EXPECT_EQ(dialog->LabelLongSign->text(), c.TimeZone > 0 ? U("东") : U("西"));
        }
        dialog->Button1Click();
        EXPECT_EQ(m.City, n);
        EXPECT_EQ(m.TimeZone, c.TimeZone);
        // Exact equality: a chosen city stores its record's radians unrounded.
        EXPECT_EQ(m.Longitude, c.Longitude);
        EXPECT_EQ(m.Latitude, c.Latitude);
        dialog->FormShow();
        dialog->Button1Click();
        EXPECT_EQ(m.City, n);
        EXPECT_EQ(m.TimeZone, c.TimeZone);
        // Counts cities whose zone sign differs from their longitude sign. The test requires at
        // least one, so the label-follows-zone rule is actually exercised.
        if (c.TimeZone != 0 && (c.TimeZone > 0) != (c.Longitude > 0)) ++againstHemisphere;
    }
    EXPECT_GT(againstHemisphere, 0) << "the list has cities whose zone is not on their side";
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ConfigDialog, CitiesOfTheSameNameAreEachTheirOwn) {
    // Two records with the same country and name become records 6 and 7 after the fixture's five.
    AddCity("美国", "彼得斯堡", 56.8, -132.9, -9);
    AddCity("美国", "彼得斯堡", 37.2, -77.4, -5);
    for (int entry : {0, 1}) {
        SCOPED_TRACE(entry);
        Open();
        Choose(dialog->ComboBoxCountry, U("美国"));
        // findText returns the first matching entry, and + entry steps to the second one for the
        // later record.
        ChooseAt(dialog->ComboBoxCity, dialog->ComboBoxCity->findText(U("彼得斯堡")) + entry);
        Ok();
        EXPECT_EQ(SkyModel->City, 6 + entry);
        EXPECT_EQ(SkyModel->TimeZone, entry == 0 ? -9 : -5);
        // Reopened, the box shows the entry of that record.
        Open();
        // Reopening must select the entry of the stored record, not simply the first entry with
        // that name.
        EXPECT_EQ(dialog->ComboBoxCity->currentIndex(),
                  dialog->ComboBoxCity->findText(U("彼得斯堡")) + entry);
        Click(dialog->Button2);
    }
}

// A scroll bar shows the nearest of its steps; confirmed without being
// moved, it leaves the value it could not show as it was.
TEST_F(ConfigDialog, OkAppliesTheOptionsTheUserMoved) {
    // The model's limit and speed, the bar positions they show as, and what OK stores after one
    // step down on each bar.
    struct Case {
        int starLimit;
        int speed;
        int shownStars, shownSpeed;
        // The cases fit limit = 10 × step and period = 40 − 2 × speed: step 7 gives 70, and speed
        // 9 gives 40 − 18 = 22. A bar already at its minimum of 2 stays there, so speed 2 gives
        // period 36.
        int newLimit, newSpeed, period; // after one step down each
    } cases[] = {
        {100, 0, 8, 2, 70, 2, 36}, // the model's default; no options file
        {45, 10, 4, 10, 30, 9, 22},
        {0, 30, 2, 18, 20, 17, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starLimit);
        SkyModel->StarLimit = c.starLimit;
        SubtitleSpeed = c.speed;
        // 99 is a marker: an OK that leaves the bars alone must not recompute the period.
        ScrollTicker.Period = 99;
        Open();
        EXPECT_EQ(dialog->ScrollBar1->value(), c.shownStars);
        EXPECT_EQ(dialog->ScrollBar2->value(), c.shownSpeed);
        Ok();
        EXPECT_EQ(SkyModel->StarLimit, c.starLimit);
        EXPECT_EQ(SubtitleSpeed, c.speed);
        EXPECT_EQ(ScrollTicker.Period, 99);

        Open();
        // One step down on each bar; this counts as a move, so OK applies both bars.
        for (QScrollBar* bar : {dialog->ScrollBar1, dialog->ScrollBar2})
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        Ok();
        EXPECT_EQ(SkyModel->StarLimit, c.newLimit);
        EXPECT_EQ(SubtitleSpeed, c.newSpeed);
        EXPECT_EQ(ScrollTicker.Period, c.period);
    }
    // Every flag starts off, so one click on each of these five boxes must turn all five on.
    Open();
    for (QCheckBox* b : {dialog->CheckBox1, dialog->CheckBox3, dialog->CheckBoxVoice,
                         dialog->ckFullScr, dialog->ckWithName})
        Click(b);
    Ok();
    EXPECT_TRUE(BackgroundMusic && UseSubtitles && UseVoice && FullScreen && NebulaNames);
}

// Bits that no box controls, here 0x40 and 0x2000, must survive OK. Only the bits of the clicked
// boxes change.
TEST_F(ConfigDialog, OkSetsExactlyTheBitsOfTheBoxesAndRebuildsTheDisplayFlags) {
    TCorvela& m = *SkyModel;
    m.Mode1 = 0x40 | dfStarName;
    m.Mode2 = 0x2000 | dfConst;
    m.NamesOn = true;
    m.LinesOn = false;
    m.GroundOn = true;
    // All bits set first, to show that OK rebuilds DisplayFlags from scratch instead of adding to
    // what was there.
    m.DisplayFlags = 0x7FFFFFFF;
    Open();
    Click(dialog->CheckBoxStarName); // off
    Click(dialog->CheckBoxSunName);  // on
    Click(dialog->CheckBoxConst);    // off
    Click(dialog->CheckBoxEcliptic); // on
    Ok();
    EXPECT_EQ(m.Mode1, 0x40 | dfSunName);
    EXPECT_EQ(m.Mode2, 0x2000 | dfEcliptic);
    // Names on takes the Mode1 bits, and the ground switch adds dfGround. With lines on instead,
    // the flags become the Mode2 bits.
    EXPECT_EQ(m.DisplayFlags, m.Mode1 | dfGround);
    m.NamesOn = false;
    m.LinesOn = true;
    m.GroundOn = false;
    Open();
    Ok();
    EXPECT_EQ(m.DisplayFlags, m.Mode2);
}

TEST_F(ConfigDialog, BadOrAbsurdNumbersApplyNothingAndSayWhichFieldAndWhatItTakes) {
    // Pointers to members let each case name the field it spoils. The test reaches that field
    // through the live dialog.
    const auto year = &TFormConfig::EditYear;
    const auto lon = &TFormConfig::EditLong;
    const auto zone = &TFormConfig::EditTimeZone;
    const auto lat = &TFormConfig::EditLat;
    struct Case {
        // The field to spoil, the text typed into it, and the one message OK must give.
        QLineEdit* TFormConfig::*edit;
        const char* text;
        const char* says;
    } cases[] = {
        {year, "20x3", "观测日期的“年”须填写整数，“20x3”不是整数。"},
        {&TFormConfig::EditMonth, "", "观测日期的“月”须填写整数，不能空着。"},
        {&TFormConfig::EditDay, "d", "观测日期的“日”须填写整数，“d”不是整数。"},
        {lon, "abc", "经度须填写0～180之间的度数，“abc”不是数。"},
        {lon, "1e300", "经度须填写0～180之间的度数，“1e300”超出范围。"},
        {lon, "-1e400", "经度须填写0～180之间的度数，“-1e400”超出范围。"},
        {lon, "inf", "经度须填写0～180之间的度数，“inf”不是数。"},
        {lon, "   ", "经度须填写0～180之间的度数，不能空着。"},
        {lon, "12345678901234567890123456x",
         "经度须填写0～180之间的度数，"
         "“123456789012345678901234…”不是数。"},
        {zone, "8.5", "时区须填写0～12之间的整数，“8.5”不是整数。"},
        {zone, "2000000000", "时区须填写0～12之间的整数，“2000000000”超出范围。"},
        {zone, "-99999999999", "时区须填写0～12之间的整数，“-99999999999”超出范围。"},
        {lat, "nan", "纬度须填写0～90之间的度数，“nan”不是数。"},
        {lat, "-1e7", "纬度须填写0～90之间的度数，“-1e7”超出范围。"},
        {lat, "40,5", "纬度须填写0～90之间的度数，“40,5”不是数。"},
    };
    // Each case puts the model back to the same start, so every case can check that a rejected OK
    // stored none of the other changes.
    TCorvela& m = *SkyModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        errors.messages.clear();
        m.Year = 2002;
        m.Month = 12;
        m.Day = 15;
        m.Hour = m.Minute = 0;
        m.Longitude = -120 * kDeg;
        m.Latitude = 40 * kDeg;
        m.TimeZone = -8;
        m.City = 0;
        m.Mode1 = 0;
        m.StarLimit = 100;
        // Every other field is edited with valid values, so a partial apply would show in the
        // model checks below.
        Open();
        // Every other field is changed and valid.
        dialog->EditYear->setText(U("2010"));
        dialog->EditMonth->setText(U("5"));
        dialog->EditDay->setText(U("6"));
        dialog->DateTimePicker2->setTime(QTime(7, 8));
        TypePlace("10", true, "1", "20", true);
        Click(dialog->CheckBoxConstName);
        dialog->ScrollBar1->setValue(3);
        // The spoiled text is typed last, after the other fields have been filled.
        QLineEdit* field = dialog.get()->*c.edit;
        field->setText(U(c.text));
        // Switches to the other-options tab, so OK itself has to bring the faulty field's tab into
        // view.
        dialog->PageControl1->setCurrentWidget(dialog->TabSheet7);
        Ok();

        // One message per failed OK, naming the first bad field. A text longer than 24 characters
        // appears as its first 24 characters and an ellipsis. "inf", "nan" and "40,5" count as not
        // numbers, and blank text counts as empty.
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(rtl::Cp936ToUtf8(errors.messages[0]), c.says);
        // The field at fault is in view, with the focus and its text selected.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->PageControl1->currentWidget()->isAncestorOf(field));
        EXPECT_EQ(dialog->focusWidget(), field);
        EXPECT_EQ(field->selectedText(), field->text());

        EXPECT_EQ(m.Year, 2002);
        EXPECT_EQ(m.Month, 12);
        EXPECT_EQ(m.Day, 15);
        EXPECT_EQ(m.Hour, 0);
        EXPECT_EQ(m.Minute, 0);
        EXPECT_DOUBLE_EQ(m.Longitude, -120 * kDeg);
        EXPECT_DOUBLE_EQ(m.Latitude, 40 * kDeg);
        EXPECT_EQ(m.TimeZone, -8);
        EXPECT_EQ(m.Mode1, 0);
        EXPECT_EQ(m.StarLimit, 100);
        // Cancels, so the next case starts from an opening that fills the controls from the model
        // again.
        Click(dialog->Button2);
    }
}

TEST_F(ConfigDialog, CancelChangesNothing) {
    Open();
    dialog->EditYear->setText(U("1999"));
    TypePlace("10", true, "1", "20", true);
    Click(dialog->CheckBoxConstName);
    Click(dialog->CheckBox1);
    Click(dialog->Button2);
    EXPECT_FALSE(dialog->isVisible());
    // The fixture's model starts at year 2002, longitude 120° west and Mode1 0; cancel must leave
    // all of these as they were.
    EXPECT_EQ(SkyModel->Year, 2002);
    EXPECT_DOUBLE_EQ(SkyModel->Longitude, -120 * kDeg);
    EXPECT_EQ(SkyModel->Mode1, 0);
    EXPECT_FALSE(BackgroundMusic);
    Open();
    // Escape rejects the dialog just as the Cancel button does.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ConfigDialog, ExecuteReturnsWhetherTheSettingsWereApplied) {
    // The zero timer fires inside the modal loop that Execute starts. The click then ends that
    // loop, and Execute returns whether OK applied.
    QTimer::singleShot(0, dialog.get(), [this] { Click(dialog->Button1); });
    EXPECT_TRUE(dialog->Execute());
    QTimer::singleShot(0, dialog.get(), [this] { Click(dialog->Button2); });
    EXPECT_FALSE(dialog->Execute());
}

TEST_F(ConfigDialog, CountriesAndCities) {
    Open();
    // Countries in GB2312 order (美 C3C0, 英 D3A2, 中 D6D0); 中国 twice, as
    // its cities are not together; the first entry chosen.
    EXPECT_EQ(Entries(dialog->ComboBoxCountry),
              (QStringList{U("美国"), U("英国"), U("中国"), U("中国")}));
    // 中国 appears twice because 纽约, record 3, separates its records 1 and 2 from record 4.
    EXPECT_EQ(dialog->ComboBoxCountry->currentIndex(), 0);
    EXPECT_EQ(Entries(dialog->ComboBoxCity), (QStringList{U("纽约")}));
    // The city box lists the first country's cities but selects none, so opening does not pick a
    // city.
    EXPECT_EQ(dialog->ComboBoxCity->currentIndex(), -1);

    Choose(dialog->ComboBoxCountry, U("中国"));
    // Both boxes are kept sorted: 北 B1B1, 广 B9E3, 上 C9CF.
    EXPECT_EQ(Entries(dialog->ComboBoxCity), (QStringList{U("北京"), U("广州"), U("上海")}));
    EXPECT_EQ(dialog->CityIndex, 0) << "choosing a country chooses no city";

    Choose(dialog->ComboBoxCity, U("上海"));
    // CityIndex holds the record number (上海 is record 2), not the entry's place in the sorted box.
    EXPECT_EQ(dialog->CityIndex, 2);
    EXPECT_TRUE(dialog->RadioButtonEast->isChecked());
    EXPECT_EQ(dialog->LabelLongSign->text(), U("东"));
    EXPECT_EQ(dialog->EditLong->text(), U("121.5"));
    EXPECT_EQ(dialog->EditLat->text(), U("31.2"));
    EXPECT_EQ(dialog->EditTimeZone->text(), U("8"));

    // Another country keeps the city and its place until a city is chosen.
    Choose(dialog->ComboBoxCountry, U("美国"));
    // Changing the country refills the city box but keeps the chosen record and its place. OK
    // therefore still stores city 2.
    EXPECT_EQ(dialog->CityIndex, 2);
    EXPECT_EQ(dialog->EditLong->text(), U("121.5"));
    Ok();
    EXPECT_EQ(SkyModel->City, 2);
    EXPECT_NEAR(SkyModel->Longitude, 121.5 * kDeg, 1e-12);
    EXPECT_NEAR(SkyModel->Latitude, 31.2 * kDeg, 1e-12);
    EXPECT_EQ(SkyModel->TimeZone, 8);
}

TEST_F(ConfigDialog, ACityWestAndSouthOrOnTheZeroLines) {
    Open();
    Choose(dialog->ComboBoxCountry, U("美国"));
    Choose(dialog->ComboBoxCity, U("纽约"));
    EXPECT_TRUE(dialog->RadioButtonWest->isChecked());
    EXPECT_EQ(dialog->LabelLongSign->text(), U("西"));
    // 纽约 at −74° shows as West "74". Its zone −5 shows as "5" under the west label, and OK stores
    // −5.
    EXPECT_EQ(dialog->EditLong->text(), U("74"));
    EXPECT_EQ(dialog->EditTimeZone->text(), U("5"));
    Ok();
    EXPECT_EQ(SkyModel->TimeZone, -5);
    EXPECT_NEAR(SkyModel->Longitude, -74 * kDeg, 1e-12);

    // A city on the zero lines shows as east and north; a typed place there
    // shows as west and south.
    Open();
    Choose(dialog->ComboBoxCountry, U("英国"));
    Choose(dialog->ComboBoxCity, U("格林尼治"));
    EXPECT_TRUE(dialog->RadioButtonEast->isChecked());
    EXPECT_TRUE(dialog->RadioButtonNorth->isChecked());
    Click(dialog->Button2);
    // Clearing the city leaves a typed place at 0, 0, which shows as west and south.
    SkyModel->City = 0;
    SkyModel->Longitude = SkyModel->Latitude = 0;
    Open();
    EXPECT_TRUE(dialog->RadioButtonWest->isChecked());
    EXPECT_TRUE(dialog->RadioButtonSouth->isChecked());
    EXPECT_EQ(dialog->LabelLongSign->text(), U("西"));
}

TEST_F(ConfigDialog, ACityChosenThenAPlaceEditedStoresTheTypedPlace) {
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    Choose(dialog->ComboBoxCity, U("北京"));
    ASSERT_EQ(dialog->CityIndex, 1);
    // Real key presses in the latitude edit, so the edit goes through the same handler as typing
    // does.
    dialog->EditLat->setFocus();
    QTest::keyClick(dialog->EditLat, Qt::Key_End);
    QTest::keyClick(dialog->EditLat, Qt::Key_Backspace); // 39.9 -> 39.
    EXPECT_EQ(dialog->CityIndex, 0);
    // Editing the place clears the city box, as well as setting CityIndex to 0.
    EXPECT_EQ(dialog->ComboBoxCity->currentIndex(), -1);
    EXPECT_TRUE(dialog->ComboBoxCity->currentText().isEmpty());
    Ok();
    EXPECT_EQ(SkyModel->City, 0);
    // "39." is read as 39. The longitude is read back from its text, "116.4".
    EXPECT_NEAR(SkyModel->Latitude, 39 * kDeg, 1e-12);
    EXPECT_NEAR(SkyModel->Longitude, 116.4 * kDeg, 1e-12);

    // A hemisphere button counts as a place edit too.
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    Choose(dialog->ComboBoxCity, U("北京"));
    // The South button alone is a place edit: the city is dropped, and OK stores the city's
    // latitude with the opposite sign.
    Click(dialog->RadioButtonSouth);
    Ok();
    EXPECT_EQ(SkyModel->City, 0);
    EXPECT_NEAR(SkyModel->Latitude, -39.9 * kDeg, 1e-12);
}

TEST_F(ConfigDialog, OpeningWithAModelCityShowsIt) {
    TCorvela& m = *SkyModel;
    // The model city is record 4. Its record's place overrides the model longitude of 120° west.
    m.City = 4; // 广州
    m.Longitude = -120 * kDeg;
    Open();
    EXPECT_EQ(dialog->CityIndex, 4);
    EXPECT_EQ(dialog->ComboBoxCountry->currentText(), U("中国"));
    EXPECT_EQ(dialog->ComboBoxCity->currentText(), U("广州"));
    EXPECT_EQ(dialog->EditLong->text(), U("113.3"));
    EXPECT_TRUE(dialog->RadioButtonEast->isChecked());
    Ok();
    EXPECT_EQ(m.City, 4);
    // OK stores the record's coordinates, not the −120° the model held before.
    EXPECT_NEAR(m.Longitude, 113.3 * kDeg, 1e-12);
}

TEST_F(ConfigDialog, AModelCityBeyondTheListIsATypedPlace) {
    TCorvela& m = *SkyModel;
    // Also no city at all: the city chosen in the cancelled opening is not kept.
    for (int32_t city : {0, CityCount + 1, MaxCities, MaxCities + 1, 100000}) {
        SCOPED_TRACE(city);
        // Each round chooses 北京 and then cancels, to show the cancelled choice is not kept by the
        // next opening.
        m.City = city;
        m.Longitude = 116.4 * kDeg; // Beijing's place, as typed: no control changes
        m.Latitude = 39.9 * kDeg;
        m.TimeZone = 8;
        Open();
        Choose(dialog->ComboBoxCountry, U("中国"));
        Choose(dialog->ComboBoxCity, U("北京"));
        Click(dialog->Button2);
        Open();
        // The model's 116.4°, 39.9° and zone 8 equal 北京's record, yet no city is chosen, since the
        // model's City number is what counts.
        EXPECT_EQ(dialog->CityIndex, 0);
        EXPECT_EQ(dialog->EditLong->text(), U("116.4"));
        EXPECT_EQ(dialog->EditLat->text(), U("39.9"));
        Ok();
        EXPECT_EQ(m.City, 0);
    }
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(ConfigDialog, DatePickerShowsWhatItCanAndTheBoxesTheModel) {
    // The model date, and the date the picker is expected to show. A null date means the picker
    // falls back to today.
    struct Case {
        int year, month, day;
        QDate picker; // null: today
    } cases[] = {
        {12345, 6, 7, QDate(2345, 6, 7)},
        {-2003, 6, 7, QDate(2003, 6, 7)},
        {0, 6, 7, QDate()},
        {2001, 2, 29, QDate()},
        {1000, 6, 7, QDate()}, // before the picker's calendar
        {2002, 13, 1, QDate()},
    };
    // Year 12345 shows in the picker as 2345, and year −2003 as 2003. Year 0, 29 February 2001,
    // year 1000 and month 13 all fall back to today. The edit boxes always show the model's own
    // numbers.
    TCorvela& m = *SkyModel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        m.Year = c.year;
        m.Month = c.month;
        m.Day = c.day;
        Open();
        QDate expected = c.picker.isNull() ? QDate::currentDate() : c.picker;
        EXPECT_EQ(dialog->DateTimePicker1->date(), expected);
        EXPECT_EQ(dialog->EditYear->text(), QString::number(c.year));
        EXPECT_EQ(dialog->EditMonth->text(), QString::number(c.month));
        EXPECT_EQ(dialog->EditDay->text(), QString::number(c.day));
        Click(dialog->Button2);
    }
    // Confirming without touching the boxes keeps the year, also one longer
    // than the year box holds; a year typed is taken.
    for (int32_t year : {12345, 1000000, -123456, -1000000}) {
        // 1000000 and −123456 are longer than the year box's six characters, yet an untouched box
        // must still keep them.
        SCOPED_TRACE(year);
        m.Year = year;
        m.Month = 6;
        m.Day = 7;
        Open();
        Ok();
        EXPECT_EQ(m.Year, year);
        EXPECT_EQ(m.Month, 6);
        EXPECT_EQ(m.Day, 7);
    }
    Open();
    // A typed negative year of six characters fits the box and is stored.
    dialog->EditYear->setText(U("-12345"));
    Ok();
    EXPECT_EQ(m.Year, -12345);
}

TEST_F(ConfigDialog, PickerAndNowButtonFillTheDateBoxes) {
    Open();
    // Focus is given to the picker so the date change arrives as a change made by the user.
    dialog->DateTimePicker1->setFocus();
    dialog->DateTimePicker1->setDate(QDate(2010, 4, 3)); // as the user picks it
    EXPECT_EQ(dialog->EditYear->text(), U("2010"));
    EXPECT_EQ(dialog->EditMonth->text(), U("4"));
    EXPECT_EQ(dialog->EditDay->text(), U("3"));

    QDateTime before = QDateTime::currentDateTime();
    // Button3 sets the picker to today and the time to now. The 2-second margin allows for the
    // clock ticking during the click.
    Click(dialog->Button3);
    QDate today = QDate::currentDate();
    EXPECT_EQ(dialog->DateTimePicker1->date(), today);
    EXPECT_EQ(dialog->EditYear->text(), QString::number(today.year()));
    EXPECT_EQ(dialog->EditDay->text(), QString::number(today.day()));
    // Only the controls change; the model keeps the fixture's year 2002.
    EXPECT_LE(std::abs(dialog->DateTimePicker2->time().secsTo(before.time())), 2);
    EXPECT_EQ(SkyModel->Year, 2002) << "only the controls change";
}

TEST_F(ConfigDialog, SaveWritesSettingsAndOptionsOnlyWhenTicked) {
    Open();
    TypePlace("100", true, "7", "20", true);
    Ok();
    // Without the save box, OK writes nothing: there is no Config.dat, and ReadLocation leaves the
    // −1 marker in city.
    EXPECT_FALSE(std::filesystem::exists("Config.dat"));
    double lat = 0, lon = 0;
    int32_t city = -1, zone = 0;
    SkyModel->ReadLocation(lat, lon, city, zone);
    EXPECT_EQ(city, -1) << "nothing stored yet";

    Open();
    TypePlace("100", true, "7", "20", true);
    // CheckBox1 turns on background music, which LoadConfig below must read back from Config.dat.
    Click(dialog->CheckBox1);
    Click(dialog->CheckBoxSave);
    Ok();
    ASSERT_TRUE(std::filesystem::exists("Config.dat"));
    // Config.dat must have the main layout's size, ConfigSizeMain.
    EXPECT_EQ(std::filesystem::file_size("Config.dat"), ConfigSizeMain);
    SkyModel->ReadLocation(lat, lon, city, zone);
    EXPECT_NEAR(lon, 100 * kDeg, 1e-12);
    EXPECT_NEAR(lat, 20 * kDeg, 1e-12);
    EXPECT_EQ(zone, 7);
    // City 0 is stored because the place was typed.
    EXPECT_EQ(city, 0);
    BackgroundMusic = false;
    // BackgroundMusic is cleared first, so only the read from Config.dat can turn it on again.
    LoadConfig();
    EXPECT_TRUE(BackgroundMusic);
}

// The place and the name and line choices go to the settings store, the
// other options to Config.dat. A save that fails tells which of them the
// next start will not use; the settings are in force all the same, and the
// dialog closes as after any OK.
TEST_F(ConfigDialog, AFailedSaveSaysWhatWasSavedAndClosesAsAfterOk) {
    namespace fs = std::filesystem;
    // The settings file's path under the working folder. A folder created at this path, or at
    // Config.dat, makes that save fail.
    const fs::path store = "Corvela/Software/Corvela.key";
    // The two parts of the message: the place, name and line choices, which go to the settings
    // store, and the music, voice, full-screen, nebula-name and subtitle options, which go to
    // Config.dat.
    const char* const place = "观测地点、名称和辅助线";
    const char* const options = "背景音乐、语音、全屏幕、星云图名字和字幕的选择";
    struct Case {
        const char* what;
        bool storeFails, configFails;
        std::string told;
    };
    // The message says the settings are in force, then names the part saved and the part not saved
    // with its reason. When both saves fail it gives both reasons together.
    const Case cases[] = {
        {"Config.dat a folder", false, true,
         std::string("设置已经生效。") + place + "已经保存；" + options +
             "没能保存下来，下次启动时不会再用：无法打开文件“Config.dat”：这是文件夹，不是文件。"},
        {"the settings file a folder", true, false,
         std::string("设置已经生效。") + options + "已经保存；" + place +
             "没能保存下来，下次启动时不会再用：无法打开或创建保存设置的文件。"},
        {"both", true, true,
         "设置已经生效，但没能保存下来，下次启动时不会再用：无法打开或创建保存设置的文件。"
         "无法打开文件“Config.dat”：这是文件夹，不是文件。"},
    };
    // Each case starts from an empty working folder, apart from the folders that force its
    // failures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("Config.dat");
        fs::remove_all("Corvela");
        if (c.configFails) fs::create_directory("Config.dat");
        // Makes the settings file path itself a folder, so it can be neither opened nor created.
        if (c.storeFails) fs::create_directories(store);
        BackgroundMusic = false;
        errors.messages.clear();
        // The user's steps run inside Execute's modal loop. The test then checks that a failed
        // save still closes the dialog and returns true.
        QTimer::singleShot(0, dialog.get(), [this] {
            TypePlace("100", true, "7", "20", true);
            Click(dialog->CheckBox1);
            Click(dialog->CheckBoxSave);
            Ok();
        });
        EXPECT_TRUE(dialog->Execute());
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(rtl::Cp936ToUtf8(errors.messages[0]), c.told);
        EXPECT_TRUE(BackgroundMusic);
        EXPECT_NEAR(SkyModel->Longitude, 100 * kDeg, 1e-12);
        EXPECT_EQ(SkyModel->TimeZone, 7);
        // What was told saved is on disk; nothing half-written is left
        // beside either file.
        EXPECT_EQ(fs::is_regular_file(store), !c.storeFails);
        // A folder made to force the failure must remain a folder, and a successful save must
        // leave a regular file.
        EXPECT_EQ(fs::is_regular_file("Config.dat"), !c.configFails);
        if (!c.configFails) {
            EXPECT_EQ(testsupport::ReadBytes("Config.dat").at(0), 1);
        }
        if (!c.storeFails) {
            // A fresh model reads the saved settings, to show that the store written beside the
            // failed Config.dat is complete.
            TCorvela stored;
            stored.LoadSettings();
            EXPECT_EQ(stored.TimeZone, 7);
        }
        // Lists everything under the working folder. Only the two targets and the store's folders
        // may exist, so no temporary or partly written file is left.
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator("."))
            names.insert(e.path().lexically_relative(".").generic_string());
        EXPECT_EQ(names, (std::set<std::string>{"Config.dat", "Corvela", "Corvela/Software",
                                                store.generic_string()}));
    }
}

TEST_F(ConfigDialog, StoredPlaceButton) {
    TCorvela& m = *SkyModel;
    Open();
    // No settings stored: the controls stay as they are.
    TypePlace("33", true, "3", "44", true);
    // With no saved settings yet, Button4 changes no control.
    Click(dialog->Button4);
    EXPECT_EQ(dialog->EditLong->text(), U("33"));
    EXPECT_EQ(dialog->EditLat->text(), U("44"));
    EXPECT_EQ(dialog->EditTimeZone->text(), U("3"));
    Click(dialog->Button2);

    // A stored typed place.
    m.Latitude = -33.9 * kDeg;
    // A saved typed place in the south, 33.9° S, 18.4° E, zone 2.
    m.Longitude = 18.4 * kDeg;
    m.TimeZone = 2;
    m.City = 0;
    // The latitude is changed after saving, so the test can check that Button4 changes only the
    // controls.
    m.SaveSettings();
    m.Latitude = 10 * kDeg;
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    Choose(dialog->ComboBoxCity, U("北京"));
    // Button4 replaces the chosen 北京 with the saved typed place and clears the city.
    Click(dialog->Button4);
    EXPECT_EQ(dialog->CityIndex, 0);
    EXPECT_EQ(dialog->EditLat->text(), U("33.9"));
    EXPECT_TRUE(dialog->RadioButtonSouth->isChecked());
    EXPECT_EQ(dialog->EditLong->text(), U("18.4"));
    EXPECT_EQ(dialog->EditTimeZone->text(), U("2"));
    EXPECT_EQ(m.Latitude, 10 * kDeg) << "only the controls change";
    Click(dialog->Button2);

    // A stored typed place where a city of the list is: still a typed place.
    m.Latitude = 39.9 * kDeg;
    // The saved typed place has 北京's exact coordinates, but it was saved with City 0.
    m.Longitude = 116.4 * kDeg;
    m.TimeZone = 8;
    m.City = 0;
    m.SaveSettings();
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    Choose(dialog->ComboBoxCity, U("北京"));
    Click(dialog->Button4);
    EXPECT_EQ(dialog->CityIndex, 0);
    // Still a typed place: Button4 clears the city box and does not match the coordinates to a
    // record.
    EXPECT_EQ(dialog->ComboBoxCity->currentIndex(), -1);
    Click(dialog->Button2);

    // A stored city: chosen in the city box when its country is shown.
    m.City = 2;
    // Saves record 2, 上海, as the place.
    m.SaveSettings();
    m.City = 0;
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    // With 中国 shown, Button4 selects 上海 in the city box and fills in its place.
    Click(dialog->Button4);
    EXPECT_EQ(dialog->CityIndex, 2);
    EXPECT_EQ(dialog->ComboBoxCity->currentText(), U("上海"));
    EXPECT_EQ(dialog->EditLong->text(), U("121.5"));
    // With another country shown, Button4 still takes record 2 but cannot select it in this
    // country's box.
    Choose(dialog->ComboBoxCountry, U("美国"));
    Click(dialog->Button4);
    EXPECT_EQ(dialog->CityIndex, 2);
    EXPECT_EQ(dialog->ComboBoxCity->currentIndex(), -1);
    EXPECT_EQ(dialog->ComboBoxCountry->currentText(), U("美国"));
    Click(dialog->Button2);

    // A stored city the list no longer has: its stored place, typed.
    m.City = 300;
    // City 300 is beyond the list. Button4 must fall back to the saved coordinates as a typed
    // place and report no error.
    m.Latitude = -33.9 * kDeg;
    m.SaveSettings();
    m.City = 0;
    Open();
    Choose(dialog->ComboBoxCountry, U("中国"));
    Choose(dialog->ComboBoxCity, U("上海"));
    Click(dialog->Button4);
    EXPECT_EQ(dialog->CityIndex, 0);
    EXPECT_EQ(dialog->EditLat->text(), U("33.9"));
    EXPECT_TRUE(errors.messages.empty());
}

} // namespace
