// The shortcut keys "快捷键设置": each function of the sky view's key table
// gets the key the user presses on its row; Reset brings back the built-in
// keys, Save writes the table to Config.dat. Only keys change here: the
// rest of the file is written back as it was read. Created once at start-up.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormShortSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormShortSet(QWidget* parent = nullptr);

    // ---- Controls -----------------------------------------------------------
    QLabel* Label1;
    QTreeWidget* ListView1; // function, key, key code; a row stands for one record
    QPushButton* Button3;   // reset
    QPushButton* Button2;   // save (Enter)
    QPushButton* Button1;   // close (Escape)

    // ---- Handlers -----------------------------------------------------------
    void FormShow();
    // Key: the virtual-key code of a key pressed while the list has the focus.
    void ListView1KeyDown(uint16_t Key);
    void Button3Click();
    void Button2Click();
    void Button1Click();

    // ---- Own operations -----------------------------------------------------
    void RefreshKeyList();

    // Record number of ShortcutKeys a row stands for; 0 for none.
    static int32_t RecordOf(const QTreeWidgetItem* Row);
    // Column 2's text: the character whose code is the key's low byte
    // (CP936); a key whose byte is no character shows its name.
    static std::string KeyText(int32_t Key);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowKey(QTreeWidgetItem* Row, int32_t Key);
};

extern TFormShortSet* FormShortSet;
