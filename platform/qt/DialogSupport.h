// Small helpers shared by the dialogs of both programs: text crossing into and out
// of widgets, the dialogs' font, lists kept in the system's text order, and
// the error box around event handlers.
#pragma once

#include "Application.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractItemView;
class QComboBox;
class QDialog;
class QFont;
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
// CP936 text of entry i (empty outside the list) and of the selected entry.
std::string ItemText(const QListWidget* list, int i);
std::string ItemText(const QComboBox* box, int i);
std::string SelectedText(const QComboBox* box);
// Index of the first entry equal to cp936, -1 when there is none.
int IndexOf(const QComboBox* box, const std::string& cp936);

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
// box and the program goes on.
template <class F> bool Handle(F&& f) {
    return plat::Guard(std::forward<F>(f));
}

// A slot that runs a form's handler under Handle.
template <class Form> auto Bind(Form* form, void (Form::*handler)()) {
    return [form, handler] { Handle([form, handler] { (form->*handler)(); }); };
}

} // namespace dlg
