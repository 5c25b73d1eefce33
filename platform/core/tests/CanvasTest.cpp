#include "Canvas.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace {

constexpr uint32_t kBack = 0x000032; // RGB(0, 0, 50) as a pixel

using PixelSet = std::set<std::pair<int, int>>;

// Pixels that differ from the background.
PixelSet Painted(const Surface& s, uint32_t back = kBack) {
    PixelSet p;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != back) p.insert({x, y});
    return p;
}

PixelSet Line(int w, int h, int x0, int y0, int x1, int y1, int shift = 0) {
    Surface s(w, h);
    s.fill(kBack);
    Canvas c(s);
    c.Pen.Color = RGB(255, 255, 255);
    c.MoveTo(x0 + shift, y0 + shift);
    c.LineTo(x1 + shift, y1 + shift);
    PixelSet out;
    for (auto [x, y] : Painted(s)) out.insert({x - shift, y - shift});
    return out;
}

} // namespace

TEST(Canvas, LineLeavesOutItsEndPixel) {
    // A shallow line, pixel by pixel.
    EXPECT_EQ(Line(20, 20, 0, 0, 5, 2), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));

    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{2, 3, 12, 3},  {12, 3, 2, 3}, {5, 1, 5, 15},  {5, 15, 5, 1}, {1, 1, 15, 15},
                 {15, 1, 1, 15}, {3, 2, 7, 18}, {18, 17, 2, 9}, {4, 4, 5, 5},  {9, 9, 9, 9}};
    for (const auto& k : cases) {
        PixelSet p = Line(20, 20, k.x0, k.y0, k.x1, k.y1);
        int n = std::max(std::abs(k.x1 - k.x0), std::abs(k.y1 - k.y0));
        EXPECT_EQ(static_cast<int>(p.size()), n)
            << k.x0 << "," << k.y0 << "->" << k.x1 << "," << k.y1;
        EXPECT_FALSE(p.count({k.x1, k.y1})) << "end pixel painted";
        if (n) {
            EXPECT_TRUE(p.count({k.x0, k.y0})) << "start pixel missing";
        }
        // One pixel per step along the major axis, 8-connected.
        for (auto [x, y] : p) {
            if (x == k.x0 && y == k.y0) continue;
            bool joined = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && p.count({x + dx, y + dy})) joined = true;
            EXPECT_TRUE(joined) << x << "," << y;
        }
    }
}

TEST(Canvas, ClippedLinesKeepTheirPixelsAndFarEndsCostNothing) {
    // The same line drawn on a small surface and, shifted, on a large one
    // that holds it whole: the visible pixels must be the same ones.
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{-50, -30, 150, 80}, {130, -7, -20, 61}, {-3, 45, 40, -90}, {50, 120, 51, -70},
                 {-40, 20, 140, 21},  {99, 99, -1, -1},   {100, 0, 0, 100},  {-10, -10, 0, 0}};
    for (const auto& k : cases) {
        PixelSet small = Line(100, 100, k.x0, k.y0, k.x1, k.y1);
        PixelSet whole = Line(400, 400, k.x0, k.y0, k.x1, k.y1, 150);
        PixelSet visible;
        for (auto [x, y] : whole)
            if (x >= 0 && y >= 0 && x < 100 && y < 100) visible.insert({x, y});
        EXPECT_EQ(small, visible) << k.x0 << "," << k.y0 << "->" << k.x1 << "," << k.y1;
    }

    // Ends a billion pixels away: only the visible row is walked.
    PixelSet far = Line(10, 10, -1000000000, 5, 1000000000, 5);
    EXPECT_EQ(far.size(), 10u);
    PixelSet steep = Line(10, 10, 2, -2000000000, 3, 2000000000);
    EXPECT_EQ(steep.size(), 10u);
    EXPECT_TRUE(Line(10, 10, -2000000000, -2000000000, 2000000000, -1999999990).empty());

    Surface s(10, 10);
    s.fill(kBack);
    Canvas c(s);
    c.MoveTo(1, 1);
    c.LineTo(8, 1);
    EXPECT_EQ(c.PenPos(), (TPoint{8, 1}));
    c.Pen.Style = psClear;
    c.LineTo(8, 8);
    EXPECT_EQ(Painted(s).size(), 7u); // a clear pen moves without drawing
}

TEST(Canvas, EllipseFillsItsBoxLessRightAndBottomOnlyWithSolidBrush) {
    for (TBrushStyle style : {bsSolid, bsClear}) {
        Surface s(40, 40);
        s.fill(kBack);
        Canvas c(s);
        c.Pen.Color = RGB(255, 255, 0);
        c.Brush.SetColor(RGB(0, 255, 0));
        c.Brush.SetStyle(style);
        c.Ellipse(21, 17, 10, 10); // corners in either order: box x 10..20, y 10..16
        PixelSet p = Painted(s);
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (auto [x, y] : p) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
            EXPECT_TRUE(p.count({30 - x, y}) && p.count({x, 26 - y})) << "not symmetric";
        }
        EXPECT_EQ(minX, 10);
        EXPECT_EQ(maxX, 20);
        EXPECT_EQ(minY, 10);
        EXPECT_EQ(maxY, 16);
        // Centre pixel: brush colour when solid, untouched when clear.
        EXPECT_EQ(s.pixel(15, 13), style == bsSolid ? 0x00FF00u : kBack);
        EXPECT_EQ(s.pixel(10, 13), 0xFFFF00u); // outline in the pen colour
        EXPECT_EQ(s.pixel(20, 13), 0xFFFF00u);
    }

    Surface s(20, 20);
    s.fill(kBack);
    Canvas c(s);
    c.Ellipse(5, 5, 5, 15);                          // empty box
    c.Ellipse(-1000000, -1000000, 1000000, 1000000); // huge: clipped rows only
    EXPECT_EQ(s.pixel(0, 0), 0xFFFFFFu);             // inside, default white brush
    c.Brush.SetStyle(bsClear);
    c.Pen.Style = psClear;
    s.fill(kBack);
    c.Ellipse(2, 2, 12, 12);
    EXPECT_TRUE(Painted(s).empty());
}

TEST(Canvas, AssigningBrushColourMakesClearBrushSolid) {
    Surface s(4, 4);
    Canvas c(s);
    EXPECT_EQ(c.Brush.Style(), bsSolid); // the state before any drawing
    c.Brush.SetStyle(bsClear);
    c.Brush.SetColor(RGB(0, 0, 0));
    EXPECT_EQ(c.Brush.Style(), bsSolid);
    c.Brush.SetColor(RGB(1, 2, 3));
    c.Brush.SetStyle(bsClear);
    EXPECT_EQ(c.Brush.Style(), bsClear);
    EXPECT_EQ(c.Brush.Color(), RGB(1, 2, 3)); // colour kept while clear
}

TEST(Canvas, FloodFillStopsAtBresenhamRingAndDiagonals) {
    Surface s(60, 60);
    s.fill(kBack);
    Canvas c(s);
    const uint32_t ring = RGB(10, 10, 10);
    c.Pen.Color = ring;
    // A closed ring of 36 line segments, as the Moon's arcs are drawn.
    for (int d = 0; d <= 360; d += 10) {
        double t = d * M_PI / 180;
        int x = 30 + static_cast<int>(std::lround(20 * std::cos(t)));
        int y = 30 - static_cast<int>(std::lround(14 * std::sin(t)));
        if (d == 0)
            c.MoveTo(x, y);
        else
            c.LineTo(x, y);
    }
    c.Brush.SetColor(RGB(255, 255, 0));
    c.FloodFill(30, 30, ring);
    const uint32_t fill = 0xFFFF00, ringPx = ColorRefToXrgb(ring);
    int filled = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            uint32_t p = s.pixel(x, y);
            if (p != fill) continue;
            ++filled;
            EXPECT_TRUE(x > 9 && x < 51 && y > 15 && y < 45) << "leaked to " << x << "," << y;
            // Closed: a filled pixel's 4-neighbours are filled or ring.
            for (auto [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                uint32_t q = s.pixel(nx, ny);
                EXPECT_TRUE(q == fill || q == ringPx) << nx << "," << ny;
            }
        }
    EXPECT_GT(filled, 700); // about pi * 19 * 13
    EXPECT_EQ(s.pixel(0, 0), kBack);

    // A lone diagonal holds a 4-connected fill.
    Surface d(12, 12);
    d.fill(kBack);
    Canvas e(d);
    e.Pen.Color = ring;
    e.MoveTo(0, 11);
    e.LineTo(12, -1);
    e.Brush.SetColor(RGB(0, 255, 0));
    e.FloodFill(0, 0, ring);
    EXPECT_EQ(d.pixel(1, 1), 0x00FF00u);
    EXPECT_EQ(d.pixel(11, 11), kBack);
    EXPECT_EQ(d.pixel(6, 6), kBack);
}

TEST(Canvas, FloodFillBoundsAndNoOps) {
    Surface s(20, 20);
    s.fill(kBack);
    Canvas c(s);
    c.Brush.SetColor(RGB(0, 0, 50)); // paints the colour it finds: must still end
    c.FloodFill(5, 5, RGB(255, 255, 255));
    EXPECT_TRUE(Painted(s).empty());

    c.Brush.SetColor(RGB(255, 0, 0));
    c.FloodFill(5, 5, RGB(255, 255, 255), TRect{2, 3, 8, 9});
    PixelSet p = Painted(s);
    EXPECT_EQ(p.size(), 36u); // exactly the box, right and bottom excluded
    EXPECT_TRUE(p.count({2, 3}) && p.count({7, 8}) && !p.count({8, 8}));

    Surface before = s;
    c.FloodFill(-1, 5, 0);                       // seed off the surface
    c.FloodFill(5, 5, RGB(255, 0, 0));           // seed is the border colour
    c.FloodFill(15, 15, 0, TRect{0, 0, 10, 10}); // seed outside the bounds
    c.Brush.SetStyle(bsClear);
    c.FloodFill(15, 15, RGB(255, 255, 255)); // clear brush
    EXPECT_EQ(Painted(s), Painted(before));
}

TEST(Canvas, ReleaseIsTakenUpByTheNextDrawing) {
    Surface s(4, 4);
    Canvas c(s);
    EXPECT_TRUE(c.IsReleased());
    c.MoveTo(0, 0);
    EXPECT_FALSE(c.IsReleased());
    c.Release();
    EXPECT_TRUE(c.IsReleased());
    c.Ellipse(0, 0, 2, 2);
    EXPECT_FALSE(c.IsReleased());
}
