/*
 * Runs the observation settings dialog: date and time, place (a listed city or a typed latitude,
 * longitude and zone), name and line flags, and other options. FormShow fills every control from
 * the sky model and the global options each time the dialog is shown. Button1Click reads all typed
 * fields first, then writes the date, place, flags and options back, and saves them if asked. Four
 * pieces of state tie the handlers together: CityIndex holds the chosen city record (0 for a typed
 * place), Filling silences edit handlers during programmatic fills, Shown keeps the exact place
 * last shown, and LeftAlone records which controls the user never touched.
 */
#include "UnitConfig.h"

#include "DialogSupport.h"
#include "RunTime.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitStar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <cmath>
#include <cstdlib>
#include <numbers>

TFormConfig* FormConfig = nullptr;

namespace {

constexpr double Pi = std::numbers::pi;

// Typed numbers beyond this many degrees or hours are refused: nothing
// sensible lies there, and the corrections by whole turns would never finish.
constexpr int32_t TypedLimit = 1000000;

// The date picker's calendar.
const QDate PickerFirst(1601, 1, 1);
// SetPickerDate shows today instead of any date outside this range.
const QDate PickerLast(9999, 12, 31);

// The record number a city box entry stands for; names may repeat.
constexpr int RecordRole = Qt::UserRole + 1;

// A drop-down list of about this many rows that scrolls, whatever the style.
void ScrollingDropDown(QComboBox* box) {
    // A popup style of 0 makes the drop-down a plain scrolling list, which honours
    // setMaxVisibleItems.
    box->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    box->setMaxVisibleItems(20);
    box->setItemDelegate(dlg::SpacedRows(box));
}

// The bound ±TypedLimit keeps the date carry loops in NormaliseDate and the turn-wrapping loops in
// Button1Click short.
int32_t TypedInteger(QLineEdit* e, const char* name, const char* wanted) {
    return dlg::FieldInteger({e, name, wanted}, -TypedLimit, TypedLimit);
}

double TypedNumber(QLineEdit* e, const char* name, const char* wanted) {
    return dlg::FieldNumber({e, name, wanted}, TypedLimit);
}

// Gregorian rule: 1900 is not a leap year, 2000 is. C++ % keeps the sign of the dividend, so
// negative years divisible by 4, 100 or 400 still give 0.
bool IsLeapYear(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12, because it indexes the month tables directly.
int32_t MonthLength(int64_t y, int32_t m) {
    return IsLeapYear(y) ? DaysInMonthLeap[m] : DaysInMonth[m];
}

// Brings a typed date into the calendar: months by whole years, then days
// by whole months forward and backward.
void NormaliseDate(int32_t& Year, int32_t& Month, int32_t& Day) {
    // Work is done in 64 bits so the year carry cannot overflow before the cast back.
    int64_t y = Year;
    int64_t m0 = static_cast<int64_t>(Month) - 1;
    // This is floor division by 12. Month 0 gives m0 = −1, carry −1, so the result is December of
    // the previous year. Month 14 gives carry 1, so the result is February of the next year.
    int64_t carry = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    y += carry;
    int32_t m = static_cast<int32_t>(m0 - carry * 12) + 1;
    int64_t d = Day;
    // Days run forward a month at a time: 2023-2-30 becomes 2023-3-2. The second loop runs
    // backward: 2024-2-0 becomes 2024-1-31.
    while (d > MonthLength(y, m)) {
        d -= MonthLength(y, m);
        if (++m == 13) {
            m = 1;
            ++y;
        }
    }
    while (d < 1) {
        if (--m == 0) {
            m = 12;
            --y;
        }
        d += MonthLength(y, m);
    }
    Year = static_cast<int32_t>(y);
    Month = m;
    Day = static_cast<int32_t>(d);
}

QLabel* Label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QCheckBox* Check(const QString& text, QWidget* parent, int x, int y) {
    auto* c = new QCheckBox(text, parent);
    c->move(x, y);
    c->adjustSize();
    return c;
}

QRadioButton* Radio(const QString& text, QWidget* parent, int x, int y) {
    auto* r = new QRadioButton(text, parent);
    r->move(x, y);
    r->adjustSize();
    return r;
}

QLineEdit* Edit(QWidget* parent, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setGeometry(x, y, w, 22);
    return e;
}

// A page step of 1 makes a click in the track move one step, the same as an arrow.
QScrollBar* Scroll(QWidget* parent, int x, int y, int min, int max) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setGeometry(x, y, 200, 18);
    s->setRange(min, max);
    s->setSingleStep(1);
    s->setPageStep(1);
    return s;
}

} // namespace

// The value is rounded to tenths of a degree and printed without its sign; the radio buttons show
// the hemisphere. Example: −0.5 rad is −286.48°, which rounds to −2865 tenths and prints as 286.5.
std::string dlg::AngleText(double Radians) {
    // As a double: the most negative count of tenths has no positive twin.
    const double tenths = static_cast<double>(rtl::Round(Radians / Pi * 1800));
    return rtl::FloatToStr(std::fabs(tenths) / 10);
}

// ---------------------------------------------------------------------------
// Construction

TFormConfig::TFormConfig(QWidget* parent) : QDialog(parent) {
    dlg::SetUpDialog(this, QStringLiteral("观测设置"), 459, 323);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 459, 281);
    // Pages are made inside the page control so that their controls size
    // themselves in the dialog's font.

    // Time.
    TabSheet1 = new QWidget(PageControl1);
    Label(QStringLiteral("观测日期"), TabSheet1, 24, 28);
    DateTimePicker1 = new QDateEdit(TabSheet1);
    DateTimePicker1->setGeometry(96, 24, 128, 22);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    // QDateEdit clamps to this range. SetPickerDate checks the range first, so the picker never
    // clamps silently.
    DateTimePicker1->setDateRange(PickerFirst, PickerLast);
    EditYear = Edit(TabSheet1, 96, 64, 56);
    // A longer year stays unshown; Button1Click then uses the model's year while the box is
    // unedited.
    EditYear->setMaxLength(6);
    Label(QStringLiteral("年"), TabSheet1, 156, 68);
    EditMonth = Edit(TabSheet1, 176, 64, 32);
    EditMonth->setMaxLength(2);
    Label(QStringLiteral("月"), TabSheet1, 212, 68);
    EditDay = Edit(TabSheet1, 232, 64, 32);
    EditDay->setMaxLength(2);
    Label(QStringLiteral("日"), TabSheet1, 268, 68);
    Label(QStringLiteral("观测时间"), TabSheet1, 24, 112);
    DateTimePicker2 = new QTimeEdit(TabSheet1);
    DateTimePicker2->setGeometry(96, 108, 128, 22);
    DateTimePicker2->setDisplayFormat(QStringLiteral("H:mm:ss"));
    Button3 = new QPushButton(QStringLiteral("取当前日期和时间"), TabSheet1);
    Button3->setGeometry(96, 160, 168, 25);
    Button3->setAutoDefault(false);
    PageControl1->addTab(TabSheet1, QStringLiteral("观测时间"));

    // Place.
    TabSheet2 = new QWidget(PageControl1);
    Label(QStringLiteral("选择国家："), TabSheet2, 16, 16);
    ComboBoxCountry = new QComboBox(TabSheet2);
    ComboBoxCountry->setGeometry(96, 12, 136, 22);
    ScrollingDropDown(ComboBoxCountry);
    Label(QStringLiteral("选择城市："), TabSheet2, 16, 48);
    ComboBoxCity = new QComboBox(TabSheet2);
    ComboBoxCity->setGeometry(96, 44, 136, 22);
    ScrollingDropDown(ComboBoxCity);
    Button4 = new QPushButton(QStringLiteral("取本地经纬度"), TabSheet2);
    Button4->setGeometry(272, 28, 140, 25);
    Button4->setAutoDefault(false);

    auto* lat = new QGroupBox(QStringLiteral("纬度"), TabSheet2);
    lat->setGeometry(16, 80, 200, 84);
    RadioButtonNorth = Radio(QStringLiteral("北纬"), lat, 12, 24);
    RadioButtonSouth = Radio(QStringLiteral("南纬"), lat, 96, 24);
    RadioButtonNorth->setChecked(true);
    EditLat = Edit(lat, 12, 50, 64);
    Label(QStringLiteral("（0～90度）"), lat, 84, 54);

    auto* lon = new QGroupBox(QStringLiteral("经度"), TabSheet2);
    lon->setGeometry(232, 80, 208, 84);
    RadioButtonEast = Radio(QStringLiteral("东经"), lon, 12, 24);
    RadioButtonWest = Radio(QStringLiteral("西经"), lon, 96, 24);
    RadioButtonEast->setChecked(true);
    EditLong = Edit(lon, 12, 50, 64);
    Label(QStringLiteral("（0～180度）"), lon, 84, 54);

    auto* zone = new QGroupBox(QStringLiteral("时区"), TabSheet2);
    zone->setGeometry(16, 176, 200, 60);
    // A fixed width keeps the box from shifting when the label changes between 东 and 西.
    LabelLongSign = Label(QStringLiteral("东"), zone, 12, 28);
    LabelLongSign->setFixedWidth(16);
    EditTimeZone = Edit(zone, 32, 24, 40);
    Label(QStringLiteral("区"), zone, 76, 28);
    Label(QStringLiteral("（0～12区）"), zone, 100, 28);
    Label(QStringLiteral("（中国各地都是东八区）"), TabSheet2, 232, 204);
    PageControl1->addTab(TabSheet2, QStringLiteral("观测地点"));

    // Names.
    TabSheet4 = new QWidget(PageControl1);
    CheckBoxConstName = Check(QStringLiteral("星座名称"), TabSheet4, 32, 20);
    CheckBoxAlphaBetName = Check(QStringLiteral("αβ星名"), TabSheet4, 32, 52);
    CheckBoxStarName = Check(QStringLiteral("亮星名"), TabSheet4, 32, 84);
    CheckBoxMessierName = Check(QStringLiteral("梅西耶星云星团名"), TabSheet4, 32, 116);
    CheckBoxSunName = Check(QStringLiteral("行星名"), TabSheet4, 32, 148);
    CheckBoxOfficeName = Check(QStringLiteral("中国古代星官名称"), TabSheet4, 32, 180);
    PageControl1->addTab(TabSheet4, QStringLiteral("名称"));

    // Lines.
    TabSheet5 = new QWidget(PageControl1);
    CheckBoxNet = Check(QStringLiteral("天球经纬网"), TabSheet5, 32, 20);
    CheckBoxEcliptic = Check(QStringLiteral("黄道线"), TabSheet5, 32, 52);
    CheckBoxMilkWay = Check(QStringLiteral("银道线"), TabSheet5, 32, 84);
    CheckBoxConst = Check(QStringLiteral("星座连线"), TabSheet5, 32, 116);
    CheckBoxOffice = Check(QStringLiteral("中国古代星官连线"), TabSheet5, 32, 148);
    PageControl1->addTab(TabSheet5, QStringLiteral("辅助线"));

    // Other options.
    TabSheet7 = new QWidget(PageControl1);
    Label(QStringLiteral("显示星数："), TabSheet7, 24, 20);
    Label(QStringLiteral("少"), TabSheet7, 104, 20);
    // Steps 2..8 stand for a StarLimit of 20..80, ten per step.
    ScrollBar1 = Scroll(TabSheet7, 124, 19, 2, 8);
    Label(QStringLiteral("多"), TabSheet7, 330, 20);
    CheckBox1 = Check(QStringLiteral("背景音乐"), TabSheet7, 24, 56);
    CheckBoxVoice = Check(QStringLiteral("使用语音"), TabSheet7, 24, 84);
    ckFullScr = Check(QStringLiteral("全屏幕方式"), TabSheet7, 24, 112);
    ckWithName = Check(QStringLiteral("星云图显示名字"), TabSheet7, 24, 140);
    CheckBox3 = Check(QStringLiteral("使用字幕"), TabSheet7, 24, 168);
    Label(QStringLiteral("字幕速度："), TabSheet7, 24, 204);
    Label(QStringLiteral("慢"), TabSheet7, 104, 204);
    // Speeds 2..18 give ScrollTicker periods of 36 down to 4, from (20 − speed) × 2.
    ScrollBar2 = Scroll(TabSheet7, 124, 203, 2, 18);
    Label(QStringLiteral("快"), TabSheet7, 330, 204);
    PageControl1->addTab(TabSheet7, QStringLiteral("其它"));
    PageControl1->setCurrentWidget(TabSheet7);

    CheckBoxSave = new QCheckBox(QStringLiteral("保存当前设置"), this);
    CheckBoxSave->setGeometry(16, 292, 140, 17);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(280, 290, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setGeometry(368, 290, 75, 25);
    Button2->setAutoDefault(false);

    // Picking a date copies it into the three edits. SetPickerDate blocks this signal, so the
    // model's own values stay in the edits.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this,
            dlg::Bind(this, &TFormConfig::DateTimePicker1Change));
    connect(Button3, &QPushButton::clicked, this, dlg::Bind(this, &TFormConfig::Button3Click));
    // activated fires only for the user's choices, not for setCurrentIndex calls, so fills from
    // code do not refill the lists.
    connect(ComboBoxCountry, &QComboBox::activated, this,
            dlg::Bind(this, &TFormConfig::ComboBoxCountryChange));
    connect(ComboBoxCity, &QComboBox::activated, this,
            dlg::Bind(this, &TFormConfig::ComboBoxCityChange));
    // Every hemisphere or place edit turns the place into a typed one, except while Filling is
    // set.
    for (QRadioButton* r : {RadioButtonNorth, RadioButtonSouth, RadioButtonEast, RadioButtonWest})
        connect(r, &QRadioButton::toggled, this, dlg::Bind(this, &TFormConfig::EditLatChange));
    for (QLineEdit* e : {EditLong, EditLat, EditTimeZone})
        connect(e, &QLineEdit::textChanged, this, dlg::Bind(this, &TFormConfig::EditLatChange));
    connect(Button4, &QPushButton::clicked, this, dlg::Bind(this, &TFormConfig::Button4Click));
    // FormShow sets LeftAlone.Year only after writing the year text, because this handler clears
    // the flag on every text change.
    connect(EditYear, &QLineEdit::textChanged, this, [this] { LeftAlone.Year = false; });
    // Moved, or pressed at an end: a press there moves nothing but asks for
    // that end.
    auto touched = [this](QScrollBar* bar, bool TLeftAlone::*alone) {
        auto mark = [this, alone] { LeftAlone.*alone = false; };
        connect(bar, &QScrollBar::valueChanged, this, mark);
        connect(bar, &QScrollBar::actionTriggered, this, mark);
    };
    touched(ScrollBar1, &TLeftAlone::StarLimit);
    touched(ScrollBar2, &TLeftAlone::SubtitleSpeed);
    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormConfig::Button1Click));
    connect(Button2, &QPushButton::clicked, this, dlg::Bind(this, &TFormConfig::Button2Click));
}

bool TFormConfig::Execute() {
    // Returns true only when OK closed the dialog after applying the settings.
    return exec() == QDialog::Accepted;
}

void TFormConfig::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e, [this] { FormShow(); });
    QDialog::showEvent(e);
}

// ---------------------------------------------------------------------------
// Cities

void TFormConfig::FillCountries() {
    // The list is read from record 1 to CityCount. A country is added once for each run of equal
    // consecutive records, and AddSorted keeps the box in order.
    ComboBoxCountry->clear();
    std::string previous;
    for (int32_t n = 1; n <= CityCount; ++n) {
        std::string country = Cities[n].Country.str();
        if (country != previous) dlg::AddSorted(ComboBoxCountry, country);
        previous = country;
    }
    if (ComboBoxCountry->count() > 0) ComboBoxCountry->setCurrentIndex(0);
}

void TFormConfig::FillCities() {
    ComboBoxCity->clear();
    // Each entry stores its record number under RecordRole at the index AddSorted returns. No city
    // is selected afterwards.
    std::string country = dlg::SelectedText(ComboBoxCountry);
    for (int32_t n = 1; n <= CityCount; ++n)
        if (Cities[n].Country == country)
            ComboBoxCity->setItemData(dlg::AddSorted(ComboBoxCity, Cities[n].City.str()), n,
                                      RecordRole);
    ComboBoxCity->setCurrentIndex(-1);
}

// Returns −1 when the record is not listed, which clears the city box.
int TFormConfig::CityEntry(int32_t Record) const {
    for (int i = 0; i < ComboBoxCity->count(); ++i)
        if (ComboBoxCity->itemData(i, RecordRole).toInt() == Record) return i;
    return -1;
}

void TFormConfig::ShowZoneSign(int32_t TimeZone) {
    // A nonzero zone shows its own sign: −5 shows 西. Zone 0 follows the longitude buttons.
    bool east = TimeZone != 0 ? TimeZone > 0 : RadioButtonEast->isChecked();
    LabelLongSign->setText(east ? QStringLiteral("东") : QStringLiteral("西"));
}

void TFormConfig::ShowCityPlace() {
    if (CityIndex < 1 || CityIndex > CityCount) return;
    const TCityRecord& c = Cities[CityIndex];
    // Filling stops the radio and text signals below from calling EditLatChange and undoing the
    // choice of city.
    Filling = true;
    if (c.Longitude >= 0)
        RadioButtonEast->setChecked(true);
    else
        RadioButtonWest->setChecked(true);
    EditLong->setText(dlg::Qs(dlg::AngleText(c.Longitude)));
    EditTimeZone->setText(QString::number(std::abs(static_cast<int64_t>(c.TimeZone))));
    if (c.Latitude >= 0)
        RadioButtonNorth->setChecked(true);
    else
        RadioButtonSouth->setChecked(true);
    EditLat->setText(dlg::Qs(dlg::AngleText(c.Latitude)));
    // A city's zone need not have its longitude's sign (Spain, Tonga).
    ShowZoneSign(c.TimeZone);
    // Shown holds the city's exact radians and signed zone, so OK applies them without the
    // rounding of the texts.
    Shown = {c.Latitude, c.Longitude, c.TimeZone, true};
    Filling = false;
}

// A null pointer leaves its control as it is. There is no Filling guard here, so each write runs
// EditLatChange and clears Shown.Kept; that is why Shown is set only after all the writes.
void TFormConfig::ShowTypedPlace(const double* Latitude, const double* Longitude,
                                 const int32_t* TimeZone) {
    if (Longitude) {
        // A programme's moves keep the longitude within a turn east: shown
        // as the same meridian within 180 degrees east or west.
        const double lon = std::remainder(*Longitude, 2 * Pi);
        if (lon > 0)
            RadioButtonEast->setChecked(true);
        else
            RadioButtonWest->setChecked(true);
        EditLong->setText(dlg::Qs(dlg::AngleText(lon)));
    }
    if (TimeZone) EditTimeZone->setText(QString::number(std::abs(static_cast<int64_t>(*TimeZone))));
    if (Latitude) {
        if (*Latitude > 0)
            RadioButtonNorth->setChecked(true);
        else
            RadioButtonSouth->setChecked(true);
        EditLat->setText(dlg::Qs(dlg::AngleText(*Latitude)));
    }
    // The writes above count as edits; a whole place shown is a place kept.
    if (Latitude && Longitude && TimeZone) {
        Shown = {*Latitude, *Longitude, *TimeZone, true};
        ShowZoneSign(*TimeZone);
    }
}

void TFormConfig::ComboBoxCountryChange() {
    FillCities();
}

void TFormConfig::ComboBoxCityChange() {
    // Each entry stands for its own record, also where two cities of a
    // country share a name.
    int32_t n = ComboBoxCity->currentData(RecordRole).toInt();
    // Any value outside 1..CityCount, including an entry without data, becomes 0: a typed place.
    CityIndex = n >= 1 && n <= CityCount ? n : 0;
    if (CityIndex > 0) ShowCityPlace();
}

void TFormConfig::EditLatChange() {
    if (Filling) return;
    CityIndex = 0;
    ComboBoxCity->setCurrentIndex(-1);
    // A place typed takes its zone's sign from its hemisphere.
    Shown.Kept = false;
    ShowZoneSign(0);
}

void TFormConfig::Button4Click() {
    // Values the settings do not hold leave their controls as they are.
    constexpr int32_t NotRead = INT32_MIN;
    double lat = NAN, lon = NAN;
    int32_t city = NotRead, zone = NotRead;
    SkyModel->ReadLocation(lat, lon, city, zone);
    // A stored city that is still in the list is selected and shown the same way a choice from the
    // box would be.
    if (city > 0 && city <= CityCount) {
        CityIndex = city;
        ComboBoxCity->setCurrentIndex(CityEntry(city));
        ShowCityPlace();
        return;
    }
    // A stored place without a city of the list (none, or one the list no
    // longer has) is a typed place, even where its texts are those shown.
    if (city != NotRead) {
        // Only when a city number was read; with none read, the current city choice stays.
        CityIndex = 0;
        ComboBoxCity->setCurrentIndex(-1);
    }
    ShowTypedPlace(std::isnan(lat) ? nullptr : &lat, std::isnan(lon) ? nullptr : &lon,
                   zone == NotRead ? nullptr : &zone);
}

// ---------------------------------------------------------------------------
// Date and time

void TFormConfig::SetPickerDate(int32_t Year, int32_t Month, int32_t Day) {
    // The year is folded into the picker's four digits: −500 becomes 500 and 12345 becomes 2345. A
    // folded year before 1601, or a day the month lacks such as Feb 30, shows today.
    int64_t y = std::abs(static_cast<int64_t>(Year)) % 10000;
    QDate d(static_cast<int>(y), Month, Day);
    // A date the calendar lacks or the picker cannot show: today instead.
    if (!d.isValid() || d < PickerFirst || d > PickerLast) d = QDate::currentDate();
    // The blocker keeps DateTimePicker1Change from overwriting the edits, which hold the model's
    // values as typed.
    QSignalBlocker quiet(DateTimePicker1);
    DateTimePicker1->setDate(d);
}

void TFormConfig::DateTimePicker1Change() {
    QDate d = DateTimePicker1->date();
    EditYear->setText(QString::number(d.year()));
    EditMonth->setText(QString::number(d.month()));
    EditDay->setText(QString::number(d.day()));
}

// Signals are blocked and the copy is made by a direct call, so the edits update even when today
// is already the date shown and dateChanged would not fire.
void TFormConfig::Button3Click() {
    QDateTime now = QDateTime::currentDateTime();
    {
        QSignalBlocker quiet(DateTimePicker1);
        DateTimePicker1->setDate(now.date());
    }
    DateTimePicker2->setTime(now.time());
    DateTimePicker1Change();
}

// ---------------------------------------------------------------------------
// Flags and options

namespace {

struct TFlagBox {
    // Points to the check box member that FlagBoxes pairs with Bit.
    QCheckBox* TFormConfig::*Box;
    int64_t Bit;
    bool Names; // Mode1, else Mode2
};

// Each check box with its display bit, in Mode1 for names or Mode2 for lines. Both
// ShowNameAndLineFlags and Button1Click walk this table.
const TFlagBox FlagBoxes[] = {
    {&TFormConfig::CheckBoxConstName, dfConstName, true},
    {&TFormConfig::CheckBoxAlphaBetName, dfAlphaBetName, true},
    {&TFormConfig::CheckBoxStarName, dfStarName, true},
    {&TFormConfig::CheckBoxSunName, dfSunName, true},
    {&TFormConfig::CheckBoxMessierName, dfMessierName, true},
    {&TFormConfig::CheckBoxOfficeName, dfOfficeName, true},
    {&TFormConfig::CheckBoxNet, dfNet, false},
    {&TFormConfig::CheckBoxEcliptic, dfEcliptic, false},
    {&TFormConfig::CheckBoxMilkWay, dfMilkWay, false},
    {&TFormConfig::CheckBoxConst, dfConst, false},
    {&TFormConfig::CheckBoxOffice, dfOffice, false},
};

} // namespace

void TFormConfig::ShowNameAndLineFlags() {
    for (const TFlagBox& f : FlagBoxes) {
        int64_t word = f.Names ? SkyModel->Mode1 : SkyModel->Mode2;
        (this->*f.Box)->setChecked((word & f.Bit) != 0);
    }
}

void TFormConfig::ShowOtherOptions() {
    // The bar shows the nearest step within its range: a limit of 100 gives 10, which shows as 8.
    ScrollBar1->setValue(SkyModel->StarLimit / 10);
    ScrollBar2->setValue(SubtitleSpeed);
    CheckBox1->setChecked(BackgroundMusic);
    CheckBox3->setChecked(UseSubtitles);
    CheckBoxVoice->setChecked(UseVoice);
    ckFullScr->setChecked(FullScreen);
    ckWithName->setChecked(NebulaNames);
    // Set after the setValue calls, because those calls fire the marks that clear these flags.
    LeftAlone.StarLimit = LeftAlone.SubtitleSpeed = true;
}

void TFormConfig::ApplyOtherOptions() {
    // The bars show the nearest of their steps: one not moved leaves the
    // value as it was (the start-up limit 100 stays 100, not the 80 of "8").
    if (!LeftAlone.StarLimit) SkyModel->StarLimit = ScrollBar1->value() * 10;
    if (!LeftAlone.SubtitleSpeed) {
        SubtitleSpeed = ScrollBar2->value();
        ScrollTicker.Period = (20 - SubtitleSpeed) * 2;
    }
    BackgroundMusic = CheckBox1->isChecked();
    UseSubtitles = CheckBox3->isChecked();
    UseVoice = CheckBoxVoice->isChecked();
    FullScreen = ckFullScr->isChecked();
    NebulaNames = ckWithName->isChecked();
}

// ---------------------------------------------------------------------------
// Opening, OK, cancel

void TFormConfig::FormShow() {
    // Called on every showing, so the controls always start from the model and never from an
    // earlier cancelled opening.
    TCorvela& m = *SkyModel;
    CheckBoxSave->setChecked(false);
    SetPickerDate(m.Year, m.Month, m.Day);
    QTime t(m.Hour, m.Minute, 0);
    // Hours or minutes outside a clock time show the current time instead.
    DateTimePicker2->setTime(t.isValid() ? t : QTime::currentTime());
    EditYear->setText(QString::number(m.Year));
    EditMonth->setText(QString::number(m.Month));
    EditDay->setText(QString::number(m.Day));
    LeftAlone.Year = true;

    FillCountries();
    // A listed city selects its country and refills the cities before choosing the entry, because
    // CityEntry only searches the filled box.
    if (m.City > 0 && m.City <= CityCount) {
        CityIndex = m.City;
        const TCityRecord& c = Cities[m.City];
        ComboBoxCountry->setCurrentIndex(dlg::IndexOf(ComboBoxCountry, c.Country.str()));
        FillCities();
        ComboBoxCity->setCurrentIndex(CityEntry(m.City));
        ShowCityPlace();
    } else {
        // No city of the list: a city chosen in an opening that was
        // cancelled, or one the list no longer has, is not kept.
        CityIndex = 0;
        FillCities();
        ShowTypedPlace(&m.Latitude, &m.Longitude, &m.TimeZone);
    }
    ShowNameAndLineFlags();
    ShowOtherOptions();
}

void TFormConfig::Button1Click() {
    // Every typed field is read before anything is applied: a text that is
    // no number leaves the sky model as it was and the dialog open.
    // A year longer than its box shows cut: unedited, it is the model's.
    int32_t year =
        LeftAlone.Year ? SkyModel->Year : TypedInteger(EditYear, "观测日期的“年”", "整数");
    int32_t month = TypedInteger(EditMonth, "观测日期的“月”", "整数");
    int32_t day = TypedInteger(EditDay, "观测日期的“日”", "整数");
    double longitude = TypedNumber(EditLong, "经度", "0～180之间的度数");
    int32_t zone = TypedInteger(EditTimeZone, "时区", "0～12之间的整数");
    double latitude = TypedNumber(EditLat, "纬度", "0～90之间的度数");

    TCorvela& m = *SkyModel;
    // Normalised after reading, so a typed 2023-13-1 is stored as 2024-1-1.
    NormaliseDate(year, month, day);
    m.Year = year;
    m.Month = month;
    m.Day = day;
    QTime t = DateTimePicker2->time();
    m.Hour = t.hour();
    m.Minute = t.minute();

    // Kept is true only while nothing has been edited since a whole place was shown.
    if (Shown.Kept) {
        // The place as it was shown, unedited: a city's own zone with its
        // sign, and nothing changed by confirming again.
        m.Longitude = Shown.Longitude;
        m.TimeZone = Shown.TimeZone;
        m.Latitude = Shown.Latitude;
    } else {
        // Degrees become radians. West negates both the longitude and the zone, and South negates
        // the latitude.
        double lon = longitude * Pi / 180;
        if (!RadioButtonEast->isChecked()) {
            lon = -lon;
            zone = -zone;
        }
        double lat = latitude * Pi / 180;
        if (!RadioButtonNorth->isChecked()) lat = -lat;
        while (lon > Pi) lon -= 2 * Pi;
        while (lon < -Pi) lon += 2 * Pi;
        while (zone > 12) zone -= 24;
        while (zone < -12) zone += 24;
        // Latitudes beyond a pole are clamped to it: 95 North is stored as 90 North.
        if (lat > Pi / 2) lat = Pi / 2;
        if (lat < -Pi / 2) lat = -Pi / 2;
        m.Longitude = lon;
        m.TimeZone = zone;
        m.Latitude = lat;
    }
    // A typed place stores 0 here.
    m.City = CityIndex;

    for (const TFlagBox& f : FlagBoxes) {
        int64_t& word = f.Names ? m.Mode1 : m.Mode2;
        if ((this->*f.Box)->isChecked())
            word |= f.Bit;
        else
            word &= ~f.Bit;
    }
    // Rebuilt from scratch, so bits cleared in Mode1 or Mode2 also leave the display. Each word
    // counts only while its switch is on.
    m.DisplayFlags = 0;
    if (m.NamesOn) m.DisplayFlags |= m.Mode1;
    if (m.LinesOn) m.DisplayFlags |= m.Mode2;
    if (m.GroundOn) m.DisplayFlags |= dfGround;

    ApplyOtherOptions();
    // Saving comes after everything is applied, and the dialog is accepted whether or not saving
    // worked.
    if (CheckBoxSave->isChecked()) SaveSettingsAndOptions();
    accept();
}

void TFormConfig::SaveSettingsAndOptions() {
    // The settings are in force whatever the disk says. The place and the
    // name and line choices go to the settings store, the other options to
    // Config.dat: each is saved if it can be, and a failure tells which part
    // the next start will not use. The dialog closes as after any OK.
    std::string storeError, configError;
    // Each part has its own try, so a failure in the store still lets Config.dat be written, and
    // the other way round.
    try {
        if (!SkyModel->SaveSettings())
            storeError = rtl::Utf8ToCp936("无法打开或创建保存设置的文件。");
    } catch (const std::exception& e) {
        storeError = e.what();
    }
    try {
        SaveConfig();
    } catch (const std::exception& e) {
        configError = e.what();
    }
    const char* const place = "观测地点、名称和辅助线";
    const char* const options = "背景音乐、语音、全屏幕、星云图名字和字幕的选择";
    std::string told;
    // With both failed, one message carries both errors. With one failed, the message names the
    // part that was saved and the part that was not.
    if (!storeError.empty() && !configError.empty())
        told = rtl::Utf8ToCp936("设置已经生效，但没能保存下来，下次启动时不会再用：") + storeError +
               configError;
    else if (!configError.empty())
        told = rtl::Utf8ToCp936(std::string("设置已经生效。") + place + "已经保存；" + options +
                                "没能保存下来，下次启动时不会再用：") +
               configError;
    else if (!storeError.empty())
        told = rtl::Utf8ToCp936(std::string("设置已经生效。") + options + "已经保存；" + place +
                                "没能保存下来，下次启动时不会再用：") +
               storeError;
    // Nothing is shown when both parts were saved.
    if (!told.empty()) plat::Application::Instance().ShowErrorText(told);
}

void TFormConfig::Button2Click() {
    // Cancel writes nothing, because the model is changed only in Button1Click.
    reject();
}
