#include "Canvas.h"
#include "CanvasFont.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kTianWen = "\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF"; // 天文节目
const std::string kTian = "\xCC\xEC";                            // 天
const char* kSymbol = "Symbol";

constexpr uint32_t kBack = 0x000032;

std::vector<uint32_t> Pixels(const Surface& s) {
    return std::vector<uint32_t>(s.pixels(), s.pixels() + s.width() * s.height());
}

// Text drawn at (x, y) on a fresh surface in the given face, white on the
// background, clear brush.
Surface Drawn(const std::string& text, const char* face = nullptr, int x = 2, int y = 3, int w = 80,
              int h = 20) {
    Surface s(w, h);
    s.fill(kBack);
    Canvas c(s);
    if (face) c.Font.Name = face;
    c.Font.Color = RGB(255, 255, 255);
    c.Brush.SetStyle(bsClear);
    c.TextOut(x, y, text);
    return s;
}

} // namespace

TEST(CanvasText, SongMetricsAtHeightMinus12) {
    Surface s(10, 10);
    Canvas c(s);
    ASSERT_EQ(c.Font.Height, -12);
    struct Case {
        std::string text;
        int width;
    } cases[] = {
        {kTianWen, 48},                            // Chinese 12 px each
        {"M31", 18},                               // ASCII 6 px each
        {"\xB1\xB1\xBE\xB3 2002", 12 * 2 + 5 * 6}, // 北京 2002
        {"", 0},
        {kTian + "\xCE", 12}, // lone lead byte at the end: dropped
        {"\xFF" + kTian, 12}, // not CP936: left out
        {"a\xB1", 6},
    };
    for (const auto& k : cases) EXPECT_EQ(c.TextWidth(k.text), k.width) << k.text;
    EXPECT_EQ(c.TextHeight(kTianWen), 12);
    EXPECT_EQ(c.TextHeight(""), 12);
    // The glyphs are those of the face's 12 px bitmap strike, baseline 11
    // below the top of the text.
    canvasfont::TFontFace& song = canvasfont::FaceFor(c.Font.Name, -12);
    EXPECT_EQ(song.Ascent(), 11);
    const canvasfont::TGlyph* tian = song.Glyph(0xCCEC);
    ASSERT_NE(tian, nullptr);
    EXPECT_EQ(tian->Advance, 12);
    EXPECT_EQ(tian->Width, 11);
    EXPECT_EQ(tian->Rows, 11);
    EXPECT_EQ(tian->Top, 10);
    EXPECT_EQ(song.Glyph(0x10000), nullptr);
    c.Font.Height = -16;
    EXPECT_EQ(c.TextWidth(kTianWen), 64); // the 16 px strike
    EXPECT_EQ(c.TextHeight("x"), 16);
}

TEST(CanvasText, TextStandsInItsBoxFromTheTopLeftCorner) {
    Surface s = Drawn(kTianWen + "Mg", nullptr, 5, 4);
    int minX = 99, maxX = -1, minY = 99, maxY = -1, lit = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            uint32_t p = s.pixel(x, y);
            if (p == kBack) continue;
            EXPECT_EQ(p, 0xFFFFFFu) << "not crisp at " << x << "," << y; // one bit a pixel
            ++lit;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(lit, 100);
    EXPECT_GE(minX, 5);
    EXPECT_LT(maxX, 5 + 48 + 12);
    EXPECT_GE(minY, 4);
    EXPECT_LT(maxY, 4 + 12); // within the 12 px text height, descender of g included
    EXPECT_LE(minY, 5);      // and reaching its top

    // Same text elsewhere is the same picture, shifted.
    Surface t = Drawn(kTianWen + "Mg", nullptr, 6, 6);
    for (int y = 0; y + 2 < 20; ++y)
        for (int x = 0; x + 1 < 80; ++x) ASSERT_EQ(s.pixel(x, y), t.pixel(x + 1, y + 2));
}

TEST(CanvasText, SolidBrushGivesOpaqueBoxClearBrushNone) {
    for (bool solid : {true, false}) {
        Surface s(60, 30);
        s.fill(kBack);
        Canvas c(s);
        c.Font.Color = RGB(255, 255, 255);
        c.Brush.SetStyle(bsClear);
        if (solid) c.Brush.SetColor(RGB(0, 0, 0)); // makes it solid
        c.TextOut(10, 8,
                  "\xCE\xF7"
                  "ab"); // 西ab: 24 px wide
        int box = 0, outside = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                bool in = x >= 10 && x < 34 && y >= 8 && y < 20;
                uint32_t p = s.pixel(x, y);
                if (!in && p != kBack) ++outside;
                if (in && p == 0) ++box;
                if (in && solid) {
                    EXPECT_NE(p, kBack) << x << "," << y;
                }
            }
        EXPECT_EQ(outside, 0);
        if (solid)
            EXPECT_GT(box, 150);
        else
            EXPECT_EQ(box, 0);
    }
}

TEST(CanvasText, TextRectClipsRightAndBottomExcluded) {
    Surface s(100, 40);
    s.fill(kBack);
    Canvas c(s);
    c.Font.Color = RGB(255, 204, 0);
    c.Brush.SetStyle(bsClear);
    const TRect clip{20, 10, 40, 16};
    c.TextRect(clip, 14, 6, kTianWen); // starts left of and above the rectangle
    int inside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            bool in = x >= 20 && x < 40 && y >= 10 && y < 16;
            if (s.pixel(x, y) == kBack) continue;
            EXPECT_TRUE(in) << "drawn outside at " << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 10);

    // What it drew is what the unclipped text has there.
    Surface full(100, 40);
    full.fill(kBack);
    Canvas f(full);
    f.Font.Color = RGB(255, 204, 0);
    f.Brush.SetStyle(bsClear);
    f.TextOut(14, 6, kTianWen);
    for (int y = 10; y < 16; ++y)
        for (int x = 20; x < 40; ++x) EXPECT_EQ(s.pixel(x, y), full.pixel(x, y));

    // A solid brush fills the whole rectangle.
    c.Brush.SetColor(RGB(1, 1, 1));
    c.TextRect(TRect{60, 20, 70, 25}, 60, 20, "");
    EXPECT_EQ(s.pixel(60, 20), 0x010101u);
    EXPECT_EQ(s.pixel(69, 24), 0x010101u);
    EXPECT_EQ(s.pixel(70, 24), kBack);
    EXPECT_EQ(s.pixel(69, 25), kBack);
}

TEST(CanvasText, TextOffTheSurfaceIsClipped) {
    for (auto [x, y] : {std::pair{-30, 2},
                        {70, 2},
                        {2, -8},
                        {2, 15},
                        {-1000000, -1000000},
                        {2000000000, 2000000000}}) {
        Surface s(80, 20);
        s.fill(kBack);
        Canvas c(s);
        c.Brush.SetColor(RGB(9, 9, 9));
        c.TextOut(x, y, kTianWen);
        EXPECT_EQ(s.width(), 80); // no crash, nothing written outside
    }
}

TEST(CanvasText, LoneLeadByteIsNeverDrawn) {
    EXPECT_EQ(Pixels(Drawn(kTian + "\xCE")), Pixels(Drawn(kTian)));
    EXPECT_EQ(Pixels(Drawn("\xCE")), Pixels(Drawn("")));
    // A lead byte without a valid trail byte is dropped, the next one drawn.
    EXPECT_EQ(Pixels(Drawn("\xCE!")), Pixels(Drawn("!")));
    std::string cut = kTianWen.substr(0, 5); // 天文 and half of 节
    EXPECT_EQ(Pixels(Drawn(cut)), Pixels(Drawn(kTianWen.substr(0, 4))));
}

TEST(CanvasText, SymbolFaceShowsGreekLetters) {
    struct Case {
        uint8_t in;
        char32_t out;
    } cases[] = {{'a', U'α'}, {'b', U'β'}, {'g', U'γ'}, {'d', U'δ'}, {'e', U'ε'},
                 {'z', U'ζ'}, {'h', U'η'}, {'q', U'θ'}, {'p', U'π'}, {'w', U'ω'},
                 {'c', U'χ'}, {'f', U'φ'}, {'j', U'φ'}, {'v', U'π'}, {'A', U'Α'},
                 {'W', U'Ω'}, {'J', U'θ'}, {'V', U'ς'}, {'1', U'1'}, {' ', U' '}};
    for (const auto& k : cases)
        EXPECT_EQ(canvasfont::SymbolToUnicode(k.in), k.out) << static_cast<char>(k.in);

    // "a" in Symbol is the very picture of GB2312 α (A6 C1) in 宋体.
    EXPECT_EQ(Pixels(Drawn("a", kSymbol)), Pixels(Drawn("\xA6\xC1")));
    EXPECT_EQ(Pixels(Drawn("bg", kSymbol)), Pixels(Drawn("\xA6\xC2\xA6\xC3")));
    EXPECT_NE(Pixels(Drawn("a", kSymbol)), Pixels(Drawn("a")));
    // Chinese text in Symbol is drawn as in 宋体.
    EXPECT_EQ(Pixels(Drawn(kTian, kSymbol)), Pixels(Drawn(kTian)));
    Surface s(4, 4);
    Canvas c(s);
    c.Font.Name = "symbol"; // names compare without regard to case
    EXPECT_EQ(c.TextWidth("a"), c.TextWidth("\xA6\xC1"));
}
