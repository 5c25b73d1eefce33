/*
 * Turns CP936 text into pixels with FreeType. FaceFor finds the single installed family through
 * fontconfig once, then keeps one TFontFace per character height and Symbol flag for the rest of
 * the run. Each face renders glyphs lazily and monochrome into TGlyph bit arrays cached by CP936
 * code, so TextWidth, InkBounds and DrawText all go through Glyph and share that cache. InkBounds
 * and DrawText place glyphs the same way: the pen moves by each advance, and the baseline lies the
 * ascent below the top. This keeps the bounds a draw list records in step with what is later
 * drawn.
 */
#include "CanvasFont.h"

#include "PlatformText.h"
#include "RunTime.h"
#include "TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <map>
#include <utility>

namespace canvasfont {

namespace {

// This is the only family FaceFor asks for, and LocateFamily throws when it is not installed.
constexpr const char* kSongFamily = "AR PL UMing CN";
// Codes from 0x10000 up fall outside the 65536-entry index_; ForEachCode passes 0x10000 for a lead
// byte with a bad trail byte.
constexpr uint32_t kInvalid = 0x10000;

// The library is started once on first use and never released; if the start throws, the static is
// not initialized, so the next call tries again.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l)) throw ECorvelaError("FreeType cannot start");
        return l;
    }();
    return lib;
}

// File and face index of an installed family, by fontconfig.
std::pair<std::string, int> LocateFamily(const char* family) {
    // Each call builds a fresh configuration and destroys it before returning; FaceFor calls this
    // only through its static, so once per run.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw ECorvelaError("fontconfig cannot start");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::pair<std::string, int> found{"", -1};
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        // fontconfig falls back to any face; only the family itself will do.
        bool same = false;
        FcChar8* name = nullptr;
        // A match may list several family names, and any one equal to the family asked for accepts
        // it.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (std::string_view(reinterpret_cast<char*>(name)) == family) same = true;
        if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = {reinterpret_cast<char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    // The index stays -1 when there is no match, only a fallback family, or no file, and that
    // becomes the not-installed error.
    if (found.second < 0)
        throw ECorvelaError(rtl::msg::Gb("没有安装字体") + rtl::msg::Quoted(family) +
                            rtl::msg::Gb("。"));
    return found;
}

} // namespace

// Keeps FreeType types out of the header; the face is released together with the TFontFace that
// owns it.
struct TFontFace::FreeTypeFace {
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
    }
};

// index_ starts with all 65536 codes unknown (-1), so each code is loaded at most once.
TFontFace::TFontFace(const std::string& file, int faceIndex, int height, bool symbol)
    : ft_(std::make_unique<FreeTypeFace>()), height_(height), symbol_(symbol), index_(0x10000, -1) {
    if (FT_New_Face(Library(), file.c_str(), faceIndex, &ft_->face))
        throw ECorvelaError(rtl::msg::Gb("无法打开字体文件") +
                            rtl::msg::Quoted(rtl::msg::FileName(file)) + rtl::msg::Gb("。"));
    // An exact size picks the face's bitmap strike when it has one.
    if (FT_Set_Pixel_Sizes(ft_->face, 0, static_cast<FT_UInt>(height)))
        throw ECorvelaError(rtl::msg::Gb("字体文件") + rtl::msg::Quoted(rtl::msg::FileName(file)) +
                            rtl::msg::Gb("没有 ") + std::to_string(height) +
                            rtl::msg::Gb(" 像素的字号。"));
    // The ascender is in 26.6 fixed point, and the shift gives whole pixels. Clamping to 1..height
    // keeps the baseline inside the text box, e.g. 11 for the 12 px strike.
    ascent_ = static_cast<int>(ft_->face->size->metrics.ascender >> 6);
    ascent_ = std::clamp(ascent_, 1, height_);
}

TFontFace::~TFontFace() = default;

char32_t SymbolToUnicode(uint8_t byte) {
    // The Greek letters on the keys of the Symbol layout, A..Z and a..z;
    // J, j and v have variant forms that are drawn as their plain letters.
    static const char32_t upper[26] = {
        0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399, 0x3B8, 0x39A, 0x39B, 0x39C,
        0x39D, 0x39F, 0x3A0, 0x398, 0x3A1, 0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const char32_t lower[26] = {
        0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9, 0x3C6, 0x3BA, 0x3BB, 0x3BC,
        0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1, 0x3C3, 0x3C4, 0x3C5, 0x3C0, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    // A letter indexes its table by its offset from 'A' or 'a'; e.g. 'b' takes lower[1].
    if (byte >= 'A' && byte <= 'Z') return upper[byte - 'A'];
    if (byte >= 'a' && byte <= 'z') return lower[byte - 'a'];
    return byte;
}

// -1 means not tried yet and -2 means no glyph. A non-negative value is a place in glyphs_, and
// because glyphs_ is a deque, returned pointers stay valid while later glyphs are added.
const TGlyph* TFontFace::Glyph(uint32_t code) {
    if (code >= kInvalid) return nullptr;
    int32_t i = index_[code];
    if (i == -1) return Load(code);
    return i >= 0 ? &glyphs_[static_cast<size_t>(i)] : nullptr;
}

const TGlyph* TFontFace::Load(uint32_t code) {
    char32_t cp;
    // Bytes below 0x80 are ASCII, remapped to Greek for Symbol faces. Other codes are decoded as
    // CP936: one byte for 0x80..0xFF, two bytes for lead*256+trail.
    if (code < 0x80) {
        cp = symbol_ ? SymbolToUnicode(static_cast<uint8_t>(code)) : code;
    } else {
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        std::u32string u = code < 0x100 ? rtl::Cp936ToUcs4(std::string_view(bytes + 1, 1))
                                        : rtl::Cp936ToUcs4(std::string_view(bytes, 2));
        // Any decode that does not give exactly one character counts as not CP936.
        cp = u.size() == 1 ? u[0] : 0xFFFD;
    }
    // Control characters and undecodable codes are marked -2, so they are never drawn, never
    // advanced over, and never tried again.
    if (cp == 0xFFFD || cp < 0x20) {
        index_[code] = -2;
        return nullptr;
    }
    FT_Face face = ft_->face;
    TGlyph g;
    FT_UInt gi = FT_Get_Char_Index(face, cp);
    // If loading fails, an empty glyph (advance 0, no bits) is still cached, so the failure is not
    // retried.
    if (FT_Load_Glyph(face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        g.Advance = static_cast<int>(slot->advance.x >> 6);
        g.Left = slot->bitmap_left;
        g.Top = slot->bitmap_top;
        g.Width = static_cast<int>(bm.width);
        g.Rows = static_cast<int>(bm.rows);
        g.Bits.assign(static_cast<size_t>(g.Width) * g.Rows, 0);
        for (int r = 0; r < g.Rows; ++r) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            for (int c = 0; c < g.Width; ++c) {
                // Monochrome bitmaps pack 8 pixels a byte, high bit first; any other pixel mode is
                // thresholded at 128.
                bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1
                                                              : row[c] >= 128;
                g.Bits[static_cast<size_t>(r) * g.Width + c] = on;
            }
        }
    }
    index_[code] = static_cast<int32_t>(glyphs_.size());
    glyphs_.push_back(std::move(g));
    return &glyphs_.back();
}

// Sums the advances of existing glyphs; e.g. at the 12 px strike an ASCII letter and a Chinese
// character give 6 + 12 = 18.
int TFontFace::TextWidth(std::string_view text) {
    int w = 0;
    ForEachCode(text, [&](uint32_t code) {
        if (const TGlyph* g = Glyph(code)) w += g->Advance;
    });
    return w;
}

TRect TFontFace::InkBounds(int x, int y, std::string_view text) {
    // The pen and box are 64-bit, so long texts far from the origin cannot overflow before the
    // final clamp.
    int64_t penX = x;
    const int64_t baseline = int64_t{y} + ascent_;
    int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
    ForEachCode(text, [&](uint32_t code) {
        const TGlyph* g = Glyph(code);
        if (!g) return;
        const int64_t gx = penX + g->Left, gy = baseline - g->Top;
        // The pen moves even for glyphs without ink, such as a space, so later glyphs land where
        // DrawText puts them.
        penX += g->Advance;
        if (g->Width <= 0 || g->Rows <= 0) return;
        l = std::min(l, gx);
        t = std::min(t, gy);
        r = std::max(r, gx + g->Width);
        b = std::max(b, gy + g->Rows);
    });
    // When no glyph has ink, l stays above r and the result is the empty rectangle.
    if (l >= r || t >= b) return TRect{};
    auto fit = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return TRect{fit(l), fit(t), fit(r), fit(b)};
}

void TFontFace::DrawText(Surface& dest, int x, int y, std::string_view text, uint32_t xrgb,
                         const TRect& clip) {
    // Clipping to the surface first keeps every pixel index below inside the buffer.
    TRect c = IntersectRect(clip, TRect{0, 0, dest.width(), dest.height()});
    if (c.IsEmpty()) return;
    int64_t penX = x;
    const int64_t baseline = int64_t{y} + ascent_;
    uint32_t* pixels = dest.pixels();
    const int stride = dest.stride();
    ForEachCode(text, [&](uint32_t code) {
        const TGlyph* g = Glyph(code);
        if (!g) return;
        int64_t gx = penX + g->Left, gy = baseline - g->Top;
        penX += g->Advance;
        if (gx >= c.Right || gy >= c.Bottom || gx + g->Width <= c.Left || gy + g->Rows <= c.Top)
            return;
        // r0..r1 and c0..c1 are the glyph rows and columns inside c; e.g. a glyph at gy = -3 with
        // c.Top = 0 starts at row 3.
        int r0 = static_cast<int>(std::max<int64_t>(0, c.Top - gy));
        int r1 = static_cast<int>(std::min<int64_t>(g->Rows, c.Bottom - gy));
        int c0 = static_cast<int>(std::max<int64_t>(0, c.Left - gx));
        int c1 = static_cast<int>(std::min<int64_t>(g->Width, c.Right - gx));
        for (int r = r0; r < r1; ++r) {
            const uint8_t* bits = g->Bits.data() + static_cast<size_t>(r) * g->Width;
            uint32_t* d = pixels + static_cast<size_t>(gy + r) * stride + gx;
            for (int k = c0; k < c1; ++k)
                if (bits[k]) d[k] = xrgb;
        }
    });
}

TFontFace& FaceFor(std::string_view cp936Name, int fontHeight) {
    // 0 becomes 12 and the sign is dropped, so -12 and 12 share one face; heights outside 1..256
    // are clamped.
    int height = fontHeight == 0 ? 12 : (fontHeight < 0 ? -fontHeight : fontHeight);
    height = std::clamp(height, 1, 256);
    // Any name other than Symbol (compared without case) draws with the plain face.
    bool symbol = rtl::SameText(cp936Name, "Symbol");
    // Faces are never removed, so the references returned stay valid to the end of the program.
    static std::map<std::pair<int, bool>, std::unique_ptr<TFontFace>> faces;
    auto key = std::make_pair(height, symbol);
    auto it = faces.find(key);
    if (it != faces.end()) return *it->second;
    static const std::pair<std::string, int> song = LocateFamily(kSongFamily);
    auto face = std::make_unique<TFontFace>(song.first, song.second, height, symbol);
    return *faces.emplace(key, std::move(face)).first->second;
}

} // namespace canvasfont
