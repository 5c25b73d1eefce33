// The star tool "观星": play a programme (with a preview of its header),
// find an object and be taken to it, or let time flow. Created once at
// start-up; its lists, choices and fields persist from one opening to the
// next. The caller sets FindProc, runs Execute and then reads ToolResult,
// SelectedId and ProgramName.
#pragma once

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace dlg {

// Up and down arrows that step the decimal number in their edit box within
// Min..Max, without wrapping and without thousands separators; the Up and
// Down keys in the box step it too.
class UpDown : public QWidget {
public:
    UpDown(QLineEdit* buddy, int min, int max, QWidget* parent);
    void Step(int delta);
    int Position() const { return position_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* buddy_;
    int min_, max_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace dlg

class TFormStarTool : public QDialog {
    Q_OBJECT
public:
    explicit TFormStarTool(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    // ---- Answer and state ---------------------------------------------------
    int32_t SortColumn = 0;
    bool Filling = false;
    int32_t SelectedId = 0;
    // Called by "现在就找" and a double-click in the object list.
    std::function<void(int32_t Id, bool GoTo)> FindProc;
    int32_t ToolResult = 0;  // 0 cancelled, 1 programme, 2 find, 3 time flow
    std::string ProgramName; // CP936, "<entry>.shw", no folder

    // ---- Controls -----------------------------------------------------------
    QTabWidget* PageControl1;
    QWidget* TabSheet3; // programmes
    QListWidget* ListBox1;
    QTextEdit* Memo1;
    QWidget* TabSheet1; // objects and time
    QRadioButton* RadioButtonMove;
    QLineEdit* EditConstName;
    QLabel* LabelConstHint;
    QTreeWidget* ListViewConst;
    QPushButton* Button2;
    QCheckBox* CheckBox1;
    QRadioButton* RadioButtonTime;
    QGroupBox* GroupBox1;
    QLabel* Label13;
    QLineEdit* EditUnit;
    dlg::UpDown* UpDown1;
    QRadioButton* RadioButtonMinute;
    QRadioButton* RadioButtonDay;
    QRadioButton* RadioButtonYear;
    QCheckBox* CheckBoxLock;
    QPushButton* Button1;
    QPushButton* Button6;

    // ---- Handlers -----------------------------------------------------------
    void FormCreate();
    void FormShow();
    void ListBox1Click();
    void ListViewConstClick();
    void ListViewConstColumnClick(int Column);
    // Order of two object-list items: negative when a sorts first. Every
    // constellation comes before every other object; the rest follow the
    // text of the sort column. Nothing is ordered while the list fills.
    int ListViewConstCompare(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;
    void Button1Click();
    void Button6Click();
    void Button2Click();
    void RadioButtonTimeClick();
    void RadioButtonMoveClick();
    void CheckBoxLockClick();

    // ---- Own operations -----------------------------------------------------
    void FillProgramList();
    void FillObjectList();
    void SelectConstellation();
    void SelectPlanet();
    void SelectAsterism();
    void SelectMessier();

    // Object id carried by an item, 0 for none.
    static int32_t ItemId(const QTreeWidgetItem* item);
    // CP936 text of an item's column.
    static std::string ItemText(const QTreeWidgetItem* item, int column);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SortObjectList();
    void SelectByKind();
    void SelectSun();
    QTreeWidgetItem* AddObject(int32_t Id, const std::string& Caption, const std::string& Sub);
};

// The one star tool, made at start-up with the other dialogs.
extern TFormStarTool* FormStarTool;
