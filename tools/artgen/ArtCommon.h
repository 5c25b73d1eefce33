// Shared pieces of the artwork generator: the picture record, the palette
// of the instrument panel, fonts and a few drawing helpers.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// One item of a picture collection: `count` patterns of patternWidth x
// patternHeight side by side in `sheet`. Pixels with alpha 0 are left out
// when drawn.
struct Picture {
    std::string name;
    QImage sheet; // ARGB32 (not premultiplied)
    int patternWidth = 0;
    int patternHeight = 0;
    int count = 1;
};

Picture MakePicture(const std::string& name, int w, int h, int count = 1);
QImage PatternOf(const Picture& p, int n);
void SetPattern(Picture& p, int n, const QImage& img);

// Palette of the panel: deep night blues with brass and silver.
namespace pal {
inline const QColor kDeep(6, 12, 30);
inline const QColor kNavy(14, 26, 56);
inline const QColor kBlue(28, 48, 92);
inline const QColor kSteel(64, 84, 124);
inline const QColor kBrass(202, 164, 96);
inline const QColor kBrassDark(120, 90, 48);
inline const QColor kBrassLight(240, 214, 150);
inline const QColor kSilver(184, 194, 210);
inline const QColor kIce(214, 230, 250);
inline const QColor kAmber(255, 196, 72);
} // namespace pal

// Fonts are loaded from the AR PL files; a missing font stops the tool.
void LoadArtFonts();
QFont KaiFont(double pixelSize);
QFont MingFont(double pixelSize);

// Deterministic pseudo-random numbers (xorshift), one stream per seed.
// Never two draws in one expression or one call's arguments: their order is
// unspecified, and another compiler would paint other pictures.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) { next(); }
    uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uniform(); }
    double gauss();

private:
    uint64_t s_;
};

// Smooth value noise in [0, 1], tileable by nothing; for textures.
double ValueNoise(double x, double y, uint32_t seed);
double FractalNoise(double x, double y, uint32_t seed, int octaves);

QImage NewImage(int w, int h, QColor fill = QColor(0, 0, 0, 0));
void SetupPainter(QPainter& p);

// Adds a colour glow (additive, clamped) into an opaque black image.
void AddGlow(QImage& img, double cx, double cy, double radius, QColor c, double strength,
             double power = 2.0);
// Adds a single soft star point.
void AddStar(QImage& img, double cx, double cy, double brightness, QColor c, double sigma = 0.6);

// Converts an additive picture (colour on black) into alpha-free opaque.
void ForceOpaque(QImage& img);

} // namespace art
