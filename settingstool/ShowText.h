// A read-only viewer for a text file (the settings tool's readme): one
// viewer per showing, released when it closes.
#pragma once

#include <QDialog>
#include <filesystem>

class QPlainTextEdit;
class QPushButton;
class QWidget;

class TFormShowText : public QDialog {
    Q_OBJECT
public:
    // When the file exists: a new viewer captioned with the file's name shows
    // its lines modally and is released afterwards, whatever happened. A
    // missing file shows nothing; one that cannot be read raises EInOutError
    // and leaves no viewer open.
    static void ShowTextFile(const std::filesystem::path& FileName);

    // ---- Controls -----------------------------------------------------------
    QPlainTextEdit* Memo1; // read-only, wrapping
    QWidget* Panel1;       // the bottom strip with the button
    QPushButton* Button1;  // close (Enter and Escape)

    void Button1Click();

private:
    explicit TFormShowText(QWidget* parent = nullptr);
};

// The viewer being shown; nullptr otherwise.
extern TFormShowText* FormShowText;
