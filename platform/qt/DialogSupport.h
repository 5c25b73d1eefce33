// Small helpers shared by the dialogs of both programs: text crossing into and out
// of widgets, the dialogs' font, lists kept in the system's text order, number
// fields read with messages that name them, and the error box around event
// handlers.
#pragma once

#include "Application.h"
#include "RunTime.h"

#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemDelegate;
class QAbstractItemView;
class QComboBox;
class QDialog;
class QFont;
class QLineEdit;
class QListWidget;
class QPixmap;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dlg {

// CP936 text shown in a widget, and widget text back to CP936.
QString Qs(std::string_view cp936);
std::string Gb(const QString& text);

// A font the forms name by its Windows family ("宋体", "楷体_GB2312", "隶书",
// "华文琥珀") with a character height in pixels, on the installed face that
// stands in for it (see Application::InstallFontSubstitutes).
QFont FormFont(const QString& family, int pixelSize);

// "宋体" with a character height of 14 pixels unless another is given.
void UseDialogFont(QWidget* w, int pixelHeight = 14);

// A dialog with a fixed border: its caption, its font ("宋体" of the given
// character height) and its client size, with no context-help button.
void SetUpDialog(QDialog* d, const QString& caption, int clientWidth, int clientHeight,
                 int fontHeight = 14);

// A form's picture from its file bytes (PNG and the other formats Qt
// reads); raises ECorvelaError naming the picture when the bytes are
// missing (nullptr) or hold no picture.
QPixmap Picture(const std::vector<uint8_t>* bytes, const std::string& name);

// Moves a top-level window to the centre of its screen.
void CentreOnScreen(QWidget* w);

// Entries of a sorted list or drop-down list carry their CP936 text: adding
// puts it after the last entry that does not sort after it (rtl::CompareText),
// so equal texts stay in the order they came.
int AddSorted(QListWidget* list, const std::string& cp936);
int AddSorted(QComboBox* box, const std::string& cp936);
// Item delegate for lists and drop-down lists whose rows keep the room of an
// ordinary list between their texts, in any font; owned by parent.
QAbstractItemDelegate* SpacedRows(QObject* parent);

// CP936 text of entry i (empty outside the list) and of the selected entry.
std::string ItemText(const QListWidget* list, int i);
std::string ItemText(const QComboBox* box, int i);
std::string SelectedText(const QComboBox* box);
// Index of the first entry equal to cp936, -1 when there is none.
int IndexOf(const QComboBox* box, const std::string& cp936);

// A number typed into an edit box, and what the messages call it: Name, the
// field as the user knows it ("经度"), and Wanted, what it takes ("0～180之间
// 的度数", "整数"); both UTF-8.
struct TNumberField {
    QLineEdit* Edit;
    const char* Name;
    const char* Wanted;
};

// A field whose text is no number, or a number beyond what the field can
// take. The message (CP936) names the field and what it takes; Handle shows
// it and gives the field the focus.
class EFieldError : public EConvertError {
public:
    EFieldError(const std::string& message, QWidget* field);
    QWidget* Field() const { return field_; }

private:
    QPointer<QWidget> field_;
};

// The field's value; a text that is none, or a value outside Min..Max (for
// numbers: beyond Limit either way, never infinite), raises EFieldError.
int32_t FieldInteger(const TNumberField& f, int64_t Min = std::numeric_limits<int32_t>::min(),
                     int64_t Max = std::numeric_limits<int32_t>::max());
double FieldNumber(const TNumberField& f, double Limit);

// Brings a field into view: the page that holds it shown, the focus in it,
// its text selected.
void FocusField(QWidget* field);

// A report list: rows of columns, one whole row selected at a time, read-only,
// never sorted by the widget itself, the selection kept visible without the
// focus; clickable column headers when asked.
QTreeWidget* MakeReportList(QWidget* parent, int x, int y, int w, int h, bool clickableHeaders);

// Report lists sorted by the dialog's own comparison:
// a stable sort of the rows that keeps the selected and the current row and
// sends no selection signals.
using RowLess = std::function<bool(const QTreeWidgetItem*, const QTreeWidgetItem*)>;
void SortRows(QTreeWidget* list, const RowLess& less);
// The selection keeps its colours while the list has no focus.
void KeepSelectionVisible(QAbstractItemView* list);
// Scrolls the list so that the row's top stands `top` pixels below the top
// of the list's area (as near as the list's length allows).
void ScrollRowTo(QTreeWidget* list, QTreeWidgetItem* row, int top);

// Runs an event handler; an error it raises is shown in the standard error
// box and the program goes on. A field at fault is shown before the box and
// keeps the focus after it.
template <class F> bool Handle(F&& f) {
    QPointer<QWidget> fault;
    bool ok = plat::Guard([&] {
        try {
            f();
        } catch (const EFieldError& e) {
            fault = e.Field();
            FocusField(fault);
            throw;
        }
    });
    if (fault) FocusField(fault);
    return ok;
}

// A slot that runs a form's handler under Handle.
template <class Form> auto Bind(Form* form, void (Form::*handler)()) {
    return [form, handler] { Handle([form, handler] { (form->*handler)(); }); };
}

// A form's part of its showEvent: when the program shows it (not when the
// window system shows it again) it is centred on its screen, then onShow,
// when given, runs under Handle.
void FormShown(QWidget* form, const QShowEvent* e, const std::function<void()>& onShow = {});

} // namespace dlg
