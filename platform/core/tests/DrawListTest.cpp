#include "DrawList.h"

#include "Canvas.h"
#include "CanvasFont.h"
#include "PictureCollection.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kKey = RGB(255, 0, 255);
constexpr uint32_t kKeyPx = ColorRefToXrgb(kKey);
const std::string kTian = "\xCC\xEC"; // 天

// Pictures with holes of the transparent colour: "Two" holds two 3x4
// patterns, "Big" is 30x20 with a hole in the middle, "Bar" a 64x3 strip
// without holes.
TPictureCollection Pictures() {
    TRxfWriter w;
    TRxfImage two;
    two.Width = 6;
    two.Height = 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            two.Pixels.push_back((x + y) % 3 == 0 ? kKeyPx : 0x100000u * (x + 1) + 0x10u * y);
    w.Add("Two", two, 3, 4, kKey);
    TRxfImage big;
    big.Width = 30;
    big.Height = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            big.Pixels.push_back(x > 10 && x < 20 && y > 5 && y < 15 ? kKeyPx
                                                                     : 0x003000u + x * 5 + y);
    w.Add("Big", big, 0, 0, kKey);
    TRxfImage bar;
    bar.Width = 64;
    bar.Height = 3;
    bar.Pixels.assign(64 * 3, 0x405060);
    w.Add("Bar", bar, 0, 0, kKey);
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "test.rxf");
    return c;
}

// Something to draw over: every pixel different.
Surface Backdrop(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.setPixel(x, y, static_cast<uint32_t>(x * 3 + y * 1000));
    return s;
}

bool SamePixels(const Surface& a, const Surface& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

TCanvasFont Font(uint32_t color) {
    TCanvasFont f;
    f.Color = color;
    return f;
}

} // namespace

// A layer given one list after another shows what drawing each list
// straight on the surface shows, and redraws only around what changed.
TEST(DrawLayer, KeepsWhatEachListDrawsAndRedrawsOnlyTheChanges) {
    const TPictureCollection pics = Pictures();
    const auto& two = pics.Find("Two");
    const auto& big = pics.Find("Big");
    const auto& bar = pics.Find("Bar");
    const TRect clip{20, 30, 50, 38};

    enum TRedraw { Everything, Nothing, Within };
    struct Step {
        const char* what;
        std::function<void(TDrawList&)> draw;
        TRedraw redraw;
        TRect within;
    };
    auto base = [&](TDrawList& l, int bigX, int angle, const std::string& text, int pattern) {
        l.Picture(big, bigX, 10, 0);
        l.Picture(two, 12, 12, pattern); // over the hole of Big
        l.Rotated(two, 60, 20, 3, 4, 1, angle);
        l.Text(Font(RGB(255, 204, 0)), 14, 8, text);
        l.Text(Font(RGB(250, 55, 0)), clip, 18, 28, "clipped " + kTian);
        l.Picture(bar, -10, 44, 0); // runs off the left edge
    };
    const Step steps[] = {
        {"first list",
         [&](TDrawList& l) { base(l, 5, 0, "12:00", 0); },
         Everything,
         {0, 10, 80, 47}},
        {"the same again", [&](TDrawList& l) { base(l, 5, 0, "12:00", 0); }, Nothing, {}},
        {"a text", [&](TDrawList& l) { base(l, 5, 0, "12:01", 0); }, Within, {14, 8, 45, 21}},
        {"a dial", [&](TDrawList& l) { base(l, 5, 37, "12:01", 0); }, Within, {54, 14, 67, 27}},
        {"a button's look under the text",
         [&](TDrawList& l) { base(l, 5, 37, "12:01", 1); },
         Within,
         {12, 12, 15, 16}},
        {"the picture under everything moves",
         [&](TDrawList& l) { base(l, 9, 37, "12:01", 1); },
         Within,
         {5, 10, 39, 30}},
        {"one picture more",
         [&](TDrawList& l) {
             base(l, 9, 37, "12:01", 1);
             l.Picture(two, 70, 40, 0);
         },
         Within,
         {70, 40, 73, 44}},
        {"and back", [&](TDrawList& l) { base(l, 9, 37, "12:01", 1); }, Within, {70, 40, 73, 44}},
        {"nothing at all", [&](TDrawList&) {}, Everything, {}},
    };

    TDrawLayer layer(80, 50);
    TRect before; // where the list before draws
    for (const Step& step : steps) {
        TDrawList list;
        list.Clear(pics.Generation());
        step.draw(list);
        TRect reach;
        for (size_t i = 0; i < list.Count(); ++i) reach = UnionRect(reach, list.Op(i).Bounds);
        reach = IntersectRect(reach, TRect{0, 0, 80, 50});
        const TRect all = UnionRect(before, reach);
        before = reach;
        Surface direct = Backdrop(80, 50);
        list.Replay(direct);
        layer.Update(list);
        Surface kept = Backdrop(80, 50);
        layer.DrawOn(kept);
        EXPECT_TRUE(SamePixels(kept, direct)) << step.what;
        const TRect r = layer.Redrawn();
        switch (step.redraw) {
        case Everything: // all that this list and the one before draw
            EXPECT_EQ(r, all) << step.what;
            break;
        case Nothing:
            EXPECT_TRUE(r.IsEmpty()) << step.what;
            break;
        case Within:
            EXPECT_FALSE(r.IsEmpty()) << step.what;
            EXPECT_EQ(IntersectRect(r, step.within), r) << step.what;
            break;
        }
    }
}

// Items of another load of the collection are never taken for the same,
// even at the same place in memory; an invalidated layer redraws all the
// lists draw.
TEST(DrawLayer, AnotherLoadOrInvalidateRedrawsAll) {
    TPictureCollection pics = Pictures();
    TDrawLayer layer(40, 30);
    int x = 2;
    auto update = [&] {
        TDrawList list;
        list.Clear(pics.Generation());
        list.Picture(pics.Find("Big"), x, 3, 0);
        layer.Update(list);
        return layer.Redrawn();
    };
    EXPECT_EQ(update(), (TRect{2, 3, 32, 23}));
    EXPECT_TRUE(update().IsEmpty());
    pics = Pictures();
    EXPECT_EQ(update(), (TRect{2, 3, 32, 23}));
    layer.Invalidate();
    x = 6;
    EXPECT_EQ(update(), (TRect{2, 3, 36, 23}));
    Surface kept = Backdrop(40, 30), direct = Backdrop(40, 30);
    layer.DrawOn(kept);
    pics.Find("Big").Draw(direct, 6, 3, 0);
    EXPECT_TRUE(SamePixels(kept, direct));
}

TEST(DrawLayer, RowsCoveredWholeAreThoseWithoutHoles) {
    const TPictureCollection pics = Pictures();
    TDrawLayer layer(64, 12);
    TDrawList list;
    list.Clear(pics.Generation());
    list.Picture(pics.Find("Bar"), 0, 2, 0);  // rows 2..4 whole
    list.Picture(pics.Find("Bar"), 1, 6, 0);  // one pixel short at the left
    list.Picture(pics.Find("Two"), 0, 3, 0);  // holes over a whole row change nothing
    list.Picture(pics.Find("Bar"), -5, 9, 0); // clipped: five short at the right
    layer.Update(list);
    for (int y = 0; y < 12; ++y) EXPECT_EQ(layer.CoversRow(y), y >= 2 && y <= 4) << y;
    EXPECT_FALSE(layer.CoversRow(-1));
    EXPECT_FALSE(layer.CoversRow(12));
}

// The ink box of a text holds every pixel its drawing sets.
TEST(DrawText, InkBoundsHoldTheDrawnPixels) {
    const std::string texts[] = {"Ag|_", kTian + "x" + kTian, "\xA6\xC1", "a\xCC", "", " "};
    for (const std::string& text : texts) {
        for (const char* face : {"\xCB\xCE\xCC\xE5", "Symbol"}) {
            Surface s(60, 30);
            s.fill(0x000032);
            canvasfont::TFontFace& f = canvasfont::FaceFor(face, -12);
            f.DrawText(s, 7, 9, text, 0xFFFFFF, TRect{0, 0, 60, 30});
            const TRect box = f.InkBounds(7, 9, text);
            int drawn = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x) {
                    if (s.pixel(x, y) == 0x000032) continue;
                    ++drawn;
                    EXPECT_TRUE(x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom)
                        << text << " at " << x << "," << y;
                }
            if (drawn > 0) {
                EXPECT_FALSE(box.IsEmpty()) << text;
            }
        }
    }
}

// A recording draws nothing itself; replayed, it draws what the calls draw,
// surface reads (flood fill, additive pictures) included, and leaves the
// canvas's font, pen and brush as they were.
TEST(CanvasRecording, ReplayDrawsWhatTheCallsDraw) {
    const TPictureCollection pics = Pictures();
    auto draw = [&](Canvas& c) {
        c.Pen.Color = RGB(200, 10, 10);
        c.MoveTo(2, 2);
        c.LineTo(50, 30);
        c.Pen.Color = RGB(10, 200, 10);
        c.LineTo(70, 5); // from where the last line ended
        c.Font.Color = RGB(255, 255, 255);
        c.Brush.SetColor(RGB(0, 0, 0));
        c.TextOut(5, 30, "box");
        c.Brush.SetStyle(bsClear);
        c.TextOut(40, 35, kTian);
        c.TextRect(TRect{10, 40, 30, 46}, 8, 38, "clip me");
        c.Pen.Color = RGB(255, 255, 0);
        c.Brush.SetColor(RGB(0, 0, 90));
        c.Ellipse(20, 5, 42, 27);
        c.Brush.SetColor(RGB(255, 255, 0));
        c.FloodFill(31, 16, RGB(255, 255, 0), TRect{20, 5, 42, 27});
        c.DrawPictureAdd(pics.Find("Big"), TRect{55, 20, 75, 40}, 0, 200);
        c.DrawPicture(pics.Find("Two"), 60, 40, 1);
        c.DrawPictureRotate(pics.Find("Big"), 15, 15, 30, 20, 0, 40);
        c.Brush.SetStyle(bsClear);
        c.Ellipse(50, 40, 60, 48); // outline only
    };

    Surface direct = Backdrop(80, 50);
    Canvas dc(direct);
    draw(dc);

    Surface replayed = Backdrop(80, 50);
    Canvas rc(replayed);
    TCanvasRecording rec;
    rec.Clear(pics.Generation());
    EXPECT_EQ(rc.Record(&rec), nullptr);
    draw(rc);
    EXPECT_EQ(rc.Record(nullptr), &rec);
    EXPECT_TRUE(SamePixels(replayed, Backdrop(80, 50))); // recording drew nothing
    EXPECT_EQ(rec.Count(), 12u);
    EXPECT_EQ(rc.PenPos(), dc.PenPos());

    rc.Font.Color = RGB(1, 2, 3);
    rc.Pen.Color = RGB(4, 5, 6);
    rc.Brush.SetColor(RGB(7, 8, 9));
    rec.Replay(rc);
    EXPECT_TRUE(SamePixels(replayed, direct));
    EXPECT_EQ(rc.Font.Color, RGB(1, 2, 3));
    EXPECT_EQ(rc.Pen.Color, RGB(4, 5, 6));
    EXPECT_EQ(rc.Brush.Color(), RGB(7, 8, 9));
    EXPECT_EQ(rc.Brush.Style(), bsSolid);
    EXPECT_EQ(rc.PenPos(), dc.PenPos());
}

// Recordings compare by what they draw: the state a call does not use
// does not count, the state it uses, the start of the pen and the pictures'
// load do.
TEST(CanvasRecording, EqualWhenTheyDrawTheSame) {
    const TPictureCollection pics = Pictures();
    struct Variant {
        const char* what;
        uint64_t stamp;
        TPoint start;
        uint32_t lineColor, unusedBrush;
        bool same;
    } variants[] = {
        {"the same", pics.Generation(), {3, 4}, RGB(9, 9, 9), RGB(0, 0, 0), true},
        {"a brush the line does not use",
         pics.Generation(),
         {3, 4},
         RGB(9, 9, 9),
         RGB(1, 1, 1),
         true},
        {"another pen colour", pics.Generation(), {3, 4}, RGB(9, 9, 8), RGB(0, 0, 0), false},
        {"another start", pics.Generation(), {3, 5}, RGB(9, 9, 9), RGB(0, 0, 0), false},
        {"another load", pics.Generation() + 1, {3, 4}, RGB(9, 9, 9), RGB(0, 0, 0), false},
    };
    auto record = [&](const Variant& v, TCanvasRecording& rec) {
        Surface s(20, 20);
        Canvas c(s);
        c.MoveTo(v.start.X, v.start.Y);
        rec.Clear(v.stamp);
        c.Record(&rec);
        c.Brush.SetColor(v.unusedBrush);
        c.Pen.Color = v.lineColor;
        c.LineTo(10, 10);
        c.DrawPicture(pics.Find("Two"), 1, 1, 0);
        c.Record(nullptr);
    };
    TCanvasRecording first;
    record(variants[0], first);
    for (const Variant& v : variants) {
        TCanvasRecording rec;
        record(v, rec);
        EXPECT_EQ(rec == first, v.same) << v.what;
    }
}

TEST(SurfaceFill, RowsAreClippedAndEveryPixelOfThemSet) {
    Surface s(37, 29); // neither side a multiple of the fill's block
    s.fill(0x123456);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(s.pixel(x, y), 0x123456u);
    s.fillRows(-3, 2, 0x000032);
    s.fillRows(27, 40, 0x000033);
    s.fillRows(10, 10, 0xFFFFFF); // empty
    for (int y = 0; y < 29; ++y) {
        const uint32_t expected = y < 2 ? 0x000032 : y >= 27 ? 0x000033 : 0x123456;
        for (int x = 0; x < 37; ++x) EXPECT_EQ(s.pixel(x, y), expected) << x << "," << y;
    }
}
