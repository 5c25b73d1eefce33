#include "UnitShortSet.h"

#include "DialogSupport.h"
#include "UnitGlobalParm.h"
#include "VirtualKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

TFormShortSet* FormShortSet = nullptr;

namespace {

constexpr int RecordRole = Qt::UserRole;

// Keys that work the dialog itself: save, close, next control.
bool IsDialogKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
           key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TFormShortSet::TFormShortSet(QWidget* parent) : QDialog(parent) {
    dlg::SetUpDialog(this, QStringLiteral("快捷键设置"), 459, 316, 12);

    Label1 = new QLabel(QStringLiteral("设置方法：选中一行，按下打算设置的键即可。"), this);
    Label1->move(8, 10);
    Label1->adjustSize();

    ListView1 = dlg::MakeReportList(this, 8, 30, 443, 238, false);
    ListView1->setColumnCount(3);
    ListView1->setHeaderLabels(
        {QStringLiteral("功能按钮"), QStringLiteral("快捷键"), QStringLiteral("键值")});
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 50);
    ListView1->setColumnWidth(2, 50);
    ListView1->installEventFilter(this);

    Button3 = new QPushButton(QStringLiteral("重置"), this);
    Button3->setGeometry(200, 280, 75, 25);
    Button3->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button2->setGeometry(288, 280, 75, 25);
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setGeometry(376, 280, 75, 25);
    Button1->setAutoDefault(false);

    connect(Button3, &QPushButton::clicked, this, dlg::Bind(this, &TFormShortSet::Button3Click));
    connect(Button2, &QPushButton::clicked, this, dlg::Bind(this, &TFormShortSet::Button2Click));
    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormShortSet::Button1Click));
}

void TFormShortSet::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e, [this] { FormShow(); });
    QDialog::showEvent(e);
}

bool TFormShortSet::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ListView1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!IsDialogKey(k->key())) {
            // A key the platform has no code for cannot be matched later:
            // it is not stored.
            uint16_t code = plat::QtKeyToVirtualKey(k->key(), k->modifiers());
            if (code != 0) dlg::Handle([this, code] { ListView1KeyDown(code); });
        }
        // Not consumed: the list still moves its selection with the key.
    }
    return QDialog::eventFilter(watched, e);
}

int32_t TFormShortSet::RecordOf(const QTreeWidgetItem* Row) {
    return Row ? Row->data(0, RecordRole).toInt() : 0;
}

std::string TFormShortSet::KeyText(int32_t Key) {
    const int low = Key & 0xFF;
    if (low >= 0x20 && low < 0x7F) return std::string(1, static_cast<char>(low));
    // A control code, DEL or a byte that is only half of a GB2312
    // character would show as a missing glyph: such a key shows its name.
    // A code beyond the key codes names no key; it shows nothing, as 0 does.
    const char* name = plat::VirtualKeyName(Key);
    return name ? std::string(name) : std::string();
}

void TFormShortSet::ShowKey(QTreeWidgetItem* Row, int32_t Key) {
    Row->setText(1, dlg::Qs(KeyText(Key)));
    Row->setText(2, QString::number(Key));
}

void TFormShortSet::RefreshKeyList() {
    ListView1->clear();
    for (int32_t n = 1; n <= ShortcutCount; ++n) {
        const TShortcutRecord& r = ShortcutKeys[n];
        if (r.Used != 1) continue;
        auto* row = new QTreeWidgetItem(ListView1);
        row->setText(0, dlg::Qs(r.Caption.view()));
        row->setData(0, RecordRole, n);
        ShowKey(row, r.Key);
    }
}

void TFormShortSet::FormShow() {
    LoadConfig(TConfigLayout::SettingsTool);
    RefreshKeyList();
}

void TFormShortSet::ListView1KeyDown(uint16_t Key) {
    QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* row = selected.first();
    int32_t n = RecordOf(row);
    if (n < 1 || n > ShortcutCount) return;
    ShortcutKeys[n].Key = Key;
    ShowKey(row, Key);
}

void TFormShortSet::Button3Click() {
    SetDefaultShortcutKeys();
    RefreshKeyList();
}

void TFormShortSet::Button2Click() {
    SaveConfig(TConfigLayout::SettingsTool);
}

void TFormShortSet::Button1Click() {
    close();
}
