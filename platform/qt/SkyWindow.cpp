#include "SkyWindow.h"

#include "Application.h"
#include "Cursors.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// The surface's pixels as a picture, without a copy.
QImage Wrap(const Surface& s) {
    return QImage(reinterpret_cast<const uchar*>(s.pixels()), s.width(), s.height(),
                  s.stride() * static_cast<qsizetype>(sizeof(uint32_t)), QImage::Format_RGB32);
}

int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return -1;
    }
}

} // namespace

QPoint WindowOrigin(const QRect& desktop, QSize window) {
    if (desktop.width() == kViewWidth) return desktop.topLeft();
    return desktop.topLeft() +
           QPoint((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);
}

SkyWindow::SkyWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), surface_(kViewWidth, kViewHeight),
      image_(Wrap(surface_)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setFixedSize(kViewWidth, kViewHeight);
    qApp->installEventFilter(this);
}

SkyWindow::~SkyWindow() {
    qApp->removeEventFilter(this);
}

void SkyWindow::Flip() {
    Flip(surface_);
}

void SkyWindow::Flip(const Surface& frame) {
    Flip(frame, QRect(0, 0, frame.width(), frame.height()));
}

void SkyWindow::Flip(const Surface& frame, const QRect& changed) {
    QRect area = changed;
    if (shown_ != &frame || image_.constBits() != reinterpret_cast<const uchar*>(frame.pixels())) {
        shown_ = &frame;
        image_ = Wrap(frame);
        area = QRect(0, 0, frame.width(), frame.height());
    }
    if (!isVisible() || area.isEmpty()) return;
    const QRect view = ViewRect();
    // Scaled, a changed pixel reaches its neighbours: the whole view then.
    repaint(view.size() == image_.size() ? area.translated(view.topLeft()) : view);
}

void SkyWindow::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    fullScreen_ = on;
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Without a window manager nobody acts on the state: take the
        // screen ourselves.
        if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        PlaceOnDesktop();
    }
}

void SkyWindow::PlaceOnDesktop() {
    if (fullScreen_) return;
    setFixedSize(kViewWidth, kViewHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(WindowOrigin(screen->geometry(), size()));
}

int SkyWindow::DesktopWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

void SkyWindow::SetCursorSlot(int slot) {
    cursorSlot_ = slot;
    setCursor(ScreenCursors::Instance().Cursor(slot));
}

QRect SkyWindow::ViewRect() const {
    if (!fullScreen_ || (width() == kViewWidth && height() == kViewHeight))
        return QRect(0, 0, kViewWidth, kViewHeight);
    // Fit the view into the screen, keeping its shape.
    const int w = std::min(width(), height() * kViewWidth / kViewHeight);
    const int h = w * kViewHeight / kViewWidth;
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

bool SkyWindow::SmoothScaling() const {
    const QRect view = ViewRect();
    return view.width() % kViewWidth != 0 || view.height() % kViewHeight != 0;
}

QPoint SkyWindow::ToView(QPointF windowPos) const {
    const QRect view = ViewRect();
    const QPointF p = windowPos - view.topLeft();
    if (view.width() == kViewWidth) return p.toPoint();
    return QPoint(static_cast<int>(std::floor(p.x() * kViewWidth / view.width())),
                  static_cast<int>(std::floor(p.y() * kViewHeight / view.height())));
}

bool SkyWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const uint16_t code = QtKeyToVirtualKey(keyEvent->key(), keyEvent->modifiers());
    if (code == 0) return false;
    const bool ours = static_cast<QWidget*>(watched)->window() == this;
    if (type == QEvent::KeyRelease) {
        // Releases in our dialogs count too: a key held while one was open
        // goes on repeating here once it closes.
        if (keyEvent->timestamp() != 0) lastRelease_[code] = keyEvent->timestamp();
        if (!ours) return false;
        if (!keyEvent->isAutoRepeat()) ReleaseHeldKey(*keyEvent, code);
        return true;
    }
    if (!ours) return false;
    // The window system's auto-repeat sends a release and a press at one
    // time, and Qt does not always mark the pair as a repeat.
    const auto last = lastRelease_.find(code);
    const bool repeat =
        keyEvent->isAutoRepeat() || (keyEvent->timestamp() != 0 && last != lastRelease_.end() &&
                                     last->second == keyEvent->timestamp());
    if (!keyEvent->isAutoRepeat()) PressHeldKey(*keyEvent, code);
    if (OnKeyDown) {
        uint16_t key = code;
        Guard([&] { OnKeyDown(key, repeat); });
    }
    return true;
}

namespace {

// A key of the keyboard, whatever it means now; events made without a
// scan code (by a program) are told apart by their code alone.
uint32_t PhysicalKey(const QKeyEvent& e, uint16_t code) {
    return e.nativeScanCode() != 0 ? e.nativeScanCode() : 0x10000u + code;
}

} // namespace

void SkyWindow::PressHeldKey(const QKeyEvent& e, uint16_t code) {
    auto [it, added] = heldByKey_.try_emplace(PhysicalKey(e, code), code);
    if (!added && it->second != code) {
        heldKeys_.erase(it->second);
        it->second = code;
    }
    heldKeys_.insert(code);
}

void SkyWindow::ReleaseHeldKey(const QKeyEvent& e, uint16_t code) {
    const auto it = heldByKey_.find(PhysicalKey(e, code));
    if (it != heldByKey_.end()) {
        code = it->second;
        heldByKey_.erase(it);
    }
    // Another physical key may still hold the same code (both Shift keys).
    for (const auto& held : heldByKey_)
        if (held.second == code) return;
    heldKeys_.erase(code);
}

void SkyWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect view = ViewRect();
    // Painted and mapped through the one rectangle: a view filling the
    // window is still scaled to it.
    if (view != rect()) painter.fillRect(rect(), Qt::black);
    if (view.size() == image_.size()) {
        painter.drawImage(view.topLeft(), image_);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, SmoothScaling());
    painter.drawImage(view, image_);
}

void SkyWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A program's window comes up in front with the focus; without a window
    // manager nobody else would give it, and the frame timer waits for it.
    activateWindow();
    if (!initialized_) {
        initialized_ = true;
        if (OnInitialize) Guard(OnInitialize);
    }
}

void SkyWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) Finalize();
}

void SkyWindow::Finalize() {
    if (!initialized_) return;
    initialized_ = false;
    if (OnFinalize) Guard(OnFinalize);
}

void SkyWindow::focusOutEvent(QFocusEvent* event) {
    // The release of a key held now goes to another window: forget them all.
    ReleaseAllKeys();
    QWidget::focusOutEvent(event);
}

void SkyWindow::mousePressEvent(QMouseEvent* event) {
    const int button = ButtonNumber(event->button());
    if (button < 0 || !OnMouseDown) return;
    const QPoint p = ToView(event->position());
    Guard([&] { OnMouseDown(button, p.x(), p.y()); });
}

void SkyWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other.
    mousePressEvent(event);
}

void SkyWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!OnMouseMove) return;
    const QPoint p = ToView(event->position());
    Guard([&] { OnMouseMove(p.x(), p.y()); });
}

void SkyWindow::mouseReleaseEvent(QMouseEvent* event) {
    const int button = ButtonNumber(event->button());
    if (button < 0 || !OnMouseUp) return;
    const QPoint p = ToView(event->position());
    Guard([&] { OnMouseUp(button, p.x(), p.y()); });
}

} // namespace plat
