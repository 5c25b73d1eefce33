/*
 * Builds the about box once, from fixed-position labels, an embedded logo picture and two
 * read-only address fields, and shows it modally through Execute. The close button accepts the
 * dialog. keyPressEvent swallows Escape, so only that button, Enter on it as the default button,
 * or the window frame can close the box. On each showing, focus goes to the button.
 */
#include "UnitAbout.h"

#include "DialogSupport.h"
#include "EmbeddedResources.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

#ifndef CORVELA_VERSION
// A build that defines no version shows 0.0.0.
#define CORVELA_VERSION "0.0.0"
#endif

TFormAbout* FormAbout = nullptr;

namespace {

// Each label is placed at a fixed point and sized to its text, so the layout needs no widths.
QLabel* Label(const QString& text, QWidget* parent, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// An address to read and copy, not a link: blue, underlined, no frame, on
// the dialog's own colour.
QLineEdit* Address(const QString& text, QWidget* parent, int x, int y, int w) {
    // The field has a fixed height of 22. It is read-only and takes focus only on a click, so the
    // text can be selected and copied but Tab skips it. The cursor is put at 0 so the start of a
    // long address stays in view.
    auto* e = new QLineEdit(text, parent);
    e->setGeometry(x, y, w, 22);
    e->setReadOnly(true);
    e->setFrame(false);
    QFont f = dlg::FormFont(QStringLiteral("宋体"), 13);
    f.setUnderline(true);
    e->setFont(f);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Text, Qt::blue);
    e->setPalette(p);
    e->setCursor(Qt::IBeamCursor);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setCursorPosition(0);
    return e;
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    dlg::SetUpDialog(this, QStringLiteral("Tavrin工作室"), 453, 289);

    Image1 = new QLabel(this);
    Image1->move(24, 24);
    // The picture is loaded inside dlg::Handle, and the label is then sized to the picture.
    dlg::Handle([this] {
        Image1->setPixmap(dlg::Picture(FindEmbeddedResource("AboutLogo"), "AboutLogo"));
        Image1->adjustSize();
    });

    Label1 = Label(QStringLiteral("Tavrin工作室"), this, 168, 32);
    Label1->setFont(dlg::FormFont(QStringLiteral("华文琥珀"), 21));
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0xFF));
        Label1->setPalette(p);
    }
    // Sized again because the larger font needs more room than the first sizing in Label gave it.
    Label1->adjustSize();
    Label2 = Label(QStringLiteral("Qorvane  " CORVELA_VERSION), this, 168, 64);
    Label6 = Label(QStringLiteral("（标准版）"), this, 288, 64);
    Label4 = Label(QStringLiteral("工作室网址："), this, 152, 136);
    Edit1 = Address(QStringLiteral("http://www.tavrin.example.com"), this, 240, 136, 201);
    Label5 = Label(QStringLiteral("电子邮件："), this, 166, 168);
    Edit2 = Address(QStringLiteral("studio@tavrin.example.com"), this, 240, 168, 193);
    Label3 = Label(QStringLiteral("版权所有 (C) 2024-2026 Tavrin工作室"), this, 32, 208);

    Button1 = new QPushButton(QStringLiteral("关闭"), this);
    Button1->setGeometry(344, 240, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormAbout::Button1Click));
}

void TFormAbout::Button1Click() {
    accept();
}

void TFormAbout::Execute() {
    exec();
}

void TFormAbout::showEvent(QShowEvent* e) {
    // The close button gets focus when the box appears, so Enter presses it.
    dlg::FormShown(this, e, [this] { Button1->setFocus(); });
    QDialog::showEvent(e);
}

void TFormAbout::keyPressEvent(QKeyEvent* e) {
    // "关闭", Enter or the frame close the box; Escape does not.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}
