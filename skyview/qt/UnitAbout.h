// The about box: the maker's logo and name, the product with its version
// and edition, the maker's web and e-mail addresses and the rights notice.
// Made once at start-up; "关闭" (also Enter) or the frame closes it.
#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    // Shows the box modally until it is closed.
    void Execute();

    // ---- Controls -----------------------------------------------------------
    QLabel* Image1;
    QLabel* Label1; // the maker's full name
    QLabel* Label2; // product and version
    QLabel* Label6; // edition
    QLabel* Label4;
    QLineEdit* Edit1; // web address
    QLabel* Label5;
    QLineEdit* Edit2; // e-mail address
    QLabel* Label3;   // rights notice
    QPushButton* Button1;

    // ---- Handlers -----------------------------------------------------------
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The one about box, made at start-up with the other dialogs.
extern TFormAbout* FormAbout;
