// The canvas of the back surface, with the drawing rules of the old GDI
// canvas that the sky drawing relies on:
// - one object for the run: font, pen and brush keep their settings from one
//   drawing to the next and from frame to frame;
// - assigning a brush colour makes a clear brush solid;
// - text stands with its top-left corner at the given point, on an opaque
//   box of the brush colour while the brush is solid (see CanvasFont.h for
//   the faces and the text height);
// - a line leaves out its end pixel; an ellipse in a box leaves out the
//   box's right and bottom edges and is filled only while the brush is solid;
// - the flood fill paints, with the brush, the 4-connected region around a
//   seed up to a border colour, so that a ring of lines holds it;
// - everything is clipped to the surface.
// Colours are COLORREF values (R + 256 G + 65536 B).
#pragma once

#include "PolylineCanvas.h"
#include "Rect.h"
#include "Surface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psClear };

struct TCanvasFont {
    std::string Name = "\xCB\xCE\xCC\xE5"; // 宋体, CP936
    int Height = -12;                      // negative: character height in pixels
    uint32_t Color = 0;
};

struct TCanvasPen {
    uint32_t Color = 0;
    TPenStyle Style = psSolid;
};

class TCanvasBrush {
public:
    uint32_t Color() const { return color_; }
    TBrushStyle Style() const { return style_; }
    // A colour makes the brush solid, whatever its style was.
    void SetColor(uint32_t colorRef) {
        color_ = colorRef;
        style_ = bsSolid;
    }
    void SetStyle(TBrushStyle style) { style_ = style; }

private:
    uint32_t color_ = 0xFFFFFF; // white, solid: the state before any drawing
    TBrushStyle style_ = bsSolid;
};

class TCanvasRecording;
class TPictureCollectionItem;

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

class Canvas : public TPolylineCanvas {
public:
    explicit Canvas(Surface& surface) : surface_(surface) {}

    TCanvasFont Font;
    TCanvasPen Pen;
    TCanvasBrush Brush;

    Surface& surface() { return surface_; }

    // Pen position for LineTo.
    void MoveTo(int x, int y) override;
    // From the pen position to (x, y) in the pen colour, the end pixel left
    // out; the pen moves there.
    void LineTo(int x, int y) override;
    TPoint PenPos() const { return pen_; }

    // CP936 text with its top-left corner at (x, y).
    void TextOut(int x, int y, std::string_view text);
    // Text at (x, y) clipped to rect (right and bottom edges excluded); with a
    // solid brush the whole rect is first filled with the brush colour.
    void TextRect(const TRect& rect, int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;

    // The ellipse inscribed in the box x1..x2-1, y1..y2-1 (corners in any
    // order): outlined with the pen, its inside filled with the brush while
    // the brush is solid. An empty box draws nothing.
    void Ellipse(int x1, int y1, int x2, int y2);

    // Paints with the brush every pixel 4-connected to (x, y) that is not of
    // borderColor, within the surface, and within bounds when given. Nothing
    // happens when the seed is outside, is of the border colour, or the brush
    // is clear.
    void FloodFill(int x, int y, uint32_t borderColor);
    void FloodFill(int x, int y, uint32_t borderColor, const TRect& bounds);

    // Ends a run of canvas drawing before pictures are drawn on the surface;
    // the next canvas call takes the canvas up again.
    void Release() { released_ = true; }
    bool IsReleased() const { return released_; }

    // Pictures of a collection on the canvas's surface, as the item's own
    // Draw, DrawAdd and DrawRotate draw them.
    void DrawPicture(const TPictureCollectionItem& item, int x, int y, int pattern);
    void DrawPictureAdd(const TPictureCollectionItem& item, const TRect& rect, int pattern,
                        int alpha);
    void DrawPictureRotate(const TPictureCollectionItem& item, int x, int y, int width, int height,
                           int pattern, int angle);

    // While a recording is given, every drawing call above (lines, text,
    // ellipses, flood fills, pictures) is added to it, with the font, pen
    // and brush it uses, instead of being drawn; the pen still moves and
    // measuring works as ever. Gives back the recording given before (none:
    // nullptr), to be given again when this one ends.
    TCanvasRecording* Record(TCanvasRecording* recording);

private:
    friend class TCanvasRecording;
    void Take() { released_ = false; }
    void Fill(const TRect& r, uint32_t xrgb);
    void Span(int y, int x0, int x1, uint32_t xrgb); // x0..x1 inclusive, clipped

    Surface& surface_;
    TCanvasRecording* recording_ = nullptr;
    TPoint pen_;
    bool released_ = true;
    std::vector<uint8_t> seen_; // flood-fill work area, kept between calls
    std::vector<int32_t> stack_;
};
