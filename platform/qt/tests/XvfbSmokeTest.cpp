// Smoke test of the real window on an X server, with Chinese text drawn by
// the canvas. Skips on any other platform; CI runs it under xvfb-run, as in
//   xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb
//     CORVELA_SMOKE_SHOT=/tmp/sky.png build/bin/platform_qt_tests
//     --gtest_filter='XvfbSmoke.*'
// (one command line).
#include "Application.h"
#include "Canvas.h"
#include "FrameTimer.h"
#include "SkyWindow.h"
#include "TestSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace plat;

// Skipped off X, unless the run asked for X (CI's run under xvfb-run): then
// a missing server is a failure, not a pass. On the offscreen platform these
// are the suite's own copies of the cases, always skipped.
#define REQUIRE_X_SERVER()                                                                         \
    do {                                                                                           \
        if (QGuiApplication::platformName() == "xcb") break;                                       \
        if (std::getenv("CORVELA_REQUIRE_X") && QGuiApplication::platformName() != "offscreen")    \
            FAIL() << "no X server";                                                               \
        GTEST_SKIP() << "needs an X server";                                                       \
    } while (0)

TEST(XvfbSmoke, ChineseTextInTheRealWindow) {
    REQUIRE_X_SERVER();
    SkyWindow w;
    w.PlaceOnDesktop();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    Surface& s = w.BackSurface();
    s.fill(ColorRefToXrgb(RGB(0, 0, 50)));
    Canvas c(s);
    c.Brush.SetStyle(bsClear);
    c.Font.Color = RGB(255, 255, 255);
    c.TextOut(20, 20, "\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF"); // 天文节目
    c.Font.Color = RGB(255, 204, 0);
    c.TextOut(20, 40, "\xB1\xB1\xB6\xB7\xC6\xDF\xD0\xC7 Big Dipper"); // 北斗七星
    c.Brush.SetColor(RGB(0, 64, 0));                                  // opaque box
    c.Font.Color = RGB(0, 255, 255);
    c.TextOut(20, 60, "\xD0\xC7\xD7\xF9 Orion 08:30"); // 星座
    c.Font.Name = "Symbol";
    c.Brush.SetStyle(bsClear);
    c.TextOut(20, 80, "abgd");
    c.Pen.Color = RGB(255, 0, 0);
    c.MoveTo(0, 599);
    c.LineTo(800, 0);
    c.Brush.SetStyle(bsClear);
    c.Pen.Color = RGB(0, 255, 0);
    c.Ellipse(300, 200, 500, 400);
    c.Release();
    w.Flip();
    plat::test::Pump(100);

    // What the X server shows in the window is the surface, pixel for pixel.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(origin, WindowOrigin(QGuiApplication::primaryScreen()->geometry(), w.size()));
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if ((screen.pixel(origin.x() + x, origin.y() + y) & 0xFFFFFF) != s.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);

    // Kept only where asked for: no fixed name in the shared temporary folder.
    const char* shot = std::getenv("CORVELA_SMOKE_SHOT");
    if (shot) {
        EXPECT_TRUE(screen.save(QString::fromUtf8(shot)));
    }
    // The frame loop runs in the real window: shown, it is active.
    FrameTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetEnabled(true);
    plat::test::Pump(300);
    EXPECT_TRUE(Application::Instance().IsActive());
    EXPECT_GE(ticks, 5);

    // A modal dialog of ours takes the focus from the window: no
    // deactivation, and the ticks go on behind it.
    {
        int deactivations = 0, ticksInDialog = 0;
        Application::Instance().OnDeactivate = [&] { ++deactivations; };
        QDialog dialog;
        timer.OnTimer = [&] {
            if (dialog.isVisible()) ++ticksInDialog;
        };
        QTimer::singleShot(500, &dialog, &QDialog::accept);
        dialog.exec();
        timer.OnTimer = [&] { ++ticks; }; // the dialog is not to outlive its scope
        plat::test::Pump(300);            // the focus back to the window
        Application::Instance().OnDeactivate = nullptr;
        EXPECT_EQ(deactivations, 0);
        EXPECT_GE(ticksInDialog, 5);
        EXPECT_TRUE(Application::Instance().IsActive());
        w.activateWindow();
        plat::test::Pump(100);
    }

    // Real key and mouse events from the X server, when xdotool is there.
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (!xdotool.isEmpty()) {
        std::vector<uint16_t> keys;
        std::vector<std::string> mouse;
        w.OnKeyDown = [&](uint16_t& key, bool) { keys.push_back(key); };
        w.OnMouseDown = [&](int b, int x, int y) {
            mouse.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                            std::to_string(y));
        };
        w.OnMouseUp = [&](int b, int x, int y) {
            mouse.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," +
                            std::to_string(y));
        };
        const auto run = [&](const QStringList& args) {
            QProcess p;
            p.start(xdotool, args);
            ASSERT_TRUE(p.waitForFinished(5000));
            plat::test::Pump(100);
        };
        run({"key", "--delay", "20", "r", "ctrl+r", "F1", "KP_8", "Right"});
        // xdotool presses NumLock (144) itself to type the keypad's 8.
        std::erase(keys, uint16_t{144});
        EXPECT_EQ(keys, (std::vector<uint16_t>{82, 17, 82, 112, 104, 39}));
        // NumLock changed while the keypad's 8 is held: its release still
        // lets it go.
        run({"keydown", "KP_8"});
        EXPECT_FALSE(w.HeldKeys().empty());
        run({"key", "Num_Lock", "keyup", "KP_8"});
        EXPECT_TRUE(w.HeldKeys().empty());
        run({"key", "Num_Lock"});
        const QString x = QString::number(origin.x() + 10), y = QString::number(origin.y() + 20);
        run({"mousemove", x, y, "mousedown", "3", "mousemove", "5", "5", "mouseup", "3"});
        ASSERT_EQ(mouse.size(), 2u);
        EXPECT_EQ(mouse[0], "down 1 10,20");
        // Released outside the window: still delivered, in client coordinates.
        EXPECT_EQ(mouse[1],
                  "up 1 " + std::to_string(5 - origin.x()) + "," + std::to_string(5 - origin.y()));
    }

    if (shot) std::printf("screenshot: %s (window at %d,%d)\n", shot, origin.x(), origin.y());
}

// Under X without a window manager nobody acts on the full-screen state:
// the window stayed 800 x 600 while the option asked for the whole screen.
TEST(XvfbSmoke, FullScreenTakesTheScreenWithoutAWindowManager) {
    REQUIRE_X_SERVER();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SkyWindow w;
    w.SetFullScreen(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    plat::test::Pump(200);
    EXPECT_EQ(w.frameGeometry(), screen);
    const QRect view = w.ViewRect();
    EXPECT_EQ(view.center(), QRect(QPoint(0, 0), screen.size()).center());
    EXPECT_TRUE(view.width() == screen.width() || view.height() == screen.height());
}
