// Drawing kept as lists of operations. A layer holds what a list of
// pictures and text draws. A layer given a new list redraws only where
// the list differs from the one it holds, and copies its drawn pixels onto a
// surface row run by row run; so a picture that stays the same from frame to
// frame is drawn once and then only copied.
//
// Replaying a list draws exactly what the same calls would draw straight on
// the surface, because no operation reads the surface: plain and rotated
// pictures set their pixels and leave out their transparent colour, and
// text is set one bit a pixel over a clear brush. Every pixel drawn is XRGB
// with a top byte of 0 (picture pixels lose their alpha when loaded, colours
// are COLORREF values); the layer marks pixels nobody drew by a top byte of
// 0xFF.
#pragma once

#include "Canvas.h"
#include "PictureCollection.h"
#include "Rect.h"
#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TDrawOp {
    enum TKind : uint8_t { dkPicture, dkRotated, dkText };
    TKind Kind = dkPicture;
    // Pictures: the item, its pattern; rotated ones also their size and
    // angle (TPictureCollectionItem::DrawRotate).
    const TPictureCollectionItem* Item = nullptr;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int Pattern = 0;
    int Angle = 0;
    // Text: face, character height and colour (COLORREF) as the canvas
    // font has them; the clip rectangle when Clipped.
    std::string FontName;
    int FontHeight = 0;
    uint32_t Color = 0;
    bool Clipped = false;
    TRect Clip;
    std::string Text;
    // Holds every pixel the operation may set.
    TRect Bounds;

    bool operator==(const TDrawOp&) const = default;
};

class TDrawList {
public:
    // Starts the list again. The stamp names where its pictures come from
    // (a collection's Generation): operations of lists with different
    // stamps are never taken for the same.
    void Clear(uint64_t stamp = 0);
    void Picture(const TPictureCollectionItem& item, int x, int y, int pattern);
    void Rotated(const TPictureCollectionItem& item, int x, int y, int width, int height,
                 int pattern, int angle);
    // Canvas text over a clear brush in the font's face, height and colour;
    // the second form clips it to clip (right and bottom edges excluded).
    void Text(const TCanvasFont& font, int x, int y, std::string_view text);
    void Text(const TCanvasFont& font, const TRect& clip, int x, int y, std::string_view text);

    size_t Count() const { return count_; }
    const TDrawOp& Op(size_t i) const { return ops_[i]; }
    uint64_t Stamp() const { return stamp_; }

    // Draws the operations on dest, every one moved by (dx, dy), or only
    // those whose bounds (unmoved) meet within.
    void Replay(Surface& dest, int dx = 0, int dy = 0) const;
    void Replay(Surface& dest, int dx, int dy, const TRect& within) const;

private:
    TDrawOp& Next();
    void SetText(TDrawOp& op, const TCanvasFont& font, int x, int y, std::string_view text);

    std::vector<TDrawOp> ops_; // entries beyond count_ keep their storage for reuse
    size_t count_ = 0;
    uint64_t stamp_ = 0;
};

class TDrawLayer {
public:
    TDrawLayer(int width, int height);

    // Takes what list draws, redrawing the parts where its operations differ
    // from those of the list held. list gets the list held before, whose
    // storage can be used for the next one.
    void Update(TDrawList& list);
    // The next update redraws all that the list before and the new one
    // draw.
    void Invalidate() { valid_ = false; }
    // What the last update redrew (empty when nothing changed).
    const TRect& Redrawn() const { return redrawn_; }

    // Copies the drawn pixels onto dest, the layer's corner on dest's.
    void DrawOn(Surface& dest) const;
    // Every pixel of row y is drawn.
    bool CoversRow(int y) const;
    // The layer's pixels: drawn ones, and 0xFF000000 where nothing was.
    const Surface& Pixels() const { return pixels_; }

    static constexpr uint32_t Undrawn = 0xFF000000u;

private:
    struct TRun {
        int Left;
        int Right;
    };
    void FindRuns(int y0, int y1);

    Surface pixels_;
    Surface scratch_; // the part being redrawn
    TDrawList held_;
    bool valid_ = false;
    TRect redrawn_;
    std::vector<std::vector<TRun>> runs_; // per row, drawn pixels left to right
};

// Canvas drawing kept as a list (Canvas::Record), each call with the font,
// pen and brush it uses. Replayed in its order on a canvas, it draws what
// the calls would have drawn there, reading the surface where they read it
// (flood fills, additive pictures); two recordings that compare equal draw
// the same on the same surface.
struct TCanvasOp {
    enum TKind : uint8_t {
        ckMoveTo,
        ckLineTo,
        ckTextOut,
        ckTextRect,
        ckEllipse,
        ckFloodFill,
        ckPicture,
        ckPictureAdd,
        ckPictureRotate
    };
    TKind Kind = ckMoveTo;
    TPenStyle PenStyle = psSolid;
    TBrushStyle BrushStyle = bsSolid;
    int X = 0;
    int Y = 0;
    // The text rectangle, the ellipse's corners, the flood fill's bounds,
    // the additive picture's rectangle.
    TRect Box;
    // Only the colours the call uses are set.
    uint32_t PenColor = 0;
    uint32_t BrushColor = 0;
    uint32_t FontColor = 0;
    int FontHeight = 0;
    std::string FontName;
    std::string Text;
    const TPictureCollectionItem* Item = nullptr;
    int Pattern = 0;
    int Value = 0; // the flood fill's border colour, the alpha, the angle
    int Width = 0;
    int Height = 0;

    bool operator==(const TCanvasOp&) const = default;
};

class TCanvasRecording {
public:
    // Starts the recording again; the stamp names where its pictures come
    // from, as for TDrawList.
    void Clear(uint64_t stamp = 0);
    size_t Count() const { return count_; }
    const TCanvasOp& Op(size_t i) const { return ops_[i]; }
    // The same calls, from the same pen position, with pictures of the same
    // loads.
    bool operator==(const TCanvasRecording& other) const;

    // Draws the calls on c (which must not be recording). The canvas keeps
    // its font, pen and brush; its pen ends where the calls left it.
    void Replay(Canvas& c) const;

private:
    friend class Canvas;
    // The next entry, with the canvas state every call has.
    TCanvasOp& Add(const Canvas& c, TCanvasOp::TKind kind);

    std::vector<TCanvasOp> ops_; // entries beyond count_ keep their storage
    size_t count_ = 0;
    uint64_t stamp_ = 0;
    TPoint startPen_;
    bool started_ = false;
};
