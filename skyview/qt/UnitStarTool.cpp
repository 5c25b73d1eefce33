/*
 * A modal dialog with two pages: one lists the programme files in a folder, with a preview of the
 * chosen file's header, and the other offers sky objects to find, plus a time-step setting. The
 * constructor builds and wires the controls. Each showing runs FormShow, which refreshes the
 * programme list, fills the object list on the first showing only and restores the earlier
 * choices. Clicks on the object list set SelectedId and write the target into the shared SkyModel
 * through SelectByKind. OK and Cancel record the answer in ToolResult, AutoTrack and the global
 * time-step values for the caller to read.
 */
#include "UnitStarTool.h"

#include "DialogSupport.h"
#include "FilePath.h"
#include "RunTime.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitLecture.h"
#include "UnitStar.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

// Null until something assigns it; nothing in this file does.
TFormStarTool* FormStarTool = nullptr;

namespace {

// Each object item keeps its id and the raw CP936 bytes of both columns in column 0's data.
// Sorting and the Sun search compare those bytes, not the QString shown.
constexpr int IdRole = Qt::UserRole;
constexpr int TextRole0 = Qt::UserRole + 1; // CP936 caption
constexpr int TextRole1 = Qt::UserRole + 2; // CP936 sub-item

// The object ids the tool offers, by kind.
constexpr int32_t ConstellationFirst = 1, ConstellationLast = 88;
// A planet id minus 100 indexes PlanetNameCN and Bodies, so 101 maps to index 1.
constexpr int32_t PlanetFirst = 101, PlanetLast = 110;
// An asterism's id is 200 plus its index, so index 3 becomes 203. An id past 600 falls into no
// kind in SelectByKind.
constexpr int32_t AsterismFirst = 201, AsterismLast = 600;
// Messier ids are 1000 plus the DeepSky index, so 1001..1100 cover indexes 1..100.
constexpr int32_t MessierFirst = 1001, MessierLast = 1100;

// Turns a UTF-8 literal into the CP936 bytes that the model, the file names and the item data use.
std::string Cp(const char* utf8) {
    return rtl::Utf8ToCp936(utf8);
}

// Passes the size explicitly, so every byte of the string is kept, including any zero bytes.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// Compares the last four bytes with SameText, so ".SHW" matches as well; names shorter than four
// bytes never match.
bool EndsWithShw(const std::string& name) {
    if (name.size() < 4) return false;
    return rtl::SameText(std::string_view(name).substr(name.size() - 4), ".shw");
}

// "M" and the catalogue number in three digits, from a designation such as
// "M31"; a designation without a number there is shown as it stands.
std::string MessierCaption(std::string_view designation) {
    // Takes at most three characters after the first one. "M31" gives digits "31" and returns
    // "M031", while "M1234" reads "123" and returns "M123". If StrToInt throws or gives a negative
    // number, the trimmed designation is returned unchanged.
    std::string_view d = rtl::Trim(designation);
    std::string_view digits = d.size() > 1 ? d.substr(1, 3) : std::string_view();
    try {
        int32_t n = rtl::StrToInt(digits);
        if (n >= 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "M%03d", n);
            return buf;
        }
    } catch (const EConvertError&) {
    }
    return std::string(d);
}

// The preview's lines as far apart as those of the story panel.
constexpr int kPreviewLineHeightPercent = 135;

} // namespace

// ---------------------------------------------------------------------------
// Up-down arrows

namespace dlg {

// position_ starts at min until Step first reads the box. The widget places itself 16 px wide just
// right of the buddy's geometry as it stands now, so the buddy must already be positioned.
UpDown::UpDown(QLineEdit* buddy, int min, int max, QWidget* parent)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), position_(min) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // The buttons take no focus, so the caret stays in the edit box. Auto-repeat steps again for
    // as long as an arrow is held.
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        box->addWidget(b);
    }
    QObject::connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    QRect g = buddy->geometry();
    setGeometry(g.right() + 1, g.top(), 16, g.height());
    buddy->installEventFilter(this);
}

// Only Up or Down with no modifier, or with the keypad modifier, is consumed. Returning true stops
// the line edit from also handling the key.
bool UpDown::eventFilter(QObject* watched, QEvent* e) {
    if (watched == buddy_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

// If the box text does not convert, the last position is kept. With position 5 and text "abc", a
// step up shows 6.
void UpDown::Step(int delta) {
    // The arrows start from the number the box shows when it holds one.
    try {
        position_ = rtl::StrToInt(Gb(buddy_->text()));
    } catch (const EConvertError&) {
    }
    // The sum is taken in 64 bits so that stepping past INT_MAX cannot overflow before the clamp.
    // With "10000" and Step(1), 10001 is clamped back to 10000.
    int64_t next = static_cast<int64_t>(position_) + delta;
    position_ = static_cast<int>(std::clamp<int64_t>(next, min_, max_));
    buddy_->setText(QString::number(position_));
}

} // namespace dlg

// ---------------------------------------------------------------------------
// Construction

TFormStarTool::TFormStarTool(QWidget* parent) : QDialog(parent) {
    // The tabs fill the top 273 px of the 313 px dialog, and the OK and Cancel buttons sit below
    // them at y 280.
    dlg::SetUpDialog(this, QStringLiteral("观星"), 429, 313);

    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 0, 429, 273);
    // Pages are made inside the page control so that their controls size
    // themselves in the dialog's font.

    // Programme page.
    TabSheet3 = new QWidget(PageControl1);
    // The programme list has a fixed width of 113 px, and the read-only preview takes the rest of
    // the row.
    auto* programmes = new QHBoxLayout(TabSheet3);
    programmes->setContentsMargins(0, 0, 0, 0);
    programmes->setSpacing(0);
    ListBox1 = new QListWidget(TabSheet3);
    ListBox1->setFixedWidth(113);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(dlg::SpacedRows(ListBox1));
    Memo1 = new QTextEdit(TabSheet3);
    Memo1->setReadOnly(true);
    Memo1->setAcceptRichText(false);
    programmes->addWidget(ListBox1);
    programmes->addWidget(Memo1);
    PageControl1->addTab(TabSheet3, QStringLiteral("天文节目状态"));

    // Object and time page.
    TabSheet1 = new QWidget(PageControl1);
    // The object page places its controls at fixed coordinates, not through a layout.
    RadioButtonMove = new QRadioButton(QStringLiteral("自动找到："), TabSheet1);
    RadioButtonMove->setGeometry(8, 16, 81, 17);
    EditConstName = new QLineEdit(TabSheet1);
    EditConstName->setGeometry(96, 8, 89, 22);
    EditConstName->setReadOnly(true);
    LabelConstHint = new QLabel(TabSheet1);
    LabelConstHint->setGeometry(192, 16, 86, 17);
    // There are no columns until FillObjectList sets two.
    ListViewConst = dlg::MakeReportList(TabSheet1, 8, 40, 257, 193, true);
    ListViewConst->setItemDelegate(dlg::SpacedRows(ListViewConst));
    ListViewConst->setColumnCount(0);
    // Button2 and CheckBox1 stay hidden. Button2Click is still reached by a double-click in the
    // object list, and it passes CheckBox1's state, which is checked by default.
    Button2 = new QPushButton(QStringLiteral("现在就找"), TabSheet1);
    Button2->setGeometry(133, 200, 73, 23);
    Button2->setAutoDefault(false);
    Button2->hide();
    CheckBox1 = new QCheckBox(QStringLiteral("定位过程"), TabSheet1);
    CheckBox1->setGeometry(37, 200, 76, 17);
    CheckBox1->setChecked(true);
    CheckBox1->hide();
    RadioButtonTime = new QRadioButton(QStringLiteral("步进时间"), TabSheet1);
    RadioButtonTime->setGeometry(280, 16, 89, 17);
    RadioButtonTime->setChecked(true);
    GroupBox1 = new QGroupBox(QStringLiteral("步进时间设定"), TabSheet1);
    GroupBox1->setGeometry(280, 48, 137, 185);
    Label13 = new QLabel(QStringLiteral("时间单位："), GroupBox1);
    Label13->move(15, 28);
    Label13->adjustSize();
    EditUnit = new QLineEdit(QStringLiteral("1"), GroupBox1);
    EditUnit->setGeometry(16, 46, 49, 22);
    // Made after EditUnit's geometry is set, because UpDown places itself from it. The arrows are
    // limited to 1..10000.
    UpDown1 = new dlg::UpDown(EditUnit, 1, 10000, GroupBox1);
    RadioButtonMinute = new QRadioButton(QStringLiteral("分"), GroupBox1);
    RadioButtonMinute->move(16, 81);
    RadioButtonMinute->setChecked(true);
    RadioButtonDay = new QRadioButton(QStringLiteral("日"), GroupBox1);
    RadioButtonDay->move(16, 105);
    RadioButtonYear = new QRadioButton(QStringLiteral("年"), GroupBox1);
    RadioButtonYear->move(16, 129);
    for (QRadioButton* r : {RadioButtonMinute, RadioButtonDay, RadioButtonYear}) r->adjustSize();
    CheckBoxLock = new QCheckBox(QStringLiteral("锁定左边所选"), GroupBox1);
    CheckBoxLock->setGeometry(12, 160, 109, 17);
    PageControl1->addTab(TabSheet1, QStringLiteral("观星状态"));
    // The dialog opens on the object and time page, index 1.
    PageControl1->setCurrentIndex(1);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setGeometry(232, 280, 75, 25);
    Button1->setDefault(true);
    Button6 = new QPushButton(QStringLiteral("取消"), this);
    Button6->setGeometry(320, 280, 75, 25);
    Button6->setAutoDefault(false);

    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            dlg::Bind(this, &TFormStarTool::ListBox1Click));
    connect(ListViewConst->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { dlg::Handle([this, c] { ListViewConstColumnClick(c); }); });
    // Clicks on the tree's viewport go to eventFilter, which turns a release into a selection and
    // a double-click into a find.
    ListViewConst->viewport()->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormStarTool::Button1Click));
    connect(Button6, &QPushButton::clicked, this, dlg::Bind(this, &TFormStarTool::Button6Click));
    connect(Button2, &QPushButton::clicked, this, dlg::Bind(this, &TFormStarTool::Button2Click));
    // toggled also fires for the button being turned off; only the one turned on runs its handler.
    connect(RadioButtonTime, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dlg::Handle([this] { RadioButtonTimeClick(); });
    });
    connect(RadioButtonMove, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dlg::Handle([this] { RadioButtonMoveClick(); });
    });
    connect(CheckBoxLock, &QCheckBox::toggled, this,
            dlg::Bind(this, &TFormStarTool::CheckBoxLockClick));

    // Clears SelectedId, so FormShow restores no selection until an object has been chosen.
    FormCreate();
}

void TFormStarTool::FormCreate() {
    SelectedId = 0;
}

// OK leaves through accept in Button1Click. Cancel and Escape leave through reject in
// Button6Click.
bool TFormStarTool::Execute() {
    return exec() == QDialog::Accepted;
}

void TFormStarTool::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e, [this] { FormShow(); });
    QDialog::showEvent(e);
}

// Escape goes through Button6Click so that ToolResult is reset to 0 before reject. Every other key
// goes on to QDialog.
void TFormStarTool::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        dlg::Handle([this] { Button6Click(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

// The events are not consumed, because QDialog's result is returned, so the tree still gets the
// press and release as well.
bool TFormStarTool::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ListViewConst->viewport()) {
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            dlg::Handle([this] { ListViewConstClick(); });
        else if (e->type() == QEvent::MouseButtonDblClick &&
                 static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            dlg::Handle([this] { Button2Click(); });
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------
// Lists

void TFormStarTool::FillProgramList() {
    // If the folder cannot be opened, the list stays empty. An error while stepping through it
    // ends the loop with the entries found so far.
    ListBox1->clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(rtl::MapFileName(Cp(".\\天文节目")), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Plain files and folders are listed, anything else is passed over.
        std::error_code sec;
        // status follows links, so a link to a file or a folder is listed too.
        std::filesystem::file_status st = it->status(sec);
        if (sec || !(std::filesystem::is_regular_file(st) || std::filesystem::is_directory(st)))
            continue;
        std::string utf8 = it->path().filename().string();
        // A name the system's text cannot hold could not be opened again.
        if (!rtl::EncodableInCp936(utf8)) continue;
        std::string name = rtl::Utf8ToCp936(utf8);
        // The ".shw" suffix is cut off for display: "Demo.shw" is listed as "Demo". ListBox1Click
        // adds it back.
        if (!EndsWithShw(name)) continue;
        dlg::AddSorted(ListBox1, name.substr(0, name.size() - 4));
    }
}

// Returns 0 for a null item, and also for an item with no id data, since toInt of an empty variant
// is 0.
int32_t TFormStarTool::ItemId(const QTreeWidgetItem* item) {
    return item ? item->data(0, IdRole).toInt() : 0;
}

std::string TFormStarTool::ItemText(const QTreeWidgetItem* item, int column) {
    if (!item) return {};
    // Column 0 reads TextRole0; any other column reads TextRole1.
    QByteArray b = item->data(0, column == 0 ? TextRole0 : TextRole1).toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QTreeWidgetItem* TFormStarTool::AddObject(int32_t Id, const std::string& Caption,
                                          const std::string& Sub) {
    auto* item = new QTreeWidgetItem(ListViewConst);
    item->setText(0, dlg::Qs(Caption));
    item->setText(1, dlg::Qs(Sub));
    item->setData(0, IdRole, Id);
    item->setData(0, TextRole0, Bytes(Caption));
    item->setData(0, TextRole1, Bytes(Sub));
    return item;
}

void TFormStarTool::FillObjectList() {
    // While Filling is set, the compare returns 0 and SortObjectList does nothing, so the items
    // are sorted once after all of them are added.
    Filling = true;
    ListViewConst->clear();
    ListViewConst->setColumnCount(2);
    ListViewConst->setHeaderLabels({QStringLiteral("星座"), QStringLiteral("英文")});

    const TCorvela& m = *SkyModel;
    for (int32_t n = ConstellationFirst; n <= ConstellationLast; ++n)
        AddObject(n, m.Constellations[n].NameCN.str(), m.Constellations[n].NameEN.str());
    const std::string star = Cp("★");
    for (int32_t n = PlanetFirst; n <= PlanetLast; ++n)
        AddObject(n, star + PlanetNameCN[n - 100].str(), star + PlanetNameEN[n - 100].str());
    for (int32_t n = 1; n <= AsterismCapacity; ++n) {
        // Asterisms stop at the first empty Chinese name. Deep-sky entries below skip an empty
        // English name and go on.
        if (m.Asterisms[n].NameCN.empty()) break;
        AddObject(200 + n, m.Asterisms[n].NameCN.str(), std::string());
    }
    for (int32_t n = 1; n <= DeepSkyCapacity; ++n) {
        const TNameRecord& name = m.DeepSkyNames[n];
        if (name.NameEN.empty()) continue;
        // For Messier objects the formatted designation goes in the first column and the Chinese
        // name in the second.
        AddObject(1000 + n, MessierCaption(name.NameEN.view()), name.NameCN.str());
    }
    Filling = false;
    SortObjectList();
    // Wide enough for the longest names, within the designed total width
    // when the names allow.
    ListViewConst->resizeColumnToContents(0);
    ListViewConst->resizeColumnToContents(1);
    // The first column is at least 70 px. The second grows to fill 230 px in total: a 90 px first
    // column leaves at least 140 px for the second, and anything wider keeps its contents width.
    int first = std::max(70, ListViewConst->columnWidth(0));
    ListViewConst->setColumnWidth(0, first);
    ListViewConst->setColumnWidth(1, std::max(70 + 160 - first, ListViewConst->columnWidth(1)));
}

int TFormStarTool::ListViewConstCompare(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const {
    if (Filling) return 0;
    // A fixed rank keeps the order consistent: constellations first, every
    // other kind after them by text.
    auto rank = [](int32_t id) { return id < 100 ? 0 : 1; };
    int ra = rank(ItemId(a)), rb = rank(ItemId(b));
    if (ra != rb) return ra < rb ? -1 : 1;
    // CompareText runs on the stored CP936 bytes of SortColumn.
    return rtl::CompareText(ItemText(a, SortColumn), ItemText(b, SortColumn));
}

void TFormStarTool::SortObjectList() {
    if (Filling) return;
    dlg::SortRows(ListViewConst, [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return ListViewConstCompare(a, b) < 0;
    });
}

// Clicking a column again sorts it the same way; there is no reverse order.
void TFormStarTool::ListViewConstColumnClick(int Column) {
    SortColumn = Column;
    SortObjectList();
}

// ---------------------------------------------------------------------------
// Choosing an object

void TFormStarTool::SelectConstellation() {
    // Constellation ids index Constellations directly, since they run from 1 to 88.
    const TGroupRecord& g = SkyModel->Constellations[SelectedId];
    EditConstName->setText(dlg::Qs(g.NameCN.view()));
    SkyModel->TargetRA = g.RA;
    SkyModel->TargetDec = g.Dec;
}

void TFormStarTool::SelectPlanet() {
    // A body's Lon and Lat are written into the target's RA and Dec fields.
    const TSkyPoint& p = SkyModel->Bodies[SelectedId - 100];
    EditConstName->setText(dlg::Qs(PlanetNameCN[SelectedId - 100].view()));
    SkyModel->TargetRA = p.Lon;
    SkyModel->TargetDec = p.Lat;
}

void TFormStarTool::SelectAsterism() {
    const TGroupRecord& g = SkyModel->Asterisms[SelectedId - 200];
    EditConstName->setText(dlg::Qs(g.NameCN.view()));
    SkyModel->TargetRA = g.RA;
    SkyModel->TargetDec = g.Dec;
}

void TFormStarTool::SelectMessier() {
    const TSkyPoint& p = SkyModel->DeepSky[SelectedId - 1000];
    EditConstName->setText(dlg::Qs(SkyModel->DeepSkyNames[SelectedId - 1000].NameEN.view()));
    SkyModel->TargetRA = p.Lon;
    SkyModel->TargetDec = p.Lat;
}

void TFormStarTool::SelectByKind() {
    // The ranges do not overlap, so the order of the tests does not change which kind is chosen.
    int32_t id = SelectedId;
    if (id >= MessierFirst && id <= MessierLast)
        SelectMessier();
    else if (id >= AsterismFirst && id <= AsterismLast)
        SelectAsterism();
    else if (id >= PlanetFirst && id <= PlanetLast)
        SelectPlanet();
    else if (id >= ConstellationFirst && id <= ConstellationLast)
        SelectConstellation();
    else
        // An id of no kind the tool offers (a programme can leave 0): no
        // name, and the target stays where it was.
        EditConstName->clear();
}

// An item without an id is ignored. Update runs after the target is set so that TargetX, TargetY
// and TargetZ describe the new target. The altitude comes from AngleOf of the horizontal length
// and Z; below zero, the hint is shown.
void TFormStarTool::ListViewConstClick() {
    QList<QTreeWidgetItem*> sel = ListViewConst->selectedItems();
    if (sel.isEmpty()) return;
    int32_t id = ItemId(sel.first());
    if (id == 0) return;
    SelectedId = id;
    SkyModel->TargetId = id;
    SelectByKind();
    SkyModel->Update();
    const TCorvela& m = *SkyModel;
    double alt = static_cast<double>(
        NormPi(AngleOf(std::sqrt(m.TargetX * m.TargetX + m.TargetY * m.TargetY), m.TargetZ)));
    if (alt < 0)
        LabelConstHint->setText(QStringLiteral("在地平线下！"));
    else
        LabelConstHint->clear();
}

void TFormStarTool::SelectSun() {
    // The search starts at row 1 and wraps to row 0 last: with five rows it visits 1, 2, 3, 4, 0.
    // An empty list never enters the loop, so nothing is divided by zero.
    const std::string sun = Cp("★太阳");
    int count = ListViewConst->topLevelItemCount();
    for (int k = 0; k < count; ++k) {
        QTreeWidgetItem* item = ListViewConst->topLevelItem((k + 1) % count);
        if (ItemText(item, 0).starts_with(sun)) {
            ListViewConst->setCurrentItem(item);
            item->setSelected(true);
            ListViewConst->scrollToItem(item);
            // Selecting from code does not pass through the viewport filter, so the click handler
            // is called directly to set the target.
            ListViewConstClick();
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Preview, opening, buttons

void TFormStarTool::ListBox1Click() {
    QList<QListWidgetItem*> sel = ListBox1->selectedItems();
    // Nothing happens without a selection or a Lecture.
    if (sel.isEmpty() || !Lecture) return;
    ProgramName = dlg::ItemText(ListBox1, ListBox1->row(sel.first())) + ".shw";
    // Cleared first: a file that cannot be read leaves no other's preview.
    Memo1->clear();
    Lecture->LoadHeader(Cp(".\\天文节目\\") + ProgramName);
    QStringList lines;
    lines << dlg::Qs(Lecture->Title.view()) << QString();
    // LineCount is clamped to 0..LectureHeaderLineCapacity, so a bad header cannot index past
    // Lines. The lines are taken from index 1.
    int count = std::clamp<int32_t>(Lecture->LineCount, 0, LectureHeaderLineCapacity);
    for (int i = 1; i <= count; ++i) lines << dlg::Qs(Lecture->Lines[i].view());
    lines << QString() << dlg::Qs(Lecture->Author.view());
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // The spacing is merged into every block after setPlainText has replaced the text.
    QTextBlockFormat spaced;
    spaced.setLineHeight(kPreviewLineHeightPercent, QTextBlockFormat::ProportionalHeight);
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(spaced);
}

// The programme list is read again on every showing. The object list is filled only while it has
// at most one row.
void TFormStarTool::FormShow() {
    FillProgramList();
    ToolResult = 0;
    SortColumn = 0;
    if (ListViewConst->topLevelItemCount() <= 1) FillObjectList();
    // When tracking, or when the find mode already has a choice, the selection follows the model's
    // TargetId. Otherwise the name box is cleared.
    if (SkyModel->AutoTrack || (RadioButtonMove->isChecked() && SelectedId > 0)) {
        SelectedId = SkyModel->TargetId;
        SelectByKind();
    } else {
        EditConstName->clear();
    }
    // Only units 1..3 pick a radio button; any other value leaves the previous one checked.
    switch (TimeStepUnit) {
    case 1:
        RadioButtonMinute->setChecked(true);
        break;
    case 2:
        RadioButtonDay->setChecked(true);
        break;
    case 3:
        RadioButtonYear->setChecked(true);
        break;
    default:
        break;
    }
    EditUnit->setText(QString::number(TimeStepAmount));
    LabelConstHint->clear();
}

void TFormStarTool::Button1Click() {
    // The programme page always answers 1, whether or not a file is selected. ProgramName keeps
    // the last file clicked.
    if (PageControl1->currentIndex() == 0) {
        ToolResult = 1;
    } else {
        // AutoTrack changes only when OK is pressed on the object and time page.
        SkyModel->AutoTrack = CheckBoxLock->isChecked();
        if (RadioButtonMove->isChecked()) {
            ToolResult = 2;
        } else {
            ToolResult = 3;
            if (RadioButtonMinute->isChecked())
                TimeStepUnit = 1;
            else if (RadioButtonDay->isChecked())
                TimeStepUnit = 2;
            else if (RadioButtonYear->isChecked())
                TimeStepUnit = 3;
            // Any amount is taken as typed; the arrows keep to 1..10000.
            TimeStepAmount = dlg::FieldInteger({EditUnit, "时间单位", "1～10000之间的整数"});
        }
    }
    accept();
}

void TFormStarTool::Button6Click() {
    ToolResult = 0;
    reject();
}

// Nothing happens when no FindProc has been set.
void TFormStarTool::Button2Click() {
    if (FindProc) FindProc(SelectedId, CheckBox1->isChecked());
}

void TFormStarTool::RadioButtonTimeClick() {
    GroupBox1->setEnabled(true);
}

// Find mode disables the time settings. If no object is selected, the Sun is chosen so that there
// is a target.
void TFormStarTool::RadioButtonMoveClick() {
    GroupBox1->setEnabled(false);
    if (ListViewConst->selectedItems().isEmpty()) SelectSun();
}

void TFormStarTool::CheckBoxLockClick() {
    // Locking with no selection also chooses the Sun, so there is something to lock on.
    if (CheckBoxLock->isChecked() && ListViewConst->selectedItems().isEmpty()) SelectSun();
}
