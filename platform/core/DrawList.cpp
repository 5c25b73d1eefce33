/*
 * Builds, compares and replays lists of drawing operations. TDrawList and TCanvasRecording reuse
 * their vectors and reset each entry as it is handed out, so storage survives from frame to frame.
 * TDrawLayer::Update compares a new list with the one it holds, entry by entry, and redraws only
 * the union of the bounds that differ. It then rebuilds the per-row runs of drawn pixels that
 * DrawOn copies and CoversRow tests. TCanvasRecording captures Canvas calls with their font, pen
 * and brush, and replays them on a canvas, putting the canvas's settings back afterwards.
 */
#include "DrawList.h"

#include "CanvasFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Clamps 64-bit sums back into int, so boxes near the ends of the int range saturate instead of
// wrapping.
int Fit(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

TRect Box(int64_t l, int64_t t, int64_t r, int64_t b) {
    return TRect{Fit(l), Fit(t), Fit(r), Fit(b)};
}

TRect Moved(const TRect& r, int dx, int dy) {
    return Box(int64_t{r.Left} + dx, int64_t{r.Top} + dy, int64_t{r.Right} + dx,
               int64_t{r.Bottom} + dy);
}

} // namespace

// ---------------------------------------------------------------- list

void TDrawList::Clear(uint64_t stamp) {
    // Ops beyond count_ are kept, not destroyed, so their strings keep their storage.
    count_ = 0;
    stamp_ = stamp;
}

// Resets every field except Kind and Bounds, which each caller sets. Strings are cleared, not
// replaced, so their capacity is reused; the vector grows only when every kept entry is in use.
TDrawOp& TDrawList::Next() {
    if (count_ == ops_.size()) ops_.emplace_back();
    TDrawOp& op = ops_[count_++];
    op.Item = nullptr;
    op.X = op.Y = op.Width = op.Height = op.Pattern = op.Angle = 0;
    op.FontName.clear();
    op.FontHeight = 0;
    op.Color = 0;
    op.Clipped = false;
    op.Clip = TRect{};
    op.Text.clear();
    return op;
}

void TDrawList::Picture(const TPictureCollectionItem& item, int x, int y, int pattern) {
    TDrawOp& op = Next();
    op.Kind = TDrawOp::dkPicture;
    op.Item = &item;
    op.X = x;
    op.Y = y;
    op.Pattern = pattern;
    // The bounds are the pattern's size, placed from the top-left point.
    op.Bounds = Box(x, y, int64_t{x} + item.PatternWidth(), int64_t{y} + item.PatternHeight());
}

void TDrawList::Rotated(const TPictureCollectionItem& item, int x, int y, int width, int height,
                        int pattern, int angle) {
    TDrawOp& op = Next();
    op.Kind = TDrawOp::dkRotated;
    op.Item = &item;
    op.X = x;
    op.Y = y;
    op.Width = width;
    op.Height = height;
    op.Pattern = pattern;
    op.Angle = angle;
    // Turned any way, the picture stays within its half diagonal of the
    // centre; the rotated draw's own box adds a pixel each side.
    const int64_t r = static_cast<int64_t>(std::ceil(
                          std::hypot(std::max(width, 0) / 2.0, std::max(height, 0) / 2.0))) +
                      2;
    // E.g. width 40 and height 30: hypot(20, 15) = 25, so r = 27 and the bounds run from x - 27 to
    // x + 27.
    op.Bounds = Box(int64_t{x} - r, int64_t{y} - r, int64_t{x} + r, int64_t{y} + r);
}

void TDrawList::SetText(TDrawOp& op, const TCanvasFont& font, int x, int y, std::string_view text) {
    op.Kind = TDrawOp::dkText;
    op.X = x;
    op.Y = y;
    op.FontName = font.Name;
    op.FontHeight = font.Height;
    op.Color = font.Color;
    op.Text.assign(text);
    // The bounds come from the glyphs' ink, not the text box, so spaces and empty rows add
    // nothing.
    op.Bounds = canvasfont::FaceFor(font.Name, font.Height).InkBounds(x, y, text);
}

void TDrawList::Text(const TCanvasFont& font, int x, int y, std::string_view text) {
    SetText(Next(), font, x, y, text);
}

void TDrawList::Text(const TCanvasFont& font, const TRect& clip, int x, int y,
                     std::string_view text) {
    TDrawOp& op = Next();
    SetText(op, font, x, y, text);
    op.Clipped = true;
    op.Clip = clip;
    // Clipped text can set pixels only inside both its ink and its clip.
    op.Bounds = IntersectRect(op.Bounds, clip);
}

void TDrawList::Replay(Surface& dest, int dx, int dy) const {
    // within spans the whole int range, so only each op's own bounds limit it.
    Replay(dest, dx, dy, TRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
}

void TDrawList::Replay(Surface& dest, int dx, int dy, const TRect& within) const {
    const TRect whole{0, 0, dest.width(), dest.height()};
    for (size_t i = 0; i < count_; ++i) {
        const TDrawOp& op = ops_[i];
        // within is in the list's own coordinates, before the move. Update passes the redrawn part
        // with a move that brings that part's corner to the scratch surface's origin.
        if (IntersectRect(op.Bounds, within).IsEmpty()) continue;
        const int x = Fit(int64_t{op.X} + dx), y = Fit(int64_t{op.Y} + dy);
        switch (op.Kind) {
        case TDrawOp::dkPicture:
            op.Item->Draw(dest, x, y, op.Pattern);
            break;
        case TDrawOp::dkRotated:
            op.Item->DrawRotate(dest, x, y, op.Width, op.Height, op.Pattern, op.Angle);
            break;
        // A text's own clip rectangle moves with it; unclipped text is clipped to all of dest.
        case TDrawOp::dkText:
            canvasfont::FaceFor(op.FontName, op.FontHeight)
                .DrawText(dest, x, y, op.Text, ColorRefToXrgb(op.Color),
                          op.Clipped ? Moved(op.Clip, dx, dy) : whole);
            break;
        }
    }
}

// ---------------------------------------------------------------- layer

TDrawLayer::TDrawLayer(int width, int height)
    : pixels_(width, height, Undrawn), scratch_(1, 1), runs_(static_cast<size_t>(height)) {}

void TDrawLayer::Update(TDrawList& list) {
    const TRect whole{0, 0, pixels_.width(), pixels_.height()};
    // Outside the bounds of the held operations nothing is drawn: what
    // the new list may draw lies within its own.
    TRect reach;
    // reach is where the new list can draw, limited to the layer.
    for (size_t i = 0; i < list.Count(); ++i) reach = UnionRect(reach, list.Op(i).Bounds);
    reach = IntersectRect(reach, whole);
    TRect changed;
    // Without a valid earlier state, or with pictures from another source, nothing is compared:
    // the new list's reach and everything the old list covered are redrawn.
    if (!valid_ || list.Stamp() != held_.Stamp()) {
        changed = reach;
        for (size_t i = 0; i < held_.Count(); ++i) changed = UnionRect(changed, held_.Op(i).Bounds);
    } else {
        // Outside the bounds of the operations that differ, the same
        // operations in the same order touch each pixel: it stays.
        const size_t n = std::max(list.Count(), held_.Count());
        // Ops are compared by position. E.g. held A, X, C against new A, B, C redraws only the
        // bounds of X and B; an op inserted early shifts and marks every later one.
        for (size_t i = 0; i < n; ++i) {
            const TDrawOp* now = i < list.Count() ? &list.Op(i) : nullptr;
            const TDrawOp* before = i < held_.Count() ? &held_.Op(i) : nullptr;
            if (now && before && *now == *before) continue;
            if (now) changed = UnionRect(changed, now->Bounds);
            if (before) changed = UnionRect(changed, before->Bounds);
        }
    }
    changed = IntersectRect(changed, whole);
    // After the swap, held_ is the new list and the caller's list is the old one, ready to be
    // cleared and refilled.
    std::swap(held_, list);
    valid_ = true;
    redrawn_ = changed;
    if (changed.IsEmpty()) return;

    // When every new op lies inside changed, replaying the whole list straight onto the layer
    // touches nothing outside the cleared part.
    if (IntersectRect(reach, changed) == reach) {
        // Every operation draws within the part redrawn: straight on.
        for (int y = changed.Top; y < changed.Bottom; ++y) {
            uint32_t* row = pixels_.pixels() + static_cast<size_t>(y) * pixels_.stride();
            std::fill(row + changed.Left, row + changed.Right, Undrawn);
        }
        held_.Replay(pixels_);
    } else {
        // Otherwise, ops crossing the edge would spill onto unchanged pixels. So the part is drawn
        // on a scratch surface of its own size, reallocated only when that size changes, and
        // copied back row by row.
        if (scratch_.width() != changed.Width() || scratch_.height() != changed.Height())
            scratch_ = Surface(changed.Width(), changed.Height(), Undrawn);
        else
            scratch_.fill(Undrawn);
        // The move by -changed.Left, -changed.Top puts changed's corner at scratch's origin; only
        // ops whose bounds meet changed are replayed.
        held_.Replay(scratch_, -changed.Left, -changed.Top, changed);
        for (int y = 0; y < changed.Height(); ++y)
            std::memcpy(pixels_.pixels() + static_cast<size_t>(changed.Top + y) * pixels_.stride() +
                            changed.Left,
                        scratch_.pixels() + static_cast<size_t>(y) * scratch_.stride(),
                        sizeof(uint32_t) * static_cast<size_t>(changed.Width()));
    }
    // Rows outside changed keep their runs, since their pixels did not change.
    FindRuns(changed.Top, changed.Bottom);
}

void TDrawLayer::FindRuns(int y0, int y1) {
    const int w = pixels_.width();
    for (int y = y0; y < y1; ++y) {
        std::vector<TRun>& runs = runs_[static_cast<size_t>(y)];
        runs.clear();
        const uint32_t* row = pixels_.pixels() + static_cast<size_t>(y) * pixels_.stride();
        // A top byte of 0 marks a drawn pixel; e.g. a row undrawn, drawn, drawn, undrawn, drawn
        // gives runs [1,3) and [4,5).
        int x = 0;
        while (x < w) {
            while (x < w && (row[x] >> 24) != 0) ++x;
            const int left = x;
            while (x < w && (row[x] >> 24) == 0) ++x;
            if (x > left) runs.push_back(TRun{left, x});
        }
    }
}

void TDrawLayer::DrawOn(Surface& dest) const {
    // dest may be smaller than the layer, so rows and run ends are clipped to it.
    const int h = std::min(pixels_.height(), dest.height());
    const int w = std::min(pixels_.width(), dest.width());
    for (int y = 0; y < h; ++y) {
        const uint32_t* from = pixels_.pixels() + static_cast<size_t>(y) * pixels_.stride();
        uint32_t* to = dest.pixels() + static_cast<size_t>(y) * dest.stride();
        for (const TRun& r : runs_[static_cast<size_t>(y)]) {
            const int right = std::min(r.Right, w);
            if (right > r.Left)
                std::memcpy(to + r.Left, from + r.Left,
                            sizeof(uint32_t) * static_cast<size_t>(right - r.Left));
        }
    }
}

bool TDrawLayer::CoversRow(int y) const {
    if (y < 0 || y >= pixels_.height()) return false;
    const std::vector<TRun>& runs = runs_[static_cast<size_t>(y)];
    // Runs are maximal, so a fully drawn row is exactly one run from 0 to the width.
    return runs.size() == 1 && runs[0].Left == 0 && runs[0].Right == pixels_.width();
}

// ---------------------------------------------------------------- recording

void TCanvasRecording::Clear(uint64_t stamp) {
    count_ = 0;
    stamp_ = stamp;
    // The start pen is taken again at the first Add after clearing.
    started_ = false;
    startPen_ = TPoint{};
}

TCanvasOp& TCanvasRecording::Add(const Canvas& c, TCanvasOp::TKind kind) {
    if (!started_) {
        started_ = true;
        // Records the pen position before the first call, so Replay begins where recording began.
        startPen_ = c.pen_;
    }
    if (count_ == ops_.size()) ops_.emplace_back();
    TCanvasOp& op = ops_[count_++];
    // Field by field: the strings keep their storage.
    op.Kind = kind;
    op.PenStyle = psSolid;
    op.BrushStyle = bsSolid;
    op.X = op.Y = 0;
    op.Box = TRect{};
    op.PenColor = op.BrushColor = op.FontColor = 0;
    op.FontHeight = 0;
    op.FontName.clear();
    op.Text.clear();
    op.Item = nullptr;
    op.Pattern = op.Value = op.Width = op.Height = 0;
    return op;
}

bool TCanvasRecording::operator==(const TCanvasRecording& other) const {
    // Stamps are compared because equal Item pointers name the same picture only within one
    // source.
    if (count_ != other.count_ || stamp_ != other.stamp_) return false;
    // The start pen matters only when there are calls to replay.
    if (count_ > 0 && !(startPen_ == other.startPen_)) return false;
    return std::equal(ops_.begin(), ops_.begin() + static_cast<std::ptrdiff_t>(count_),
                      other.ops_.begin());
}

void TCanvasRecording::Replay(Canvas& c) const {
    if (count_ == 0) return;
    // The canvas's own font, pen and brush are put back after the calls; its pen position is not,
    // so it ends where the calls left it.
    const TCanvasFont font = c.Font;
    const TCanvasPen pen = c.Pen;
    const TCanvasBrush brush = c.Brush;
    auto setBrush = [&](const TCanvasOp& op) {
        // A solid brush is set through SetColor, which also makes it solid; a clear brush keeps
        // its colour and only changes style.
        if (op.BrushStyle == bsSolid)
            c.Brush.SetColor(op.BrushColor);
        else
            c.Brush.SetStyle(bsClear);
    };
    auto setFont = [&](const TCanvasOp& op) {
        c.Font.Name = op.FontName;
        c.Font.Height = op.FontHeight;
        c.Font.Color = op.FontColor;
        // Text also takes the recorded brush, since a solid brush puts an opaque box behind the
        // text.
        setBrush(op);
    };
    // The first recorded call may be a LineTo, which draws from this position.
    c.MoveTo(startPen_.X, startPen_.Y);
    for (size_t i = 0; i < count_; ++i) {
        const TCanvasOp& op = ops_[i];
        switch (op.Kind) {
        case TCanvasOp::ckMoveTo:
            c.MoveTo(op.X, op.Y);
            break;
        case TCanvasOp::ckLineTo:
            c.Pen.Color = op.PenColor;
            c.Pen.Style = op.PenStyle;
            c.LineTo(op.X, op.Y);
            break;
        case TCanvasOp::ckTextOut:
            setFont(op);
            c.TextOut(op.X, op.Y, op.Text);
            break;
        case TCanvasOp::ckTextRect:
            setFont(op);
            c.TextRect(op.Box, op.X, op.Y, op.Text);
            break;
        case TCanvasOp::ckEllipse:
            c.Pen.Color = op.PenColor;
            c.Pen.Style = op.PenStyle;
            setBrush(op);
            c.Ellipse(op.Box.Left, op.Box.Top, op.Box.Right, op.Box.Bottom);
            break;
        case TCanvasOp::ckFloodFill:
            setBrush(op);
            // Value holds the border colour, cast back to a COLORREF.
            c.FloodFill(op.X, op.Y, static_cast<uint32_t>(op.Value), op.Box);
            break;
        case TCanvasOp::ckPicture:
            c.DrawPicture(*op.Item, op.X, op.Y, op.Pattern);
            break;
        case TCanvasOp::ckPictureAdd:
            c.DrawPictureAdd(*op.Item, op.Box, op.Pattern, op.Value);
            break;
        case TCanvasOp::ckPictureRotate:
            c.DrawPictureRotate(*op.Item, op.X, op.Y, op.Width, op.Height, op.Pattern, op.Value);
            break;
        }
    }
    c.Font = font;
    c.Pen = pen;
    c.Brush = brush;
}
