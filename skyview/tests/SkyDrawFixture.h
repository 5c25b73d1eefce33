// A sky view that draws without a window, for the drawing tests and the
// frame benchmark: the sky model with the bundled catalogue sources (the CSV
// tables under data/sky, the same facts StarData.dat is packed from), picture
// collections painted here with the names the drawing looks for, and a
// layout of the bottom panel with the role buttons.
#pragma once

#include "Canvas.h"
#include "PictureCollection.h"
#include "RunTime.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitSky.h"
#include "UnitStar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyfix {

// Every angle read from the tables or set on the model passes through here: 180 gives pi.
inline double Rad(double deg) {
    return deg * std::numbers::pi / 180.0;
}

// When CORVELA_SOURCE_DIR is unset, __FILE__ goes up three levels, past tests and skyview, to the
// root of the tree.
inline std::filesystem::path SourceDir() {
    const char* s = std::getenv("CORVELA_SOURCE_DIR");
    // Outside CTest (the benchmark): the tree this header lies in.
    return s ? std::filesystem::path(s)
             : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// ---- Catalogue ------------------------------------------------------------

inline std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
    // Throws if the table is missing. The first line is dropped as a header, a trailing CR is
    // stripped so CRLF files read the same, and blank lines are skipped. Cells are split on every
    // comma.
    std::ifstream in(SourceDir() / "data" / "sky" / name);
    if (!in) throw std::runtime_error("missing catalogue source " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) f.push_back(cell);
        // getline yields no field after a trailing comma, so "1,2," would give two cells. The
        // added empty cell restores the third.
        if (!line.empty() && line.back() == ',') f.emplace_back();
        rows.push_back(std::move(f));
    }
    return rows;
}

// An empty cell reads as 0. Any other text goes to stoi, which throws when no number starts the
// text.
inline int ToInt(const std::string& s) {
    return s.empty() ? 0 : std::stoi(s);
}
// Unlike ToInt, an empty cell throws here, because stod is called on it directly.
inline double ToDeg(const std::string& s) {
    return Rad(std::stod(s));
}
// The CSV names are UTF-8, while the model keeps its Chinese texts in CP936.
inline std::string Gb(const std::string& utf8) {
    return rtl::Utf8ToCp936(utf8);
}

// Fills the catalogue tables as StarData.dat does.
inline void LoadCsvSky(TCorvela& m) {
    // Stars go to the slot given by their number column, and rows outside 1..StarCapacity are
    // skipped. StarCount becomes the highest number seen, so gaps in the numbering leave the slots
    // in between as InitSky left them.
    int count = 0;
    for (const auto& r : ReadCsv("stars.csv")) {
        const int n = ToInt(r[0]);
        if (n < 1 || n > StarCapacity) continue;
        TSkyPoint& p = m.Stars[n];
        p.Lon = ToDeg(r[3]);
        p.Lat = ToDeg(r[4]);
        p.Mag = ToInt(r[6]);
        // An empty letter cell becomes a space. Otherwise only the first byte of the cell is kept.
        p.Letter = r[8].empty() ? ' ' : r[8][0];
        p.Group = ToInt(r[11]);
        count = std::max(count, n);
    }
    m.StarCount = count;
    int k = 0;
    // Lines are stored one-based in file order. Rows past LineCapacity are still read but not
    // stored.
    for (const auto& r : ReadCsv("const_lines.csv"))
        if (++k <= LineCapacity) m.ConstLines[k] = {ToInt(r[0]), ToInt(r[1]), ToInt(r[2])};
    for (const auto& r : ReadCsv("constellations.csv")) {
        const int n = ToInt(r[0]);
        TGroupRecord& g = m.Constellations[n];
        g.NameEN = r[2];
        g.NameCN = Gb(r[3]);
        g.MarkNameEN = r[4];
        g.RA = ToDeg(r[5]);
        g.Dec = ToDeg(r[6]);
    }
    k = 0;
    // Star names, like the boundary points below, fill slots 1, 2, … in file order, and reading
    // stops at the capacity.
    for (const auto& r : ReadCsv("star_names.csv")) {
        if (++k > StarNameCapacity) break;
        TNameRecord& nr = m.StarNames[k];
        nr.Star = ToInt(r[0]);
        nr.NameEN = r[2];
        nr.NameCN = Gb(r[3]);
        nr.Kind = ToInt(r[4]);
    }
    k = 0;
    for (const auto& r : ReadCsv("boundaries.csv")) {
        if (++k > BoundaryCapacity) break;
        TSkyPoint& p = m.Boundaries[k];
        p.Group = ToInt(r[0]);
        p.Lon = ToDeg(r[4]);
        p.Lat = ToDeg(r[5]);
        p.Mag = ToInt(r[6]);
    }
    // Rows outside 1..DeepSkyCapacity are skipped. The position and magnitude go to DeepSky, and
    // the names go to DeepSkyNames at the same index.
    for (const auto& r : ReadCsv("messier.csv")) {
        const int n = ToInt(r[0]);
        if (n < 1 || n > DeepSkyCapacity) continue;
        m.DeepSky[n].Lon = ToDeg(r[4]);
        m.DeepSky[n].Lat = ToDeg(r[5]);
        m.DeepSky[n].Mag = ToInt(r[7]);
        m.DeepSkyNames[n].NameEN = r[1];
        m.DeepSkyNames[n].NameCN = Gb(r[3]);
    }
    k = 0;
    for (const auto& r : ReadCsv("asterism_lines.csv"))
        if (++k <= LineCapacity) m.AsterLines[k] = {ToInt(r[0]), ToInt(r[1]), ToInt(r[2])};
    for (const auto& r : ReadCsv("asterisms.csv")) {
        const int n = ToInt(r[0]);
        if (n < 1 || n > AsterismCapacity) continue;
        m.Asterisms[n].NameCN = Gb(r[2]);
        m.Asterisms[n].NameEN = r[4];
        m.Asterisms[n].RA = ToDeg(r[5]);
        m.Asterisms[n].Dec = ToDeg(r[6]);
    }
}

// Constellation number by abbreviation.
inline int ConstellationNo(const std::string& abbr) {
    // Rereads the whole table on each call and matches column 1 exactly, case included. Returns 0
    // when no row matches.
    for (const auto& r : ReadCsv("constellations.csv"))
        if (r[1] == abbr) return ToInt(r[0]);
    return 0;
}

// Star number by HR number.
inline int StarByHr(int hr) {
    // Scans the whole table on each call for the HR number in column 1. Returns 0 when no row has
    // it.
    for (const auto& r : ReadCsv("stars.csv"))
        if (ToInt(r[1]) == hr) return ToInt(r[0]);
    return 0;
}

// ---- Pictures -------------------------------------------------------------

inline uint32_t Xrgb(int r, int g, int b) {
    // Clamps each channel to 0..255 and packs it as 0x00RRGGBB: (300, -5, 16) gives 0xFF0010.
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}
// Opaque: never the transparent black.
inline uint32_t Solid(int r, int g, int b) {
    const uint32_t p = Xrgb(r, g, b);
    return p == 0 ? Xrgb(1, 1, 1) : p;
}

// Every pixel starts at 0, the empty value.
inline TRxfImage Blank(int w, int h) {
    TRxfImage img;
    img.Width = w;
    img.Height = h;
    img.Pixels.assign(static_cast<size_t>(w) * h, 0);
    return img;
}

// Writes outside the picture are dropped, so shapes may overhang the edges.
inline void Put(TRxfImage& img, int x, int y, uint32_t p) {
    if (x >= 0 && y >= 0 && x < img.Width && y < img.Height)
        img.Pixels[static_cast<size_t>(y) * img.Width + x] = p;
}

// Half-open: column x1 and row y1 are not filled.
inline void FillRect(TRxfImage& img, int x0, int y0, int x1, int y1, uint32_t p) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Put(img, x, y, p);
}

// A lit disc with a soft glow: core radius, glow fall-off, colour; the
// faintest edge is left out, so that it does not darken what lies below.
inline void Glow(TRxfImage& img, double cx, double cy, double core, double sigma, double peak,
                 int r, int g, int b, double cut = 0.18) {
    // Brightness is 1 inside the core, falls off as a Gaussian beyond it, and is scaled by peak.
    // Pixels below cut are left empty. For example, with core 2 and sigma 1, a pixel at distance 3
    // gets exp(-0.5) ≈ 0.61 times peak.
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            double v = d <= core ? 1.0 : std::exp(-(d - core) * (d - core) / (2 * sigma * sigma));
            v *= peak;
            if (v < cut) continue;
            Put(img, x, y,
                Solid(static_cast<int>(r * v), static_cast<int>(g * v), static_cast<int>(b * v)));
        }
}

// Text painted into a picture with the surface canvas (CP936).
inline void Lettering(TRxfImage& img, int x, int y, const std::string& text, uint32_t colorRef) {
    // Text goes onto a separate surface of the same size. Only the pixels that read nonzero there
    // are copied over, so the picture's background stays.
    Surface s(img.Width, img.Height);
    Canvas c(s);
    c.Brush.SetStyle(bsClear);
    c.Font.Color = colorRef;
    c.TextOut(x, y, text);
    for (int yy = 0; yy < img.Height; ++yy)
        for (int xx = 0; xx < img.Width; ++xx)
            if (s.pixel(xx, yy) != 0)
                Put(img, xx, yy,
                    Solid((s.pixel(xx, yy) >> 16) & 255, (s.pixel(xx, yy) >> 8) & 255,
                          s.pixel(xx, yy) & 255));
}

// Patterns side by side in one picture.
inline TRxfImage Strip(const std::vector<TRxfImage>& frames) {
    // Needs at least one frame, and every frame must have the size of the first. Frame f starts at
    // x = f times the frame width.
    TRxfImage out = Blank(frames[0].Width * static_cast<int>(frames.size()), frames[0].Height);
    for (size_t f = 0; f < frames.size(); ++f)
        for (int y = 0; y < frames[f].Height; ++y)
            for (int x = 0; x < frames[f].Width; ++x)
                Put(out, static_cast<int>(f) * frames[f].Width + x, y,
                    frames[f].Pixels[static_cast<size_t>(y) * frames[f].Width + x]);
    return out;
}

// Mixes an index into a spread-out value. The same index always gives the same value, so the
// ground noise is the same on every run.
inline uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352du;
    v ^= v >> 15;
    v *= 0x846ca68bu;
    v ^= v >> 16;
    return v;
}

// frame picks the face colour and must lie in 0..3; frames 2 and 3 get the yellow edge. Odd glyphs
// draw a horizontal bar and even ones a vertical bar, moved by glyph%3−1 rows; a multiple of 4
// adds the crossing bar, so glyph 4 draws a cross.
inline TRxfImage Button(int w, int h, int frame, int glyph) {
    static const int face[4][3] = {{44, 54, 80}, {66, 82, 122}, {30, 38, 62}, {80, 96, 140}};
    TRxfImage img = Blank(w, h);
    const int* f = face[frame];
    FillRect(img, 0, 0, w, h, Solid(f[0], f[1], f[2]));
    const uint32_t edge = frame >= 2 ? Solid(255, 204, 0) : Solid(110, 124, 160);
    for (int x = 0; x < w; ++x) {
        Put(img, x, 0, edge);
        Put(img, x, h - 1, edge);
    }
    for (int y = 0; y < h; ++y) {
        Put(img, 0, y, edge);
        Put(img, w - 1, y, edge);
    }
    // A small mark to tell the buttons apart.
    const int cx = w / 2, cy = h / 2;
    for (int i = -4; i <= 4; ++i) {
        const int dx = glyph % 2 ? i : 0, dy = glyph % 2 ? 0 : i;
        Put(img, cx + dx, cy + dy + (glyph % 3) - 1, Solid(210, 220, 240));
        if (glyph % 4 == 0) Put(img, cx + dy, cy + dx, Solid(210, 220, 240));
    }
    return img;
}

// Pictures under the names of "LoadImg.rxf".
inline TPictureCollection SkySprites() {
    // Each picture is written into one in-memory RXF archive, which is then decoded. The
    // collection is therefore built by the same loader that reads the file.
    TRxfWriter w;
    {
        // Brightest first. The faint ones are a pixel or two, as the eye
        // sees them; the bright ones glow and the brightest two have spikes.
        static const double core[7] = {2.1, 1.5, 1.0, 0.6, 0.2, 0.0, 0.0};
        static const double sigma[7] = {1.9, 1.5, 1.15, 0.9, 0.75, 0.6, 0.45};
        static const double peak[7] = {1.0, 1.0, 0.95, 0.9, 0.8, 0.62, 0.45};
        std::vector<TRxfImage> f;
        for (int k = 0; k < 7; ++k) {
            TRxfImage p = Blank(20, 20);
            Glow(p, 10.5, 10.5, core[k], sigma[k], peak[k], 235, 240, 255);
            f.push_back(p);
        }
        w.Add("StarShine", Strip(f), 20, 20, 0);
    }
    {
        static const int tint[8][3] = {{255, 250, 220}, {255, 240, 200}, {250, 220, 170},
                                       {240, 200, 150}, {220, 190, 150}, {200, 180, 150},
                                       {180, 170, 150}, {160, 170, 190}};
        std::vector<TRxfImage> f;
        for (int k = 0; k < 8; ++k) {
            TRxfImage p = Blank(10, 10);
            // Going from ball 0 to ball 7, the core shrinks from 3.0 to 1.25 and the peak from 1.0
            // to 0.58.
            Glow(p, 5, 5, 3.0 - 0.25 * k, 0.8, 1.0 - 0.06 * k, tint[k][0], tint[k][1], tint[k][2]);
            f.push_back(p);
        }
        w.Add("StarBall", Strip(f), 10, 10, 0);
    }
    {
        // A wide, dim halo comes first. The sharp disc then replaces a halo pixel wherever the
        // disc's green channel is brighter, so the halo never dulls the disc.
        TRxfImage p = Blank(100, 100);
        Glow(p, 50, 50, 6, 16, 0.55, 255, 190, 80, 0.05);
        TRxfImage disc = Blank(100, 100);
        Glow(disc, 50, 50, 13, 1.2, 1.0, 255, 250, 225);
        for (size_t i = 0; i < p.Pixels.size(); ++i)
            if (disc.Pixels[i] != 0 && ((disc.Pixels[i] >> 8) & 255) > ((p.Pixels[i] >> 8) & 255))
                p.Pixels[i] = disc.Pixels[i];
        w.Add("Sun", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(20, 20);
        Glow(p, 10, 10, 1.5, 4.0, 0.8, 110, 130, 160, 0.05);
        w.Add("CloudImg", p, 0, 0, 0);
    }
    {
        // Direction boards by kind: E, SE, NE, S, SW, NW, W, N.
        static const char* label[8] = {"\xB6\xAB", "\xB6\xAB\xC4\xCF", "\xB6\xAB\xB1\xB1",
                                       "\xC4\xCF", "\xCE\xF7\xC4\xCF", "\xCE\xF7\xB1\xB1",
                                       "\xCE\xF7", "\xB1\xB1"};
        std::vector<TRxfImage> f;
        for (int k = 0; k < 8; ++k) {
            TRxfImage p = Blank(46, 43);
            FillRect(p, 21, 18, 25, 43, Solid(90, 60, 30));
            FillRect(p, 5, 3, 41, 19, Solid(125, 82, 40));
            FillRect(p, 6, 4, 40, 18, Solid(150, 102, 52));
            const std::string t = label[k];
            // Text width is estimated at 6 pixels per byte to centre the label on x 23. A two-byte
            // label counts as 12 pixels and starts at x 17.
            const int tw = static_cast<int>(t.size()) * 6;
            Lettering(p, 23 - tw / 2, 5, t, RGB(255, 245, 220));
            f.push_back(p);
        }
        w.Add("BoardList", Strip(f), 46, 43, 0);
    }
    {
        // The green darkens from row 0 to row 200 and is flat below it, with hashed noise of
        // −4..+4 per pixel. Row 0 is then overdrawn as a brighter rim.
        TRxfImage p = Blank(800, 440);
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 800; ++x) {
                const double t = std::min(1.0, y / 200.0);
                const int n = static_cast<int>(Hash(static_cast<uint32_t>(y * 800 + x)) % 9);
                int g = static_cast<int>(44 - 20 * t) + n - 4;
                Put(p, x, y, Solid(g / 2, g, g / 3));
            }
        for (int x = 0; x < 800; ++x) Put(p, x, 0, Solid(40, 70, 36));
        w.Add("Ground", p, 0, 0, 0);
    }
    {
        std::vector<TRxfImage> f;
        // Even k draws a fir whose triangle widens downward; odd k draws a round crown. Crown
        // height (k·7)%18 + 22 ranges over 22..39, and pixels above the top edge are clipped.
        for (int k = 0; k < 11; ++k) {
            TRxfImage p = Blank(46, 46);
            const int h = 22 + (k * 7) % 18; // crown height
            const int top = 34 - h;
            FillRect(p, 21, 30, 25, 46, Solid(40, 26, 14));
            const int g = 34 + (k * 5) % 16;
            if (k % 2 == 0) { // a fir
                for (int y = top; y < 36; ++y) {
                    const int half = (y - top) * (10 + k % 4) / h;
                    for (int x = 23 - half; x <= 23 + half; ++x)
                        Put(p, x, y, Solid(8, g + (x + y) % 5, 14));
                }
            } else { // a broad-leaved tree
                const double r = h / 2.0;
                for (int y = top; y < 36; ++y)
                    for (int x = 0; x < 46; ++x)
                        if (std::hypot(x - 23.0, y - (top + r)) <= r + 2)
                            Put(p, x, y, Solid(12, g + (x * 3 + y) % 6, 16));
            }
            f.push_back(p);
        }
        w.Add("Tree", Strip(f), 46, 46, 0);
    }
    {
        // Each row gets a colour that darkens slightly downward. The top two rows are a lighter
        // rim.
        TRxfImage p = Blank(800, 168);
        for (int y = 0; y < 168; ++y) {
            const uint32_t c = Solid(34 - y / 12, 38 - y / 12, 56 - y / 10);
            FillRect(p, 0, y, 800, y + 1, c);
        }
        FillRect(p, 0, 0, 800, 2, Solid(96, 108, 140));
        w.Add("Panel", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(530, 112);
        FillRect(p, 0, 0, 530, 112, Solid(70, 80, 110));
        FillRect(p, 1, 1, 529, 111, Solid(10, 12, 24));
        w.Add("StoryBack", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(784, 26);
        FillRect(p, 0, 0, 784, 26, Solid(70, 80, 110));
        FillRect(p, 1, 1, 783, 25, Solid(6, 8, 16));
        w.Add("ShowBar", p, 0, 0, 0);
    }
    {
        // A disc of radius 48 with a ring from 44 to 48. Each rose arm is 40 pixels long and
        // tapers from 11 pixels wide to 1.
        TRxfImage p = Blank(100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const double d = std::hypot(x - 49.5, y - 49.5);
                if (d <= 48) Put(p, x, y, Solid(20, 26, 44));
                if (d > 44 && d <= 48) Put(p, x, y, Solid(140, 150, 185));
            }
        // Rose: the north point red, the others light.
        for (int i = 0; i < 40; ++i)
            for (int j = -(40 - i) / 8; j <= (40 - i) / 8; ++j) {
                Put(p, 50 + j, 10 + i, Solid(220, 60, 40));
                Put(p, 50 + j, 89 - i, Solid(200, 205, 220));
                Put(p, 10 + i, 50 + j, Solid(150, 155, 175));
                Put(p, 89 - i, 50 + j, Solid(150, 155, 175));
            }
        w.Add("Comp", p, 0, 0, 0);
    }
    {
        // The needle widens downward as |2x−7| ≤ y/3 admits more columns. The upper 18 rows are
        // yellow and the rest grey.
        TRxfImage p = Blank(8, 36);
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 8; ++x)
                if (std::abs(x * 2 - 7) <= y / 3)
                    Put(p, x, y, y < 18 ? Solid(255, 204, 0) : Solid(200, 200, 210));
        w.Add("Needle", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(112, 78);
        FillRect(p, 0, 0, 112, 78, Solid(60, 70, 100));
        FillRect(p, 1, 1, 111, 77, Solid(16, 20, 36));
        // Ticks every 15° from −90° to 90° at radii 30..35 around (56, 39) draw a half dial open
        // to the left.
        for (int a = -90; a <= 90; a += 15) {
            const double t = Rad(a);
            for (int r = 30; r < 36; ++r)
                Put(p, 56 + static_cast<int>(r * std::cos(t)),
                    39 - static_cast<int>(r * std::sin(t)), Solid(150, 160, 190));
        }
        w.Add("StarBack", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(24, 16);
        FillRect(p, 0, 4, 24, 12, Solid(120, 110, 90));
        w.Add("Stick", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(60, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const double d = std::hypot(x - 29.5, y - 29.5);
                if (d <= 9) Put(p, x, y, Solid(90, 140, 200));
                if (x >= 30 && x < 58 && std::abs(y - 29.5) < 2) Put(p, x, y, Solid(230, 230, 240));
            }
        w.Add("Glass", p, 0, 0, 0);
    }
    // k picks the name, the height (16 for ScrThumb, else 12) and the glyph. Each picture has four
    // state frames.
    for (int k = 0; k < 3; ++k) {
        static const char* names[3] = {"ScrUp", "ScrDown", "ScrThumb"};
        const int h = k == 2 ? 16 : 12;
        std::vector<TRxfImage> f;
        for (int s = 0; s < 4; ++s) f.push_back(Button(12, h, s, k));
        w.Add(names[k], Strip(f), 12, h, 0);
    }
    // Btn1..Btn9 each have four state frames, with the button number as the glyph.
    for (int k = 1; k <= 9; ++k) {
        std::vector<TRxfImage> f;
        for (int s = 0; s < 4; ++s) f.push_back(Button(26, 20, s, k));
        w.Add("Btn" + std::to_string(k), Strip(f), 26, 20, 0);
    }
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "LoadImg.rxf");
    return c;
}

// Pictures under the names of "Messia2.rxf": two deep-sky pictures and the
// ten bodies, the Moon with its 59 phases.
inline TPictureCollection ObjectPictures() {
    TRxfWriter w;
    {
        // A Gaussian ellipse with semi-axes of 50 and 14 pixels, turned 0.5 radians. Pixels below
        // 0.04 are left empty.
        TRxfImage p = Blank(120, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) {
                const double u = (x - 60) * std::cos(0.5) + (y - 40) * std::sin(0.5);
                const double v = -(x - 60) * std::sin(0.5) + (y - 40) * std::cos(0.5);
                const double d = std::hypot(u / 50, v / 14);
                const double k = std::exp(-d * d * 3);
                if (k > 0.04) Put(p, x, y, Solid(int(200 * k), int(190 * k), int(160 * k)));
            }
        w.Add("M31", p, 0, 0, 0);
    }
    {
        TRxfImage p = Blank(80, 80);
        Glow(p, 40, 40, 4, 14, 0.9, 230, 120, 160);
        w.Add("M42", p, 0, 0, 0);
    }
    // Sun1..Sun10, where Sun2 is a strip of Moon patterns instead of a single disc.
    for (int j = 1; j <= 10; ++j) {
        if (j == 2) {
            std::vector<TRxfImage> f;
            for (int n = 0; n < 59; ++n) {
                TRxfImage p = Blank(64, 64);
                // Phase angle of pattern n: full at 0, new at 29.5.
                const double phase = n / 59.0 * 2 * std::numbers::pi;
                for (int y = 0; y < 64; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const double dx = (x - 31.5) / 28, dy = (y - 31.5) / 28;
                        if (dx * dx + dy * dy > 1) continue;
                        const double edge = std::sqrt(1 - dy * dy);
                        // Each row's terminator lies at edge·cos(phase). Up to pi the part left of
                        // it is lit, and after pi the part right of its mirror. Pattern 15 gives a
                        // phase of about 1.6 radians and a terminator near −0.03·edge, so about
                        // the left half is lit.
                        const double term = edge * std::cos(phase);
                        const bool lit = phase <= std::numbers::pi ? dx <= term : dx >= -term;
                        const int g = lit ? 210 : 40;
                        Put(p, x, y, Solid(g, g, g - 10));
                    }
                f.push_back(p);
            }
            w.Add("Sun2", Strip(f), 64, 64, 0);
            continue;
        }
        TRxfImage p = Blank(64, 64);
        // The disc radius is 12+j with a 2-pixel fall-off, and the red and blue channels rise with
        // j.
        Glow(p, 32, 32, 12 + j, 2, 1.0, 200 + j * 5, 180, 120 + j * 10);
        w.Add("Sun" + std::to_string(j), p, 0, 0, 0);
    }
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "Messia2.rxf");
    return c;
}

// ---- Layout ---------------------------------------------------------------

inline void SetButton(int n, int section, int x, int y, int w, int h, int kind, bool visible,
                      const std::string& image) {
    // The record is reset first, so any field not set here has its default value.
    TButtonRecord& b = SceneButtons[n];
    b = TButtonRecord{};
    b.Section = section;
    b.X = x;
    b.Y = y;
    b.Width = w;
    b.Height = h;
    b.Kind = kind;
    b.Visible = visible;
    b.ImageName = image;
    b.RepeatPeriod = 1;
}

// Section 1 the sky, section 2 the bottom panel at y 432, the role buttons
// of scene 1 and a row of eight command buttons.
inline void SetLayout() {
    // Every section and button is cleared first, so nothing of an earlier layout remains.
    for (auto& s : SceneSections) s = TSectionRecord{};
    for (auto& b : SceneButtons) b = TButtonRecord{};
    auto section = [](int n, int x, int y, int w, int h) {
        TSectionRecord& s = SceneSections[n];
        s.X = x;
        s.Y = y;
        s.Width = w;
        s.Height = h;
        s.Scene = 1;
    };
    section(1, 0, 0, 800, 432);
    section(2, 0, 432, 800, 168);
    // Buttons 1..8 sit on one row at y 108, 29 pixels apart from x 560.
    for (int k = 1; k <= 8; ++k)
        SetButton(k, 2, 560 + (k - 1) * 29, 108, 26, 20, bkPush, true, "Btn" + std::to_string(k));
    SetButton(9, 2, 560 + 8 * 0, 84, 26, 20, bkToggle, true, "Btn9");
    SetButton(17, 2, 690, 4, 100, 100, bkSlider, false, "");
    SetButton(18, 2, 560, 4, 112, 78, bkSlider, false, "");
    SetButton(19, 1, 0, 0, 800, 432, 0, false, "");
    SetButton(20, 2, 8, 6, 530, 112, 0, false, "");
    SetButton(21, 2, 8, 136, 784, 26, 0, false, "");
    SetButton(25, 2, 540, 6, 12, 12, bkHoldRepeat, true, "ScrUp");
    SetButton(26, 2, 540, 106, 12, 12, bkHoldRepeat, true, "ScrDown");
    SetButton(27, 2, 540, 18, 12, 16, bkSlider, true, "ScrThumb");
    SetButton(28, 1, 0, 508, 800, 48, 0, false, "");
    CurrentScene = 1;
    RoleButton = {5, 17, 18, 20, 25, 26, 21, 27, 6, 9};
}

// ---- The form in its start state -----------------------------------------

struct SkyView {
    // The view owns the form. Errors collects the messages passed to OnDrawError.
    std::unique_ptr<TFormSky> Form;
    std::vector<std::string> Errors;
};

// The form after start-up and show, at 2002-12-15 23:00 in Beijing, looking
// south 40 degrees up, ground on, names and lines off, the panel up.
inline SkyView MakeSkyView() {
    // The random seed is fixed at 7, so random draws repeat from run to run.
    InitUnitAstro();
    InitUnitStar();
    star::SeedRandom(7);
    SkyModel->InitSky();
    // Shared state as a fresh program has it.
    StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
    SelConstFlags = TSelConstFlags{};
    ActiveStory = TActiveStory{};
    StatusStack[0] = TStatusRecord{};
    UseSubtitles = false;
    NebulaNames = false;
    InitUnitPublic();
    // The catalogue and the layout are loaded after the unit initialisers, and ResetStatus runs
    // after the layout is set.
    LoadCsvSky(*SkyModel);
    SetLayout();
    ResetStatus();
    SkyView v;
    v.Form = std::make_unique<TFormSky>();
    TFormSky& f = *v.Form;
    // The pictures painted in this file stand in for the two collections normally read from files.
    f.DXImageList = SkySprites();
    f.DXImageList1 = ObjectPictures();
    f.SkyHeight = 432;
    f.StoryTextX = 68;
    f.StoryLineHeight = 16;
    f.StoryVisibleLines = 5;
    f.TickerLines = 2;
    f.OnDrawError = [&errors = v.Errors](const std::string& m) { errors.push_back(m); };
    StatusStack[0].Counter = 0;
    StatusStack[0].Command = 1001;
    StatusStack[0].Period = 1;
    StatusStack[0].State = 1;
    StatusStack[0].Text = "\xCA\xB1\xBC\xE4\xC1\xF7\xB6\xAF\xA3\xAC\xB0\xB4"; // 时间流动，按
    ActiveStory.PanelState = 1;
    TCorvela& m = *SkyModel;
    m.DisplayFlags = dfGround;
    m.GroundOn = true;
    SceneButtons[RoleButton[9]].State |= bsPressed;
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    m.Zoom = 533;
    m.Latitude = Rad(39.9);
    m.Longitude = Rad(116.4);
    m.TimeZone = 8;
    m.City = 0;
    m.Year = 2002;
    m.Month = 12;
    m.Day = 15;
    m.Hour = 23;
    m.Minute = 0;
    m.ViewAzimuth = 0;
    m.ViewAltitude = Rad(40);
    // Update runs after every field is set, so that what it computes is based on these settings.
    m.Update();
    return v;
}

} // namespace skyfix
