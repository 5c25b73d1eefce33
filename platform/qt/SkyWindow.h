// The sky view's window: a borderless 800x600 window (or full screen) that
// shows the back surface and hands mouse and key input to the form's
// handlers, keys as Windows virtual-key codes.
#pragma once

#include "Surface.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

class QKeyEvent;

namespace plat {

// Mouse buttons as the handlers number them.
constexpr int mbLeft = 0, mbRight = 1, mbMiddle = 2;

// Where a window of the given size goes on a desktop: at (0, 0) on a
// desktop exactly 800 pixels wide, centred otherwise.
QPoint WindowOrigin(const QRect& desktop, QSize window);

class SkyWindow : public QWidget {
    Q_OBJECT
public:
    explicit SkyWindow(QWidget* parent = nullptr);
    ~SkyWindow() override;

    // The window's own surface; Flip shows it at once.
    Surface& BackSurface() { return surface_; }
    void Flip();
    // Shows frame at once, without copying it: the window paints from it,
    // on later exposures too, until another surface is flipped. frame must
    // outlive that. With changed, only that part of frame is new since it
    // was last shown (all of it when frame was not the one shown).
    void Flip(const Surface& frame);
    void Flip(const Surface& frame, const QRect& changed);
    // The surface the window paints from.
    const Surface& Shown() const { return *shown_; }
    // Ready to draw: the window has been shown and not finalised.
    bool CanDraw() const { return initialized_ && isVisible(); }

    // Full screen shows the view centred on black, as large as the screen's
    // shape allows (see ViewRect); windowed it is a borderless 800x600
    // window placed by WindowOrigin.
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }
    void PlaceOnDesktop();
    // Width of the primary screen's desktop, in pixels.
    static int DesktopWidth();

    // Cursor slot of ScreenCursors (crDefault, crNone, 1..).
    void SetCursorSlot(int slot);
    int CursorSlot() const { return cursorSlot_; }

    // Keys held down now (virtual-key codes; repeats do not count). Cleared
    // when the window loses the focus.
    const std::set<uint16_t>& HeldKeys() const { return heldKeys_; }
    void ReleaseAllKeys() {
        heldKeys_.clear();
        heldByKey_.clear();
    }

    // The form's handlers; each runs under the error guard. The key handler
    // sees every key-down of this window first, auto-repeats included and
    // flagged as such.
    std::function<void()> OnInitialize;
    std::function<void()> OnFinalize;
    std::function<void(uint16_t& key, bool repeat)> OnKeyDown;
    std::function<void(int button, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int button, int x, int y)> OnMouseUp;

    // Where the view is drawn inside the window, in window coordinates; the
    // mouse is mapped back through the same rectangle. Full screen it is the
    // largest 4:3 rectangle the window holds, centred.
    QRect ViewRect() const;
    // The view is scaled by a fraction (drawn smoothly) rather than by a
    // whole factor (pixels repeated).
    bool SmoothScaling() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PressHeldKey(const QKeyEvent& e, uint16_t code);
    void ReleaseHeldKey(const QKeyEvent& e, uint16_t code);

    QPoint ToView(QPointF windowPos) const;
    void Finalize();

    Surface surface_;
    const Surface* shown_ = &surface_;
    QImage image_; // wraps shown_'s pixels, no copy
    bool initialized_ = false;
    bool fullScreen_ = false;
    int cursorSlot_ = 0;
    std::set<uint16_t> heldKeys_;
    // The code each held physical key went down with: its release may name
    // another (a keypad key after NumLock changed).
    std::map<uint32_t, uint16_t> heldByKey_;
    std::map<uint16_t, quint64> lastRelease_; // event time of each key's last release
};

} // namespace plat
