/*
 * Implements the generator's shared helpers: picture sheets in which pattern n occupies the
 * columns from n * patternWidth, fonts loaded on first use, a seeded random stream, lattice value
 * noise and additive light painting. MakePicture allocates the transparent sheet that PatternOf
 * and SetPattern then read and write. KaiFont and MingFont call LoadArtFonts first, which fills
 * two file-scope family names only once. AddGlow, AddStar and ForceOpaque each write alpha 255, so
 * any pixel they touch ends up opaque.
 */
#include "ArtCommon.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

Picture MakePicture(const std::string& name, int w, int h, int count) {
    Picture p;
    p.name = name;
    p.patternWidth = w;
    p.patternHeight = h;
    p.count = count;
    // The sheet is count patterns wide: w 32 and count 4 give a 128 x h sheet, fully transparent
    // from NewImage's default fill.
    p.sheet = NewImage(w * count, h);
    return p;
}

QImage PatternOf(const Picture& p, int n) {
    return p.sheet.copy(n * p.patternWidth, 0, p.patternWidth, p.patternHeight);
}

void SetPattern(Picture& p, int n, const QImage& img) {
    // Converting first makes pixel() return plain ARGB values whatever format img has. The copy is
    // clipped to both the pattern cell and the source, so an oversized source is cropped and an
    // undersized one leaves the rest of the cell as it was.
    QImage src = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < p.patternHeight && y < src.height(); ++y)
        for (int x = 0; x < p.patternWidth && x < src.width(); ++x)
            p.sheet.setPixel(n * p.patternWidth + x, y, src.pixel(x, y));
}

namespace {
// Family names set by LoadArtFonts; an empty g_kai means the fonts are not loaded yet.
QString g_kai, g_ming;

QString LoadFamily(const char* file, const char* want) {
    int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
    // A font file that Qt cannot register ends the whole process with exit status 2, after a
    // message on stderr.
    if (id < 0) {
        std::fprintf(stderr, "artgen: cannot load font %s (install fonts-arphic-*)\n", file);
        std::exit(2);
    }
    QStringList fams = QFontDatabase::applicationFontFamilies(id);
    for (const QString& f : fams)
        if (f == QString::fromUtf8(want)) return f;
    // The requested family is preferred if the file holds it; otherwise the file's first family is
    // used, or the requested name if the file reports none.
    return fams.isEmpty() ? QString::fromUtf8(want) : fams.first();
}
} // namespace

void LoadArtFonts() {
    if (!g_kai.isEmpty()) return;
    g_kai = LoadFamily("/usr/share/fonts/truetype/arphic/ukai.ttc", "AR PL UKai CN");
    g_ming = LoadFamily("/usr/share/fonts/truetype/arphic/uming.ttc", "AR PL UMing CN");
}

static QFont MakeFont(const QString& fam, double px) {
    QFont f(fam);
    // Rounds to whole pixels with a floor of 1: 10.6 gives 11 and 0.3 gives 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont KaiFont(double px) {
    LoadArtFonts();
    return MakeFont(g_kai, px);
}
QFont MingFont(double px) {
    LoadArtFonts();
    return MakeFont(g_ming, px);
}

double Rng::gauss() {
    // Box–Muller transform: u is floored at 1e-12 so log never sees 0. The two draws are separate
    // declarators, which run in order. The result is standard normal.
    double u = std::max(1e-12, uniform()), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * M_PI * v);
}

static double Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and scales them to [0, 1], both ends included.
    return (h & 0xFFFFFF) / 16777215.0;
}

double ValueNoise(double x, double y, uint32_t seed) {
    // floor lets negative coordinates pick the cell to the left: x = -0.25 gives xi = -1 and fx =
    // 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    // Smoothstep weight, flat at 0 and 1 so cell edges do not show: s(0.5) = 0.5 and s(0.25) =
    // 0.15625.
    auto s = [](double t) { return t * t * (3 - 2 * t); };
    double a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    double c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    double u = s(fx), v = s(fy);
    return (a * (1 - u) + b * u) * (1 - v) + (c * (1 - u) + d * u) * v;
}

double FractalNoise(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0, f = 1;
    for (int i = 0; i < octaves; ++i) {
        // Octave i samples at frequency 2^i with weight 0.5^i and its own seed, so the octaves are
        // not copies of one another.
        sum += amp * ValueNoise(x * f, y * f, seed + i * 101);
        norm += amp;
        amp *= 0.5;
        f *= 2;
    }
    // Dividing by the summed weights keeps the result in [0, 1]: with 3 octaves, norm = 1 + 0.5 +
    // 0.25 = 1.75.
    return sum / norm;
}

QImage NewImage(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

void SetupPainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void AddGlow(QImage& img, double cx, double cy, double radius, QColor c, double strength,
             double power) {
    // The glow's bounding box, padded by one pixel and clamped to the image, so centres off the
    // edge are allowed.
    int x0 = std::max(0, static_cast<int>(cx - radius - 1));
    int x1 = std::min(img.width() - 1, static_cast<int>(cx + radius + 1));
    int y0 = std::max(0, static_cast<int>(cy - radius - 1));
    int y1 = std::min(img.height() - 1, static_cast<int>(cy + radius + 1));
    for (int y = y0; y <= y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = x0; x <= x1; ++x) {
            // Measured from pixel centres and scaled so that d is 0 at the centre and 1 at the
            // radius; pixels outside the circle are skipped.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d >= 1) continue;
            // With power 2 and d = 0.5, k = 0.25 * strength.
            double k = strength * std::pow(1 - d, power);
            QRgb o = row[x];
            // Each channel adds colour times k, truncated and clamped at 255. Alpha is forced to
            // 255, so a transparent pixel becomes opaque.
            int r = std::min(255, qRed(o) + static_cast<int>(c.red() * k));
            int g = std::min(255, qGreen(o) + static_cast<int>(c.green() * k));
            int b = std::min(255, qBlue(o) + static_cast<int>(c.blue() * k));
            row[x] = qRgba(r, g, b, 255);
        }
    }
}

void AddStar(QImage& img, double cx, double cy, double brightness, QColor c, double sigma) {
    // The window reaches about three sigma: sigma 0.6 gives ceil(2.8) = 3, a 7 x 7 block around
    // the centre, where the edge weight is near exp(-4.5), about 1%.
    int rad = static_cast<int>(std::ceil(sigma * 3 + 1));
    for (int y = static_cast<int>(cy) - rad; y <= static_cast<int>(cy) + rad; ++y) {
        if (y < 0 || y >= img.height()) continue;
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = static_cast<int>(cx) - rad; x <= static_cast<int>(cx) + rad; ++x) {
            if (x < 0 || x >= img.width()) continue;
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Gaussian falloff whose peak, at the centre, is close to brightness.
            double k = brightness * std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
            QRgb o = row[x];
            int r = std::min(255, qRed(o) + static_cast<int>(c.red() * k));
            int g = std::min(255, qGreen(o) + static_cast<int>(c.green() * k));
            int b = std::min(255, qBlue(o) + static_cast<int>(c.blue() * k));
            row[x] = qRgba(r, g, b, 255);
        }
    }
}

// Keeps each pixel's colour and sets only its alpha to 255.
void ForceOpaque(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255);
    }
}

} // namespace art
