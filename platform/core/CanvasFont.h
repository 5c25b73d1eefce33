// Text for the surface canvas: FreeType glyphs found through fontconfig,
// drawn one bit a pixel into a Surface.
//
// Faces. The canvas knows two font names. "宋体" (and every other name) is
// AR PL UMing CN; at a character height of 12 it is that face's 12 px bitmap
// strike, where Chinese characters advance 12 px and ASCII 6 px. "Symbol"
// draws ASCII letters as the Greek letters of the same key (a as α, b as β,
// g as γ ...; see SymbolToUnicode) in the same face; other bytes are drawn as
// in "宋体".
//
// Text height. The text height is the character height asked for: 12 for
// the font height -12 the drawing uses (a positive height counts the same).
// A text's box is its text width by its text height, top-left at the text
// position; the baseline lies the face's ascent (11 for the 12 px strike)
// below the top. The strike's full cell is 13 px (ascent 11, descent 2), but
// its glyphs keep to the top 12 rows, so 12 is both the spacing the layout
// reckons with and the height of an opaque text box.
//
// Text is CP936 bytes. A lead byte at the very end (a line cut between the
// two bytes of a character) is dropped, and bytes that are not CP936 are
// left out; neither is drawn nor read past.
#pragma once

#include "Rect.h"
#include "Surface.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace canvasfont {

// One glyph, one byte a pixel (0 or 1), rows of Width bytes.
struct TGlyph {
    int Advance = 0;
    int Left = 0; // from the pen position to the first column
    int Top = 0;  // from the baseline up to the first row
    int Width = 0;
    int Rows = 0;
    std::vector<uint8_t> Bits;
};

// One face at one character height, with its glyphs cached by CP936 code.
class TFontFace {
public:
    TFontFace(const std::string& file, int faceIndex, int height, bool symbol);
    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    int Height() const { return height_; }
    int Ascent() const { return ascent_; }
    bool IsSymbol() const { return symbol_; }

    int TextWidth(std::string_view text);
    // The smallest box holding every pixel DrawText may set for the text at
    // (x, y); empty for a text without ink boxes.
    TRect InkBounds(int x, int y, std::string_view text);
    // Top-left of the text at (x, y), every pixel clipped to clip.
    void DrawText(Surface& dest, int x, int y, std::string_view text, uint32_t xrgb,
                  const TRect& clip);

    // The glyph of one CP936 character code (a byte below 0x80, or lead * 256
    // + trail); nullptr for a code that is not CP936.
    const TGlyph* Glyph(uint32_t code);

private:
    const TGlyph* Load(uint32_t code);

    struct FreeTypeFace;
    std::unique_ptr<FreeTypeFace> ft_;
    int height_;
    int ascent_;
    bool symbol_;
    std::vector<int32_t> index_; // code -> glyphs_ entry, -1 unknown, -2 none
    std::deque<TGlyph> glyphs_;  // stable addresses
};

// The face the canvas draws the CP936 font name with at a font height
// (negative: character height; 0 counts as 12). Faces live to the end of the
// program. Raises ECorvelaError when the face is not installed.
TFontFace& FaceFor(std::string_view cp936Name, int fontHeight);

// The Greek letter "Symbol" shows for a byte, or the byte itself when it is
// not an ASCII letter. Variant forms the face lacks (ϑ, ϕ, ϖ) are drawn as
// θ, φ, π.
char32_t SymbolToUnicode(uint8_t byte);

// Calls f(code) for each character of CP936 text, by the rules
// above: a trailing lone lead byte ends the walk; a lead byte without a valid
// trail byte is passed alone as an invalid code (>= 0x10000).
template <class F> void ForEachCode(std::string_view text, F f) {
    size_t n = text.size();
    for (size_t i = 0; i < n;) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        if (b >= 0x81 && b <= 0xFE) {
            if (i + 1 >= n) return;
            uint8_t t = static_cast<uint8_t>(text[i + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
                f(static_cast<uint32_t>(b) << 8 | t);
                i += 2;
                continue;
            }
            f(0x10000u);
            ++i;
            continue;
        }
        f(b);
        ++i;
    }
}

} // namespace canvasfont
