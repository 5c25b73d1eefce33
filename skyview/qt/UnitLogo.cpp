/*
 * Builds the splash, a fixed 430 by 264 frameless window whose raised frame holds the embedded
 * start picture, and shows it centred and painted before start-up goes on.
 */
#include "UnitLogo.h"

#include "DialogSupport.h"
#include "EmbeddedResources.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPixmap>

TFormLogo* FormLogo = nullptr;

TFormLogo::TFormLogo(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(430, 264);
    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 430, 264);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(5);
    Image1 = new QLabel(Panel1);
    // The picture sits inside the 5-pixel frame line: 5 + 420 + 5 = 430 wide and 5 + 254 + 5 = 264
    // high.
    Image1->setGeometry(5, 5, 420, 254);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A picture that fails to load goes to dlg::Handle, so construction still finishes.
    dlg::Handle(
        [this] { Image1->setPixmap(dlg::Picture(FindEmbeddedResource("Splash"), "Splash")); });
}

void TFormLogo::ShowAndPaint() {
    show();
    dlg::CentreOnScreen(this);
    raise();
    // Start-up goes on without returning to the event loop for a while:
    // let the window appear and paint now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
