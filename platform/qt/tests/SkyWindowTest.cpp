/*
 * These tests cover SkyWindow, an 800x600 frameless window: placing it on the desktop, showing and
 * flipping its back surface, and delivering the mouse in view coordinates. They also cover fitting
 * and scaling in full screen, errors inside event handlers, and cursor slots from ScreenCursors.
 * They run on Qt's offscreen platform, whose screen is 800 pixels wide. Drawing goes into
 * BackSurface, or into a Surface passed to Flip, and is read back with grab(). ViewRect is the
 * single rectangle used both for painting and for mapping the mouse into 800x600 coordinates.
 */
#include "SkyWindow.h"
#include "Application.h"
#include "Cursors.h"
#include "RunTime.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plat;

TEST(SkyWindowPlace, OriginOnTheDesktop) {
    // WindowOrigin places a desktop exactly 800 wide at its top-left corner and otherwise centres
    // the window with integer halves. For example, 1025x769 gives (225 / 2, 169 / 2) = (112, 84),
    // and the last case adds the desktop's own left edge: 1920 + (1280 - 800) / 2.
    struct Case {
        QRect desktop;
        QPoint origin;
    } cases[] = {
        {QRect(0, 0, 800, 600), QPoint(0, 0)},
        {QRect(0, 0, 800, 800), QPoint(0, 0)},     // exactly 800 wide: top-left
        {QRect(0, 0, 1024, 768), QPoint(112, 84)}, // wider: centred
        {QRect(0, 0, 1025, 769), QPoint(112, 84)},
        {QRect(0, 0, 640, 480), QPoint(-80, -60)}, // the program ends there anyway
        {QRect(1920, 0, 1280, 1024), QPoint(1920 + 240, 212)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowOrigin(c.desktop, QSize(800, 600)), c.origin) << c.desktop.width();
}

TEST(SkyWindowPlace, BorderlessAndPlacedOnTheOffscreenDesktop) {
    SkyWindow w;
    // PlaceOnDesktop sets the frameless flag and the fixed 800x600 size.
    w.PlaceOnDesktop();
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(w.size(), QSize(800, 600));
    // The offscreen platform's screen is 800 pixels wide.
    ASSERT_EQ(SkyWindow::DesktopWidth(), 800);
    EXPECT_EQ(w.pos(), QPoint(0, 0));

    w.SetFullScreen(true);
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowFullScreen));
    w.SetFullScreen(false);
    EXPECT_FALSE(w.windowState().testFlag(Qt::WindowFullScreen));
    // Leaving full screen brings back the 800x600 size.
    EXPECT_EQ(w.size(), QSize(800, 600));
}

// OnInitialize runs once, on first exposure, and not again when the window is shown again.
// OnFinalize runs on close, and CanDraw is true only between the two.
TEST(SkyWindowShow, PresentsTheSurfaceAndCanDrawOnceShown) {
    SkyWindow w;
    int initialized = 0, finalized = 0;
    w.OnInitialize = [&] { ++initialized; };
    w.OnFinalize = [&] { ++finalized; };
    EXPECT_FALSE(w.CanDraw());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(w.CanDraw());
    EXPECT_EQ(initialized, 1);

    Surface& s = w.BackSurface();
    // Surface pixels are 0xRRGGBB, so RGB(0, 0, 50) reads back as 0x000032 at any pixel not set
    // below.
    s.fill(ColorRefToXrgb(RGB(0, 0, 50)));
    s.setPixel(0, 0, 0xFF0000);
    s.setPixel(799, 599, 0x00FF00);
    s.setPixel(400, 300, 0x123456);
    w.Flip();
    const QImage shown = w.grab().toImage();
    // The alpha byte of the grabbed image is masked off before comparing.
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(799, 599) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shown.pixel(400, 300) & 0xFFFFFF, 0x123456u);
    EXPECT_EQ(shown.pixel(10, 10) & 0xFFFFFF, 0x000032u);

    w.hide();
    w.show();
    EXPECT_EQ(initialized, 1);
    w.close();
    EXPECT_FALSE(w.CanDraw());
    EXPECT_EQ(finalized, 1);
}

TEST(SkyWindowMouse, ButtonsAndClientCoordinates) {
    SkyWindow w;
    std::vector<std::string> log;
    // Buttons arrive as numbers: 0 for left, 1 for right and 2 for middle, with coordinates
    // relative to the window.
    w.OnMouseDown = [&](int b, int x, int y) {
        log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    w.OnMouseUp = [&](int b, int x, int y) {
        log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    w.OnMouseMove = [&](int x, int y) {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(11, 21));
    // The Ctrl modifier does not change the button number reported.
    QTest::mousePress(&w, Qt::RightButton, Qt::ControlModifier, QPoint(799, 599));
    QTest::mouseRelease(&w, Qt::RightButton, {}, QPoint(799, 599));
    // (QTest takes a null point for the centre.)
    QTest::mousePress(&w, Qt::MiddleButton, {}, QPoint(3, 0));
    // Dragged out of the window while held: the move and the release still
    // come, in client coordinates beyond the edge.
    QTest::mouseMove(&w, QPoint(-30, 650));
    QTest::mouseRelease(&w, Qt::MiddleButton, {}, QPoint(-30, 650));
    QTest::mousePress(&w, Qt::BackButton, {}, QPoint(5, 5)); // not one of ours

    const std::vector<std::string> expected = {
        "down 0 10,20", "up 0 11,21",   "down 1 799,599", "up 1 799,599",
        "down 2 3,0",   "move -30,650", "up 2 -30,650",
    };
    // Moves between the presses are delivered too; compare without them.
    std::vector<std::string> noMoves;
    // rfind("move", 0) == 0 is a prefix test; every move is dropped except the one dragged out of
    // the window.
    for (const auto& e : log)
        if (e.rfind("move", 0) != 0 || e == "move -30,650") noMoves.push_back(e);
    EXPECT_EQ(noMoves, expected);
}

TEST(SkyWindowMouse, FullScreenCoordinatesAreTheViewsOwn) {
    SkyWindow w;
    w.SetFullScreen(true);
    // In a 1600x1400 window the 800x600 view fits at twice its size, 1600x1200, with (1400 - 1200)
    // / 2 = 100 above it.
    w.setGeometry(0, 0, 1600, 1400); // as a full-screen window might be
    w.show();
    // Fitted: 1600x1200 at y = 100.
    EXPECT_EQ(w.ViewRect(), QRect(0, 100, 1600, 1200));
    int gotX = -1, gotY = -1;
    w.OnMouseDown = [&](int, int x, int y) {
        gotX = x;
        gotY = y;
    };
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(801, 701));
    // (801 - 0) / 2 = 400 and (701 - 100) / 2 = 300, with the half pixels dropped.
    EXPECT_EQ(gotX, 400);
    EXPECT_EQ(gotY, 300);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(801, 701));
}

// Full screen, the view fills the screen as far as its shape allows,
// centred on black, scaled by a whole factor where that fills it, else
// smoothly; painting and the mouse use the same rectangle.
TEST(SkyWindowFullScreen, ViewFillsTheScreenPaintedAndMappedAlike) {
    struct Case {
        QSize screen;
        QRect view;
        bool smooth;
    } cases[] = {
        {QSize(1024, 768), QRect(0, 0, 1024, 768), true},
        {QSize(1600, 1200), QRect(0, 0, 1600, 1200), false},
        {QSize(1920, 1080), QRect(240, 0, 1440, 1080), true},
        {QSize(1920, 1200), QRect(160, 0, 1600, 1200), false},
        {QSize(800, 480), QRect(80, 0, 640, 480), true},
        {QSize(800, 600), QRect(0, 0, 800, 600), false},
    };
    // Four quadrants of one colour each, and a checkerboard of single
    // pixels in the middle.
    Surface frame(800, 600);
    const uint32_t quadrant[4] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000};
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // The quadrant index is (y >= 300) * 2 + (x >= 400): 0 is top-left, 1 top-right, 2
            // bottom-left and 3 bottom-right.
            uint32_t p = quadrant[(y >= 300) * 2 + (x >= 400)];
            // A 20x20 block of alternating black and white pixels around the centre, where any
            // blending or off-by-one mapping would show.
            if (x >= 390 && x < 410 && y >= 290 && y < 310) p = (x + y) % 2 ? 0xFFFFFF : 0x000000;
            frame.setPixel(x, y, p);
        }
    for (const Case& c : cases) {
        SkyWindow w;
        w.SetFullScreen(true);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // As the screen would make it; the offscreen one is of one size.
        w.setGeometry(QRect(QPoint(0, 0), c.screen));
        ASSERT_EQ(w.size(), c.screen);
        EXPECT_EQ(w.ViewRect(), c.view) << c.screen.width();
        EXPECT_EQ(w.SmoothScaling(), c.smooth) << c.screen.width();
        w.Flip(frame);
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect v = w.ViewRect();
        auto at = [&](double fx, double fy) { // a point of the view, in window pixels
            return QPoint(v.left() + static_cast<int>(fx * v.width()),
                          v.top() + static_cast<int>(fy * v.height()));
        };
        // These sample points sit well inside each quadrant, away from the checkerboard and from
        // blending at the quadrant edges.
        const double inner[4][2] = {{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.95}};
        for (int q = 0; q < 4; ++q) {
            const QPoint p = at(inner[q][0], inner[q][1]);
            EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, quadrant[q]) << c.screen.width() << " " << q;
        }
        // When the view is narrower than the window, the pixels just outside it on both sides must
        // be black.
        if (v.left() > 0) {
            EXPECT_EQ(shown.pixel(v.left() - 1, v.center().y()) & 0xFFFFFF, 0u);
            EXPECT_EQ(shown.pixel(v.right() + 1, v.center().y()) & 0xFFFFFF, 0u);
        }
        if (!c.smooth) { // each pixel repeated, none blended
            // With a whole factor k, the checks walk the diagonal of each k by k block and require
            // every pixel there to equal its source pixel.
            const int k = v.width() / 800;
            for (int y = 290; y < 310; ++y)
                for (int x = 390; x < 410; ++x)
                    for (int d = 0; d < k; ++d)
                        ASSERT_EQ(shown.pixel(v.left() + x * k + d, v.top() + y * k + d) & 0xFFFFFF,
                                  frame.pixel(x, y))
                            << c.screen.width() << " at " << x << "," << y;
        }
        // The mouse lands on the view pixel painted under it.
        int gotX = -1, gotY = -1;
        w.OnMouseDown = [&](int, int x, int y) {
            gotX = x;
            gotY = y;
        };
        std::vector<QPoint> points;
        for (const auto& q : inner) points.push_back(at(q[0], q[1]));
        // One window pixel right of the centre lies inside the checkerboard, so mapping it to a
        // neighbouring source pixel would give the opposite colour.
        if (!c.smooth) points.push_back(at(0.5, 0.5) + QPoint(1, 0));
        for (const QPoint p : points) {
            QTest::mousePress(&w, Qt::LeftButton, {}, p);
            QTest::mouseRelease(&w, Qt::LeftButton, {}, p);
            // A pressed point must map inside the 800x600 frame, and the painted colour there must
            // match the source pixel it maps to.
            ASSERT_TRUE(frame.contains(gotX, gotY)) << c.screen.width();
            EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, frame.pixel(gotX, gotY))
                << c.screen.width() << " at " << p.x() << "," << p.y();
        }
    }
}

TEST(SkyWindowMouse, AnErrorInAHandlerIsShownAndTheNextEventRuns) {
    // ErrorBoxCapture collects the messages that would be shown in error boxes.
    plat::test::ErrorBoxCapture boxes;
    SkyWindow w;
    int downs = 0;
    w.OnMouseDown = [&](int, int, int) {
        // Only the first press throws; its message is shown and the second click is still
        // delivered.
        if (++downs == 1) throw EConvertError("'x' is not a valid integer value");
    };
    w.show();
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_EQ(downs, 2);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "'x' is not a valid integer value");
}

TEST(SkyWindowCursor, SlotsFromPicturesDefaultAndHidden) {
    QImage arrow(16, 16, QImage::Format_ARGB32);
    arrow.fill(Qt::white);
    ScreenCursors& cursors = ScreenCursors::Instance();
    // Slot 1 gets a bitmap cursor with hotspot (8, 0). crDefault maps to the arrow, crNone to the
    // blank cursor, and an empty slot falls back to the arrow.
    cursors.Set(1, arrow, QPoint(8, 0));
    EXPECT_TRUE(cursors.Has(1));
    EXPECT_EQ(cursors.Cursor(1).shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursors.Cursor(1).hotSpot(), QPoint(8, 0));
    EXPECT_EQ(cursors.Cursor(crDefault).shape(), Qt::ArrowCursor);
    EXPECT_EQ(cursors.Cursor(crNone).shape(), Qt::BlankCursor);
    EXPECT_EQ(cursors.Cursor(3).shape(), Qt::ArrowCursor); // empty slot
    // Setting slot 0 throws ECorvelaError.
    EXPECT_THROW(cursors.Set(0, arrow), ECorvelaError);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        arrow.save(&buffer, "PNG");
    }
    // SetFromBytes decodes the PNG; with no hotspot given, it uses the image centre, (8, 8) for
    // this 16x16 image.
    cursors.SetFromBytes(4, std::string_view(png.constData(), static_cast<size_t>(png.size())));
    EXPECT_EQ(cursors.Cursor(4).shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursors.Cursor(4).hotSpot(), QPoint(8, 8));
    // Bytes that fail to decode throw and leave the slot empty.
    EXPECT_THROW(cursors.SetFromBytes(2, "not a picture"), ECorvelaError);
    EXPECT_FALSE(cursors.Has(2));

    SkyWindow w;
    // SetCursorSlot applies the slot's cursor to the window, and CursorSlot reports the last slot
    // set.
    w.SetCursorSlot(crNone);
    EXPECT_EQ(w.cursor().shape(), Qt::BlankCursor);
    w.SetCursorSlot(1);
    EXPECT_EQ(w.cursor().shape(), Qt::BitmapCursor);
    w.SetCursorSlot(crDefault);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.CursorSlot(), crDefault);
}
