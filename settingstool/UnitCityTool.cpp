#include "UnitCityTool.h"

#include "Application.h"
#include "DialogSupport.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "TextCodec.h"
#include "UnitCity.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeWidget>
#include <numbers>
#include <string_view>

bool CityListUnreadable = false;
TFormCityTool* FormCityTool = nullptr;

namespace {

constexpr double Pi = std::numbers::pi;

constexpr int RecordRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;      // CP936 city name
constexpr int CountryRole = Qt::UserRole + 2;   // CP936 country
constexpr int LongitudeRole = Qt::UserRole + 3; // shown longitude, in tenths of a degree
constexpr int LatitudeRole = Qt::UserRole + 4;

// The shown row a new or changed city is scrolled to, from the list's top.
constexpr int RowTopAfterEdit = 50;

std::string Cp(const char* utf8) {
    return rtl::Utf8ToCp936(utf8);
}

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string TextOf(const QTreeWidgetItem* row, int role) {
    QByteArray b = row->data(0, role).toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

int64_t Tenths(double radians) {
    return rtl::Round(radians * 1800 / Pi);
}

// A typed value outside what a place can be refuses the whole edit: the
// message names the text, the field and what it must be, and the field gets
// the focus so that the user can mend it.
[[noreturn]] void Refuse(QLineEdit* e, const char* field, const char* wanted) {
    std::string text = dlg::Gb(e->text());
    e->setFocus();
    e->selectAll();
    throw EConvertError(Cp("“") + text + Cp("”不是有效的") + Cp(field) + Cp("，应为 ") +
                        Cp(wanted));
}

// A typed number read by Parse, at most Limit either way ("inf" and "nan"
// are no numbers to StrToFloat).
template <class T, class Parse>
T Typed(QLineEdit* e, const char* field, const char* wanted, T Limit, Parse parse) {
    T v{};
    try {
        v = parse(dlg::Gb(e->text()));
    } catch (const EConvertError&) {
        Refuse(e, field, wanted);
    }
    if (!(v >= -Limit && v <= Limit)) Refuse(e, field, wanted);
    return v;
}

// Decimal degrees with a point.
double TypedDegrees(QLineEdit* e, const char* field, const char* wanted, double Limit) {
    return Typed(e, field, wanted, Limit, [](const std::string& t) { return rtl::StrToFloat(t); });
}

// Whole hours.
int32_t TypedHours(QLineEdit* e, const char* field, const char* wanted, int32_t Limit) {
    return Typed(e, field, wanted, Limit, [](const std::string& t) { return rtl::StrToInt(t); });
}

// A message that goes on after text: the text ends as a sentence.
std::string Sentence(std::string text) {
    const std::string stop = Cp("。");
    if (text.empty() || text.ends_with(stop) || text.ends_with('.')) return text;
    return text + stop;
}

// At most this many cities with mended angles are named.
constexpr size_t DamageCitiesNamed = 10;

std::string ZeroedText(const TZeroedAngles& z) {
    const char* which = z.Latitude && z.Longitude ? "的纬度和经度"
                        : z.Latitude              ? "的纬度"
                                                  : "的经度";
    // A name from a damaged file: cut short and made printable.
    return Cp("第 ") + std::to_string(z.Record) + Cp(" 条") + rtl::msg::QuotedName(z.City) +
           Cp(which);
}

// What LoadCityList left out or mended, and what a save makes of it.
std::string DamageText(const TCityListDamage& d) {
    std::string t = Cp("城市信息文件“CityInfo.dat”已损坏：\n");
    if (d.ExtraRecords != 0) {
        const uint64_t last = MaxCities + d.ExtraRecords;
        t += Cp("文件有 ") + std::to_string(last) + Cp(" 条记录，超出 800 条的上限，第 801 条");
        if (last > MaxCities + 1) t += Cp("至第 ") + std::to_string(last) + Cp(" 条");
        t += Cp("记录没有读入。\n");
    }
    if (d.CutBytes != 0)
        t += Cp("文件末尾有一条不完整的记录（") + std::to_string(d.CutBytes) +
             Cp(" 字节），没有读入。\n");
    if (!d.Zeroed.empty()) {
        for (size_t i = 0; i < d.Zeroed.size() && i < DamageCitiesNamed; ++i)
            t += (i ? Cp("、") : std::string()) + ZeroedText(d.Zeroed[i]);
        if (d.Zeroed.size() > DamageCitiesNamed)
            t += Cp("等 ") + std::to_string(d.Zeroed.size()) + Cp(" 个城市");
        t += Cp("不是有效的角度，已按 0 读入。\n");
    }
    t += Cp("保存城市列表时，");
    if (d.ExtraRecords != 0 || d.CutBytes != 0) {
        t += Cp("没有读入的记录将从文件中删去");
        if (!d.Zeroed.empty()) t += Cp("，");
    }
    if (!d.Zeroed.empty()) t += Cp("这些角度将存为 0");
    return t + Cp("。只要不增加、修改或删除城市，关闭时文件保持原样。");
}

QLineEdit* LabelledEdit(const QString& label, QWidget* parent, int y) {
    auto* l = new QLabel(label, parent);
    l->move(368, y + 4);
    l->adjustSize();
    auto* e = new QLineEdit(parent);
    e->setGeometry(416, y, 121, 22);
    return e;
}

QPushButton* Button(const QString& caption, QWidget* parent, int x, int y) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, 75, 25);
    b->setAutoDefault(false);
    return b;
}

} // namespace

std::string CityAngleText(double Radians) {
    return rtl::FloatToStr(static_cast<double>(Tenths(Radians)) / 10);
}

// ---------------------------------------------------------------------------
// Construction

TFormCityTool::TFormCityTool(QWidget* parent) : QDialog(parent) {
    dlg::SetUpDialog(this, QStringLiteral("城市信息维护"), 558, 369);

    ListViewCity = dlg::MakeReportList(this, 8, 20, 345, 329, true);

    EditCountryName = LabelledEdit(QStringLiteral("国家："), this, 20);
    DrestelName = LabelledEdit(QStringLiteral("城市："), this, 56);
    EditLongitude = LabelledEdit(QStringLiteral("经度："), this, 92);
    EditLatitude = LabelledEdit(QStringLiteral("纬度："), this, 128);
    EditTimeZone = LabelledEdit(QStringLiteral("时区："), this, 164);

    Button3 = Button(QStringLiteral("增加"), this, 376, 216);
    Button4 = Button(QStringLiteral("删除"), this, 462, 216);
    Button5 = Button(QStringLiteral("修改"), this, 376, 256);
    Button1 = Button(QStringLiteral("关闭"), this, 462, 324);
    Button1->setDefault(true);

    connect(Button3, &QPushButton::clicked, this, dlg::Bind(this, &TFormCityTool::Button3Click));
    connect(Button4, &QPushButton::clicked, this, dlg::Bind(this, &TFormCityTool::Button4Click));
    connect(Button5, &QPushButton::clicked, this, dlg::Bind(this, &TFormCityTool::Button5Click));
    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormCityTool::Button1Click));
    connect(ListViewCity->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { dlg::Handle([this, c] { ListViewCityColumnClick(c); }); });
    connect(ListViewCity, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        dlg::Handle([this, row] { ListViewCityChange(row); });
    });
    connect(ListViewCity, &QTreeWidget::itemSelectionChanged, this, [this] {
        QList<QTreeWidgetItem*> sel = ListViewCity->selectedItems();
        if (!sel.isEmpty()) dlg::Handle([this, row = sel.first()] { ListViewCityChange(row); });
    });
}

void TFormCityTool::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void TFormCityTool::done(int r) {
    // A list that could not be written keeps the dialog open, and so the
    // user's work, with the error shown; but only once, so that a folder
    // the user cannot write never holds the dialog.
    if (!leaveUnsaved_) {
        try {
            FormClose();
        } catch (const std::exception& e) {
            leaveUnsaved_ = true;
            plat::Application::Instance().ShowErrorText(
                Sentence(e.what()) +
                Cp("城市列表没有保存。再次关闭将不保存城市列表，直接关闭窗口。"));
            return;
        }
    }
    QDialog::done(r);
}

void TFormCityTool::Edited() {
    edited_ = true;
    // The edit is unsaved work the user has not been told about.
    leaveUnsaved_ = false;
}

// ---------------------------------------------------------------------------
// Rows

int32_t TFormCityTool::RecordOf(const QTreeWidgetItem* Row) {
    return Row ? Row->data(0, RecordRole).toInt() : 0;
}

QTreeWidgetItem* TFormCityTool::AddCityRow(int32_t Record, int Position) {
    const TCityRecord& c = Cities[Record];
    auto* row = new QTreeWidgetItem();
    row->setText(0, dlg::Qs(c.City.view()));
    row->setText(1, dlg::Qs(CityAngleText(c.Longitude)));
    row->setText(2, dlg::Qs(CityAngleText(c.Latitude)));
    row->setText(3, dlg::Qs(c.Country.view()));
    row->setData(0, RecordRole, Record);
    row->setData(0, NameRole, Bytes(c.City.str()));
    row->setData(0, CountryRole, Bytes(c.Country.str()));
    row->setData(0, LongitudeRole, static_cast<qlonglong>(Tenths(c.Longitude)));
    row->setData(0, LatitudeRole, static_cast<qlonglong>(Tenths(c.Latitude)));
    if (Position < 0 || Position > ListViewCity->topLevelItemCount())
        Position = ListViewCity->topLevelItemCount();
    ListViewCity->insertTopLevelItem(Position, row);
    return row;
}

int TFormCityTool::ListViewCityCompare(const QTreeWidgetItem* A, const QTreeWidgetItem* B) const {
    if (Updating) return 0;
    switch (SortColumn) {
    case 1:
    case 2: {
        int role = SortColumn == 1 ? LongitudeRole : LatitudeRole;
        qlonglong a = A->data(0, role).toLongLong(), b = B->data(0, role).toLongLong();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    case 3:
        return rtl::CompareText(TextOf(A, CountryRole), TextOf(B, CountryRole));
    default:
        return rtl::CompareText(TextOf(A, NameRole), TextOf(B, NameRole));
    }
}

void TFormCityTool::SortCityList() {
    if (Updating) return;
    dlg::SortRows(ListViewCity, [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return ListViewCityCompare(a, b) < 0;
    });
}

void TFormCityTool::RefreshCityList() {
    Updating = true;
    ListViewCity->clear();
    ListViewCity->setColumnCount(4);
    ListViewCity->setHeaderLabels({QStringLiteral("城市"), QStringLiteral("经度"),
                                   QStringLiteral("纬度"), QStringLiteral("国家")});
    const int widths[] = {75, 50, 50, 50};
    for (int c = 0; c < 4; ++c) ListViewCity->setColumnWidth(c, widths[c]);
    for (int32_t n = 1; n <= CityCount; ++n) AddCityRow(n, -1);
    Updating = false;
    SortCityList();
    SelIndex = -1;
    for (int i = 0; i < ListViewCity->topLevelItemCount(); ++i)
        if (RecordOf(ListViewCity->topLevelItem(i)) == CurrentCity) {
            SelIndex = i;
            break;
        }
}

void TFormCityTool::SelectRow(QTreeWidgetItem* Row) {
    if (!Row) return;
    ListViewCity->setCurrentItem(Row);
    dlg::ScrollRowTo(ListViewCity, Row, RowTopAfterEdit);
}

void TFormCityTool::ListViewCityColumnClick(int Column) {
    SortColumn = Column;
    SortCityList();
}

void TFormCityTool::ListViewCityChange(QTreeWidgetItem* Row) {
    if (Updating) return;
    int32_t n = RecordOf(Row);
    if (n < 1 || n > CityCount) return;
    CurrentCity = n;
    ShowCity();
}

// ---------------------------------------------------------------------------
// The edits

void TFormCityTool::ShowCity() {
    if (CurrentCity < 1 || CurrentCity > CityCount) {
        // No city: nothing to show.
        for (QLineEdit* e :
             {EditCountryName, DrestelName, EditLongitude, EditLatitude, EditTimeZone})
            e->clear();
        return;
    }
    const TCityRecord& c = Cities[CurrentCity];
    EditCountryName->setText(dlg::Qs(c.Country.view()));
    DrestelName->setText(dlg::Qs(c.City.view()));
    EditLatitude->setText(dlg::Qs(CityAngleText(c.Latitude)));
    EditLongitude->setText(dlg::Qs(CityAngleText(c.Longitude)));
    EditTimeZone->setText(QString::number(c.TimeZone));
}

void TFormCityTool::StoreCity() {
    if (CurrentCity < 1 || CurrentCity > CityCount) return;
    // Every edit is read before anything is stored: a refused one leaves the
    // record as it was.
    double latitude = TypedDegrees(EditLatitude, "纬度", "-90 到 90 之间的度数", 90);
    double longitude = TypedDegrees(EditLongitude, "经度", "-180 到 180 之间的度数", 180);
    int32_t zone = TypedHours(EditTimeZone, "时区", "-14 到 14 之间的整数", 14);

    TCityRecord& c = Cities[CurrentCity];
    // Cut on a character boundary, never inside a double-byte character.
    c.Country.assignKeepingTail(rtl::Cp936Prefix(dlg::Gb(EditCountryName->text()), 255));
    c.City.assignKeepingTail(rtl::Cp936Prefix(dlg::Gb(DrestelName->text()), 255));
    c.Latitude = latitude * Pi / 180;
    c.Longitude = longitude * Pi / 180;
    c.TimeZone = zone;
}

// ---------------------------------------------------------------------------
// Opening, buttons, closing

void TFormCityTool::FormShow() {
    RefreshCityList();
    SelIndex = 0;
    QTreeWidgetItem* first = ListViewCity->topLevelItem(0);
    CurrentCity = RecordOf(first);
    if (first) {
        ListViewCity->setCurrentItem(first);
        ListViewCity->scrollToTop();
    }
    ShowCity();
    // Later rebuilds sort by the city's name; the rows shown keep their order
    // until then.
    SortColumn = 0;
    leaveUnsaved_ = false;
    // Told once the dialog stands on the screen, over the list it speaks of.
    if (CityListDamage.Any())
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) plat::Application::Instance().MessageBox(DamageText(CityListDamage));
        });
}

void TFormCityTool::Button3Click() {
    if (CityCount >= MaxCities) {
        plat::Application::Instance().MessageBox(
            Cp("城市列表已满，最多只能有 800 个城市。请先删除不用的城市。"));
        return;
    }
    Updating = true;
    AddCity();
    int position = -1;
    QList<QTreeWidgetItem*> sel = ListViewCity->selectedItems();
    if (!sel.isEmpty()) position = ListViewCity->indexOfTopLevelItem(sel.first());
    Edited();
    QTreeWidgetItem* row = AddCityRow(CityCount, position);
    CurrentCity = CityCount;
    ListViewCity->setCurrentItem(row);
    ShowCity();
    Updating = false;
    SortCityList();
    // Scrolled where the sort put it, so that the user sees the new row.
    dlg::ScrollRowTo(ListViewCity, row, RowTopAfterEdit);
}

void TFormCityTool::Button5Click() {
    if (CurrentCity < 1 || CurrentCity > CityCount) return;
    StoreCity();
    Edited();
    RefreshCityList();
    SelectRow(ListViewCity->topLevelItem(SelIndex));
    ShowCity();
}

void TFormCityTool::Button4Click() {
    if (CurrentCity < 1 || CurrentCity > CityCount) return;
    DeleteCity(CurrentCity);
    Edited();
    // The number now names the city that followed; when the last record
    // went, the new last one is current.
    if (CurrentCity > CityCount) CurrentCity = CityCount;
    RefreshCityList();
    SelectRow(ListViewCity->topLevelItem(SelIndex));
    ShowCity();
}

void TFormCityTool::Button1Click() {
    close();
}

void TFormCityTool::FormClose() {
    if (CityListUnreadable) {
        plat::Application::Instance().MessageBox(
            Cp("启动时无法读取城市信息文件 CityInfo.dat，为免覆盖其中的城市，本次没有保存"
               "城市列表。"));
        return;
    }
    // A damaged file is rewritten only for an edit, as the box at opening
    // said; until then it stays as it is.
    if (CityListDamage.Any() && !edited_) return;
    SaveCityList("CityInfo.dat");
    edited_ = false;
    CityListDamage = {}; // the file now holds the list
}
