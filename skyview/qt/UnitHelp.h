// The help viewer "使用说明": the section headings of the manual "帮助.txt"
// as a tree on the left, the chosen section's text on the right. The
// contents are built once, when the form is made at start-up, and kept as
// "Content.txt" in the private temporary folder; each section is read from
// the manual again whenever it is shown.
#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

class TFormHelp : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate: errors while the contents are built or loaded are
    // shown in the standard error box, and the viewer works with what it has.
    explicit TFormHelp(QWidget* parent = nullptr);

    // Shows the viewer modally; it has no buttons and closes from its frame.
    void Execute();

    std::string HelpFileName;              // CP936, in the current folder
    std::string ContentsFileName;          // path on disk; empty without a temporary folder
    std::vector<std::string> SectionLines; // CP936, the section being shown

    // ---- Controls -----------------------------------------------------------
    QFrame* Panel1;
    QLabel* Label1;
    QTreeWidget* TreeView1;
    QPlainTextEdit* Memo1;

    // ---- Handlers -----------------------------------------------------------
    void FormCreate();
    void FormShow();
    void TreeView1Change(QTreeWidgetItem* Node);

    // ---- Own operations -----------------------------------------------------
    // Writes the contents file from the help file; nothing without one. A
    // manual that is missing, cannot be read or has no heading is raised as
    // an incomplete installation.
    void BuildContents();
    // Section K of the help file into Memo1; nothing without a help file,
    // nor when its fault was told already.
    void ShowSection(int32_t K);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The tree from the contents as built, or else from the contents file
    // of an earlier start when it is ours.
    void LoadTree();
    // The manual's text. A fault of it is raised the first time only, and
    // nothing is had after that.
    std::optional<std::string> ReadManual();
    // Raises a fault of the manual, and notes that it was told.
    [[noreturn]] void ManualFault(const std::string& Message);

    std::optional<std::string> builtContents_;
    bool manualFaultTold_ = false;
};

// The one help viewer, made at start-up after the other dialogs.
extern TFormHelp* FormHelp;
