/*
 * Serves the dialogs of both programs. Text moves between CP936 and QString through Qs and Gb, and
 * list entries carry their CP936 bytes so they read back exactly. Number fields are read by one
 * parse path that turns every refusal into an EFieldError naming the field. Sorted lists insert by
 * binary search on rtl::CompareText. Report lists are built, sorted and scrolled with their
 * selection kept. Dialog fonts go through FormFont, which installs the font substitutes on its
 * first call.
 */
#include "DialogSupport.h"

#include "RunTime.h"
#include "TextCodec.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace dlg {

namespace {

// The role, above Qt's user roles, under which list items keep their CP936 bytes.
constexpr int TextRole = Qt::UserRole + 100;

// Copies with the explicit size, so embedded zero bytes survive in both directions.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string FromBytes(const QVariant& v) {
    QByteArray b = v.toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Position after the last entry that does not sort after text.
template <class TextAt> int SortedPosition(int count, const std::string& text, TextAt at) {
    // Upper-bound search. For entries A, B, B, C and text B, lo moves past both Bs because a
    // compare of 0 counts as "not after", giving 3. A new equal text therefore lands behind the
    // existing ones.
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (rtl::CompareText(at(mid), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Longer texts are cut in the message.
constexpr qsizetype kQuotedChars = 24;

std::string Quoted(const QString& text) {
    // A text longer than 24 characters is cut: 30 characters become the first 24 plus an ellipsis.
    // The result is put in curly quotes and converted to CP936.
    QString t = text.size() > kQuotedChars ? text.left(kQuotedChars) + u'…' : text;
    return Gb(QStringLiteral("“") + t + QStringLiteral("”"));
}

// The message is the field's name, what it takes, then the reason. It goes to CP936 and carries
// the edit box, so Handle can focus it.
[[noreturn]] void Refuse(const TNumberField& f, const std::string& why) {
    throw EFieldError(rtl::Utf8ToCp936(std::string(f.Name) + "须填写" + f.Wanted + "，") + why +
                          rtl::Utf8ToCp936("。"),
                      f.Edit);
}

[[noreturn]] void RefuseText(const TNumberField& f, const char* kind) {
    QString text = f.Edit->text();
    // A blank or whitespace-only text gets its own reason instead of a quoted empty string.
    if (text.trimmed().isEmpty()) Refuse(f, rtl::Utf8ToCp936("不能空着"));
    Refuse(f, Quoted(text) + rtl::Utf8ToCp936(kind));
}

[[noreturn]] void RefuseSize(const TNumberField& f) {
    Refuse(f, Quoted(f.Edit->text()) + rtl::Utf8ToCp936("超出范围"));
}

// Written as the field's kind of number, only too large for it.
bool IntegerTooLarge(std::string_view t) {
    // After leading blanks and one sign, nothing but digits: "-99999999999" counts as too large,
    // while "12a" does not.
    t = rtl::TrimLeft(t);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

bool NumberTooLarge(std::string_view t) {
    t = rtl::Trim(t);
    // std::from_chars takes a leading '-' but not a '+', so the plus sign is dropped first.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    double v;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Only a whole text that parses yet overflows counts: "1e999" is too large, "1e999x" is not.
    return ec == std::errc::result_out_of_range && end == t.data() + t.size();
}

// The field's text by parse; a text it refuses is told as too large when it
// is written as a number, else as what it is not (kind).
template <class Parse>
auto Read(const TNumberField& f, Parse parse, bool (*tooLarge)(std::string_view),
          const char* kind) {
    // The text is converted to CP936 before parsing. Both refusal paths throw, so control never
    // leaves the catch block normally.
    std::string t = Gb(f.Edit->text());
    try {
        return parse(t);
    } catch (const EConvertError&) {
        if (tooLarge(t)) RefuseSize(f);
        RefuseText(f, kind);
    }
}

class RowSpacing : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A row is at least the font's height plus 6 pixels tall.
        s.setHeight(std::max(s.height(), option.fontMetrics.height() + kRowGap));
        return s;
    }

private:
    static constexpr int kRowGap = 6;
};

} // namespace

QAbstractItemDelegate* SpacedRows(QObject* parent) {
    return new RowSpacing(parent);
}

EFieldError::EFieldError(const std::string& message, QWidget* field)
    : EConvertError(message), field_(field) {}

int32_t FieldInteger(const TNumberField& f, int64_t Min, int64_t Max) {
    int32_t v = Read(f, rtl::StrToInt, IntegerTooLarge, "不是整数");
    // Read already refused values beyond int32. This check applies the caller's narrower bounds
    // and gives the same out-of-range message.
    if (v < Min || v > Max) RefuseSize(f);
    return v;
}

double FieldNumber(const TNumberField& f, double Limit) {
    double v = Read(f, rtl::StrToFloat, NumberTooLarge, "不是数");
    // Written as a negated test, so NaN is refused as well, since every comparison with NaN is
    // false. Infinity is refused whenever Limit is finite.
    if (!(std::fabs(v) <= Limit)) RefuseSize(f);
    return v;
}

void FocusField(QWidget* field) {
    if (!field) return;
    // Every tab widget among the ancestors switches to the page holding the field, so nested tab
    // pages all open onto it.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(field)) pages->setCurrentIndex(i);
    field->setFocus(Qt::OtherFocusReason);
    // Only line edits get their text selected. Other widgets just take the focus.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

QString Qs(std::string_view cp936) {
    return QString::fromStdString(rtl::Cp936ToUtf8(cp936));
}

std::string Gb(const QString& text) {
    return rtl::Utf8ToCp936(text.toStdString());
}

QFont FormFont(const QString& family, int pixelSize) {
    // A function-local static runs the substitute installation on the first call only, before the
    // first font is built.
    static const bool mapped = [] {
        plat::Application::InstallFontSubstitutes();
        return true;
    }();
    (void)mapped;
    QFont f(family);
    f.setPixelSize(pixelSize);
    // The display face is a heavy one; its stand-in is drawn bold to match.
    if (family == QStringLiteral("华文琥珀")) f.setWeight(QFont::Black);
    return f;
}

void UseDialogFont(QWidget* w, int pixelHeight) {
    w->setFont(FormFont(QStringLiteral("宋体"), pixelHeight));
}

void SetUpDialog(QDialog* d, const QString& caption, int clientWidth, int clientHeight,
                 int fontHeight) {
    d->setWindowTitle(caption);
    UseDialogFont(d, fontHeight);
    d->setFixedSize(clientWidth, clientHeight);
    // Adds the fixed-size hint and drops the context-help button while keeping the other flags.
    d->setWindowFlags((d->windowFlags() | Qt::MSWindowsFixedSizeDialogHint) &
                      ~Qt::WindowContextHelpButtonHint);
}

QPixmap Picture(const std::vector<uint8_t>* bytes, const std::string& name) {
    QPixmap picture;
    // Missing bytes and bytes that hold no picture raise the same error naming the picture.
    if (!bytes || !picture.loadFromData(bytes->data(), static_cast<uint>(bytes->size())))
        throw ECorvelaError("Picture not found: " + name);
    return picture;
}

void CentreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect area = s->availableGeometry();
    QRect frame = w->frameGeometry();
    // Shifts the window by the gap between the centres. With an area centre of (960,540), a frame
    // centre of (300,200) and a position of (100,50), the window moves to (760,390).
    w->move(area.center() - frame.center() + w->pos());
}

void FormShown(QWidget* form, const QShowEvent* e, const std::function<void()>& onShow) {
    // Spontaneous show events come from the window system, for example on restore. Only shows the
    // program asks for centre the form and run onShow.
    if (e->spontaneous()) return;
    CentreOnScreen(form);
    if (onShow) Handle(onShow);
}

int AddSorted(QListWidget* list, const std::string& cp936) {
    int pos = SortedPosition(list->count(), cp936, [list](int i) { return ItemText(list, i); });
    auto* item = new QListWidgetItem(Qs(cp936));
    // The exact CP936 bytes are kept beside the displayed text, so ItemText does not depend on a
    // round trip through UTF-8.
    item->setData(TextRole, Bytes(cp936));
    list->insertItem(pos, item);
    return pos;
}

int AddSorted(QComboBox* box, const std::string& cp936) {
    int pos = SortedPosition(box->count(), cp936, [box](int i) { return ItemText(box, i); });
    // For combo boxes the bytes go in as the item's user data, which ItemText reads back.
    box->insertItem(pos, Qs(cp936), Bytes(cp936));
    return pos;
}

std::string ItemText(const QListWidget* list, int i) {
    const QListWidgetItem* item = list->item(i);
    return item ? FromBytes(item->data(TextRole)) : std::string();
}

std::string ItemText(const QComboBox* box, int i) {
    // Covers -1, the index of a box with nothing selected, so SelectedText then gives an empty
    // string.
    if (i < 0 || i >= box->count()) return {};
    return FromBytes(box->itemData(i));
}

std::string SelectedText(const QComboBox* box) {
    return ItemText(box, box->currentIndex());
}

int IndexOf(const QComboBox* box, const std::string& cp936) {
    for (int i = 0; i < box->count(); ++i)
        if (ItemText(box, i) == cp936) return i;
    return -1;
}

QTreeWidget* MakeReportList(QWidget* parent, int x, int y, int w, int h, bool clickableHeaders) {
    auto* list = new QTreeWidget(parent);
    list->setGeometry(x, y, w, h);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(clickableHeaders);
    list->header()->setStretchLastSection(false);
    KeepSelectionVisible(list);
    return list;
}

void SortRows(QTreeWidget* list, const RowLess& less) {
    // The same rows stay selected and current: the list says nothing of the
    // moves in between.
    QSignalBlocker quiet(list);
    QTreeWidgetItem* selected = nullptr;
    // Only the first selected row is kept, which is all a single-selection report list can have.
    if (!list->selectedItems().isEmpty()) selected = list->selectedItems().first();
    QTreeWidgetItem* current = list->currentItem();

    std::vector<QTreeWidgetItem*> items;
    items.reserve(static_cast<size_t>(list->topLevelItemCount()));
    while (list->topLevelItemCount() > 0) items.push_back(list->takeTopLevelItem(0));
    // All rows are taken out, reordered with a stable sort so equal rows keep their order, and put
    // back.
    std::stable_sort(items.begin(), items.end(), less);
    list->addTopLevelItems(QList<QTreeWidgetItem*>(items.begin(), items.end()));

    // NoUpdate restores the current row without touching the selection.
    if (current) list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    if (selected) {
        selected->setSelected(true);
        list->scrollToItem(selected);
    }
}

void KeepSelectionVisible(QAbstractItemView* list) {
    QPalette p = list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);
}

void ScrollRowTo(QTreeWidget* list, QTreeWidgetItem* row, int top) {
    if (!row) return;
    // Per-pixel mode makes the scroll bar's value a pixel offset, which the arithmetic below
    // needs.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->scrollToItem(row); // lays the rows out when they are new
    QScrollBar* bar = list->verticalScrollBar();
    // For a row whose top is at 120 and a wanted top of 40, the bar moves 80 pixels down. The bar
    // clamps at its ends.
    bar->setValue(bar->value() + list->visualItemRect(row).top() - top);
}

} // namespace dlg
