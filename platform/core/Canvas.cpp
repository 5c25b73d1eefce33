/*
 * Software canvas that draws lines, ellipses, text, flood fills and pictures onto a 32-bit xrgb
 * pixel surface. Each of these drawing calls either appends an operation holding its coordinates
 * and the current pen, brush or font settings to the recording installed by Record and returns, or
 * rasterises at once into surface_. Lines and ellipses are drawn with exact integer tests, in 128
 * bits where products can pass 64 bits, and are clipped to the surface before any pixel is
 * written; Fill and Span are the clipped row writers they share. Flood fill keeps its visited map
 * and work stack in the members seen_ and stack_.
 */
#include "Canvas.h"

#include "CanvasFont.h"
#include "DrawList.h"
#include "PictureCollection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using i128 = __int128;

// C++ division truncates toward zero, so a negative quotient with a remainder is one too high: −7
// / 2 gives −3 with remainder −1, corrected to −4.
i128 FloorDiv(i128 a, i128 b) { // b > 0
    i128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
// Ceiling through floor: CeilDiv(7, 2) = −FloorDiv(−7, 2) = 4.
i128 CeilDiv(i128 a, i128 b) {
    return -FloorDiv(-a, b);
}

// Pixel centre (px, py) inside the ellipse inscribed in the box x1..x2,
// y1..y2 (edges), in doubled coordinates so that the test is exact.
bool InsideEllipse(int64_t px, int64_t py, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    // Doubling puts the pixel centre at 2·px + 1 and the ellipse centre at x1 + x2, so the
    // semi-axes become w and h and the test x²/w² + y²/h² ≤ 1, multiplied by w²h², needs no
    // fractions. Example: box 0..4 by 0..2, pixel (0,0) gives x = −3, y = −1, and 9·4 + 1·16 = 52
    // ≤ 64, so it is inside.
    i128 w = x2 - x1, h = y2 - y1;
    i128 x = 2 * px + 1 - (x1 + x2), y = 2 * py + 1 - (y1 + y2);
    return x * x * h * h + y * y * w * w <= w * w * h * h;
}

struct RowSpan {
    // Inclusive pixel columns; the default l = 1, r = 0 is the empty span.
    int64_t l = 1, r = 0; // empty when l > r
    bool empty() const { return l > r; }
};

RowSpan EllipseRow(int64_t py, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    RowSpan s;
    // Rows outside y1..y2 − 1 have no pixels.
    if (py < y1 || py >= y2) return s;
    double w = static_cast<double>(x2 - x1), h = static_cast<double>(y2 - y1);
    double y = 2.0 * py + 1 - static_cast<double>(y1 + y2);
    double t = 1 - (y / h) * (y / h);
    // In doubled units the row's inside covers |2·px + 1 − (x1 + x2)| ≤ w·√(1 − y²/h²), so px lies
    // between (x1 + x2 − 1 ∓ half) / 2.
    double half = t > 0 ? w * std::sqrt(t) : 0;
    double sum = static_cast<double>(x1 + x2 - 1);
    // Widening by one pixel on each side, then clamping to the box, leaves the loops below only
    // small corrections from floating-point error.
    int64_t l = static_cast<int64_t>(std::ceil((sum - half) / 2)) - 1;
    int64_t r = static_cast<int64_t>(std::floor((sum + half) / 2)) + 1;
    l = std::max(l, x1);
    r = std::min(r, x2 - 1);
    // The estimate is within a pixel; settle it with the exact test.
    while (l <= r && !InsideEllipse(l, py, x1, y1, x2, y2)) ++l;
    while (l > x1 && InsideEllipse(l - 1, py, x1, y1, x2, y2)) --l;
    while (r >= l && !InsideEllipse(r, py, x1, y1, x2, y2)) --r;
    while (r < x2 - 1 && r >= l && InsideEllipse(r + 1, py, x1, y1, x2, y2)) ++r;
    if (l <= r) s = RowSpan{l, r};
    return s;
}

} // namespace

void Canvas::MoveTo(int x, int y) {
    // Take() runs before the recording check, as in the other pen, brush and font calls.
    Take();
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckMoveTo);
        op.X = x;
        op.Y = y;
    }
    // The pen position moves whether the call was recorded or not.
    pen_ = TPoint{x, y};
}

void Canvas::LineTo(int x, int y) {
    Take();
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckLineTo);
        op.X = x;
        op.Y = y;
        // The pen style and colour are copied into the op, so later changes to Pen do not alter
        // what was recorded.
        op.PenStyle = Pen.Style;
        op.PenColor = Pen.Color;
        pen_ = TPoint{x, y};
        return;
    }
    const int64_t x0 = pen_.X, y0 = pen_.Y;
    pen_ = TPoint{x, y};
    // The pen position is updated first, so a clear pen still moves it.
    if (Pen.Style == psClear) return;
    const int64_t dx = x - x0, dy = y - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool xMajor = adx >= ady;
    // Along the major axis: start m0, step sm, n pixels (the end one left
    // out); the minor offset of pixel i is floor((2 i a + b) / 2b), that is
    // i·a/b rounded with halves going on.
    const int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
    // b is the major-axis length and a the minor, with a ≤ b, so the minor offset grows by at most
    // one per step. Example: dx = 4, dy = 1 gives offsets floor((2·i + 4) / 8) = 0, 0, 1, 1, so i
    // = 2 (exactly 0.5) rounds up.
    const int64_t b = xMajor ? adx : ady, a = xMajor ? ady : adx;
    const int64_t sm = (xMajor ? dx : dy) < 0 ? -1 : 1, sn = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const int64_t mSize = xMajor ? surface_.width() : surface_.height();
    const int64_t nSize = xMajor ? surface_.height() : surface_.width();
    // A zero-length line would draw only its end pixel, which is left out, so nothing is drawn.
    if (b == 0) return;

    // Steps whose major coordinate lies on the surface.
    i128 lo = 0, hi = b - 1;
    if (sm > 0) {
        lo = std::max<i128>(lo, -m0);
        hi = std::min<i128>(hi, mSize - 1 - m0);
    } else {
        lo = std::max<i128>(lo, m0 - (mSize - 1));
        hi = std::min<i128>(hi, m0);
    }
    // ... and whose minor coordinate does.
    i128 offLo = sn > 0 ? -n0 : n0 - (nSize - 1);
    i128 offHi = sn > 0 ? nSize - 1 - n0 : n0;
    if (a == 0) {
        if (offLo > 0 || offHi < 0) return;
    } else {
        // off(i) ≥ offLo holds when 2·i·a + b ≥ 2·b·offLo, giving the first step; off(i) ≤ offHi
        // holds when 2·i·a + b < 2·b·(offHi + 1), giving the last.
        lo = std::max(lo, CeilDiv(2 * i128{b} * offLo - b, 2 * i128{a}));
        hi = std::min(hi, CeilDiv(2 * i128{b} * (offHi + 1) - b, 2 * i128{a}) - 1);
    }
    if (lo > hi) return;

    const uint32_t c = ColorRefToXrgb(Pen.Color);
    uint32_t* pixels = surface_.pixels();
    const int64_t stride = surface_.stride();
    // num is positive here because lo ≥ 0 and b > 0, so plain division is the floor the formula
    // needs.
    i128 num = 2 * lo * a + b;
    int64_t off = static_cast<int64_t>(num / (2 * i128{b}));
    int64_t rem = static_cast<int64_t>(num % (2 * i128{b}));
    const int64_t twoA = 2 * a, twoB = 2 * b;
    int64_t m = m0 + sm * static_cast<int64_t>(lo);
    for (i128 i = lo; i <= hi; ++i) {
        int64_t n = n0 + sn * off;
        if (xMajor)
            pixels[n * stride + m] = c;
        else
            pixels[m * stride + n] = c;
        m += sm;
        rem += twoA;
        // At most one carry per step, since 2·a ≤ 2·b.
        if (rem >= twoB) {
            rem -= twoB;
            ++off;
        }
    }
}

void Canvas::Fill(const TRect& r, uint32_t xrgb) {
    // Only the part of r on the surface is filled; the rows are written through stride.
    TRect c = IntersectRect(r, TRect{0, 0, surface_.width(), surface_.height()});
    for (int y = c.Top; y < c.Bottom; ++y)
        std::fill_n(surface_.pixels() + static_cast<size_t>(y) * surface_.stride() + c.Left,
                    c.Width(), xrgb);
}

// Fills columns x0..x1 inclusive, clamped to the surface; an off-surface row or an empty range
// writes nothing.
void Canvas::Span(int y, int x0, int x1, uint32_t xrgb) {
    if (y < 0 || y >= surface_.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface_.width() - 1);
    if (x0 > x1) return;
    std::fill_n(surface_.pixels() + static_cast<size_t>(y) * surface_.stride() + x0, x1 - x0 + 1,
                xrgb);
}

int Canvas::TextWidth(std::string_view text) const {
    return canvasfont::FaceFor(Font.Name, Font.Height).TextWidth(text);
}

// The height is the face's line height; the text argument is not used.
int Canvas::TextHeight(std::string_view) const {
    return canvasfont::FaceFor(Font.Name, Font.Height).Height();
}

namespace {

TCanvasOp& TextOp(TCanvasOp& op, const Canvas& c, int x, int y, std::string_view text) {
    op.X = x;
    op.Y = y;
    op.FontName = c.Font.Name;
    op.FontHeight = c.Font.Height;
    op.FontColor = c.Font.Color;
    op.BrushStyle = c.Brush.Style();
    // The brush colour is stored only for a solid brush.
    if (op.BrushStyle == bsSolid) op.BrushColor = c.Brush.Color();
    op.Text.assign(text);
    return op;
}

} // namespace

void Canvas::TextOut(int x, int y, std::string_view text) {
    Take();
    if (recording_) {
        TextOp(recording_->Add(*this, TCanvasOp::ckTextOut), *this, x, y, text);
        return;
    }
    canvasfont::TFontFace& face = canvasfont::FaceFor(Font.Name, Font.Height);
    if (Brush.Style() == bsSolid) {
        int64_t w = face.TextWidth(text);
        // The right and bottom edges are capped at 1 << 30 so that x plus a long text width still
        // fits in an int.
        TRect box{x, y, static_cast<int>(std::min<int64_t>(int64_t{x} + w, 1 << 30)),
                  static_cast<int>(std::min<int64_t>(int64_t{y} + face.Height(), 1 << 30))};
        Fill(box, ColorRefToXrgb(Brush.Color()));
    }
    // Text is clipped to the whole surface, whereas TextRect clips it to its rectangle.
    face.DrawText(surface_, x, y, text, ColorRefToXrgb(Font.Color),
                  TRect{0, 0, surface_.width(), surface_.height()});
}

void Canvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
    Take();
    if (recording_) {
        TextOp(recording_->Add(*this, TCanvasOp::ckTextRect), *this, x, y, text).Box = rect;
        return;
    }
    canvasfont::TFontFace& face = canvasfont::FaceFor(Font.Name, Font.Height);
    if (Brush.Style() == bsSolid) Fill(rect, ColorRefToXrgb(Brush.Color()));
    face.DrawText(surface_, x, y, text, ColorRefToXrgb(Font.Color), rect);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    Take();
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckEllipse);
        op.Box = TRect{x1, y1, x2, y2};
        op.PenStyle = Pen.Style;
        op.PenColor = Pen.Color;
        op.BrushStyle = Brush.Style();
        if (op.BrushStyle == bsSolid) op.BrushColor = Brush.Color();
        return;
    }
    // Corners may come in either order; a box with zero width or height draws nothing.
    int64_t l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (l == r || t == b) return;
    const bool fill = Brush.Style() == bsSolid, outline = Pen.Style == psSolid;
    const uint32_t brush = ColorRefToXrgb(Brush.Color()), pen = ColorRefToXrgb(Pen.Color);
    int64_t y0 = std::max<int64_t>(t, 0), yEnd = std::min<int64_t>(b, surface_.height());
    for (int64_t y = y0; y < yEnd; ++y) {
        RowSpan s = EllipseRow(y, l, t, r, b);
        if (s.empty()) continue;
        // Clamping to −1..2^30 keeps the int conversion in range; Span then clamps again to the
        // surface.
        auto clamp = [](int64_t v) {
            return static_cast<int>(std::clamp<int64_t>(v, -1, 1 << 30));
        };
        if (!outline) {
            if (fill) Span(static_cast<int>(y), clamp(s.l), clamp(s.r), brush);
            continue;
        }
        // The outline is every pixel of the row with a 4-neighbour outside,
        // so it holds a 4-connected fill; the rest is the inside.
        RowSpan up = EllipseRow(y - 1, l, t, r, b), down = EllipseRow(y + 1, l, t, r, b);
        // A pixel is inside only if its left and right neighbours are in this row's span and its
        // up and down neighbours are in those rows' spans, which il..ir captures.
        int64_t il = std::max({s.l + 1, up.l, down.l}), ir = std::min({s.r - 1, up.r, down.r});
        // The top and bottom rows of the ellipse, or a row with no inside pixels, are drawn wholly
        // in the pen colour.
        if (up.empty() || down.empty() || il > ir) {
            Span(static_cast<int>(y), clamp(s.l), clamp(s.r), pen);
            continue;
        }
        Span(static_cast<int>(y), clamp(s.l), clamp(il - 1), pen);
        Span(static_cast<int>(y), clamp(ir + 1), clamp(s.r), pen);
        if (fill) Span(static_cast<int>(y), clamp(il), clamp(ir), brush);
    }
}

void Canvas::FloodFill(int x, int y, uint32_t borderColor) {
    FloodFill(x, y, borderColor, TRect{0, 0, surface_.width(), surface_.height()});
}

void Canvas::FloodFill(int x, int y, uint32_t borderColor, const TRect& bounds) {
    Take();
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckFloodFill);
        op.X = x;
        op.Y = y;
        // The border colour is stored through an int in Value.
        op.Value = static_cast<int>(borderColor);
        op.Box = bounds;
        op.BrushStyle = Brush.Style();
        if (op.BrushStyle == bsSolid) op.BrushColor = Brush.Color();
        return;
    }
    const TRect box = IntersectRect(bounds, TRect{0, 0, surface_.width(), surface_.height()});
    if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) return;
    // Nothing is filled unless the brush is solid or the seed already has the border colour.
    if (Brush.Style() != bsSolid) return;
    const uint32_t border = ColorRefToXrgb(borderColor);
    const uint32_t paint = ColorRefToXrgb(Brush.Color());
    const int w = surface_.width();
    uint32_t* px = surface_.pixels();
    if (px[static_cast<size_t>(y) * w + x] == border) return;

    // seen_ is cleared for every call; it marks painted pixels so that they are not reopened even
    // when the paint colour differs from the border.
    seen_.assign(static_cast<size_t>(w) * surface_.height(), 0);
    auto open = [&](int cx, int cy) {
        size_t i = static_cast<size_t>(cy) * w + cx;
        return !seen_[i] && px[i] != border;
    };
    stack_.clear();
    // Stack entries are linear indices y·w + x, decoded with / and %.
    stack_.push_back(y * w + x);
    while (!stack_.empty()) {
        int at = stack_.back();
        stack_.pop_back();
        int cy = at / w, cx = at % w;
        // A seed may already be painted by another run since it was pushed; the open check skips
        // it.
        if (!open(cx, cy)) continue;
        int l = cx, r = cx;
        while (l > box.Left && open(l - 1, cy)) --l;
        while (r + 1 < box.Right && open(r + 1, cy)) ++r;
        for (int i = l; i <= r; ++i) {
            size_t k = static_cast<size_t>(cy) * w + i;
            px[k] = paint;
            seen_[k] = 1;
        }
        // One seed per open run in the rows above and below.
        for (int ny : {cy - 1, cy + 1}) {
            if (ny < box.Top || ny >= box.Bottom) continue;
            bool inRun = false;
            for (int i = l; i <= r; ++i) {
                bool o = open(i, ny);
                if (o && !inRun) stack_.push_back(ny * w + i);
                inRun = o;
            }
        }
    }
}

void Canvas::DrawPicture(const TPictureCollectionItem& item, int x, int y, int pattern) {
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckPicture);
        // Only the item's address is stored, so the item must stay alive for as long as the op is
        // used.
        op.Item = &item;
        op.X = x;
        op.Y = y;
        op.Pattern = pattern;
        return;
    }
    item.Draw(surface_, x, y, pattern);
}

void Canvas::DrawPictureAdd(const TPictureCollectionItem& item, const TRect& rect, int pattern,
                            int alpha) {
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckPictureAdd);
        op.Item = &item;
        op.Box = rect;
        op.Pattern = pattern;
        op.Value = alpha;
        return;
    }
    item.DrawAdd(surface_, rect, pattern, alpha);
}

void Canvas::DrawPictureRotate(const TPictureCollectionItem& item, int x, int y, int width,
                               int height, int pattern, int angle) {
    if (recording_) {
        TCanvasOp& op = recording_->Add(*this, TCanvasOp::ckPictureRotate);
        op.Item = &item;
        op.X = x;
        op.Y = y;
        op.Width = width;
        op.Height = height;
        op.Pattern = pattern;
        op.Value = angle;
        return;
    }
    item.DrawRotate(surface_, x, y, width, height, pattern, angle);
}

// Installs the given recording, or stops recording on nullptr, and returns the previous one so the
// caller can put it back.
TCanvasRecording* Canvas::Record(TCanvasRecording* recording) {
    TCanvasRecording* before = recording_;
    recording_ = recording;
    return before;
}
