// Sky sprites: star glints, planet dots, the Sun, the deep-sky glow, and the
// landscape (ground, signposts, trees).
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Draws the sky and landscape sprites into QImages and packs them as named pictures, some with
// several patterns. Each sprite function paints onto a fresh image with the shared glow, star,
// noise and painter helpers. Most sprites then pass through one of two alpha steps. KeyOutDark
// thins dim glow with the 4×4 ordered-dither thresholds below, and HardEdges cuts antialiased
// shapes at half coverage. Frames calls a numbered maker once per pattern index, and
// MakeSkyPictures gathers all pictures in a fixed order.
const int kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// For glows seen on the night sky: brightness below `low` is left out,
// between low and high it thins out in an ordered dither, above it is kept.
void KeyOutDark(QImage& img, int low, int high) {
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            int m = std::max({qRed(row[x]), qGreen(row[x]), qBlue(row[x])});
            double t = (m - low) / double(high - low);
            double th = (kBayer4[y & 3][x & 3] + 0.5) / 16.0;
            bool keep = t >= 1 || (t > 0 && t > th);
            row[x] = keep ? qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255) : 0;
        }
    }
}

// For solid shapes drawn with antialiasing: half-covered pixels and more
// keep their own colour, the rest is left out.
void HardEdges(QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0;
    }
}

// Black background; the glow sprites later remove it with KeyOutDark.
QImage Black(int w, int h) {
    return NewImage(w, h, QColor(0, 0, 0));
}

// Frame f runs from 0 to 6, and everything shrinks as f grows. Brightness b falls from 1.0 to
// 0.28, the core from 2.4 to 0.72 pixels, and the outer blue halo radius 4 + (6 - f) * 1.2 from
// 11.2 to 4.
QImage StarGlint(int f) {
    QImage img = Black(20, 20);
    const double b = 1.0 - f * 0.12;    // 1.0 .. 0.28
    const double core = 2.4 - f * 0.28; // pixels
    const QColor c(222, 234, 255);
    AddGlow(img, 10.5, 10.5, 4 + (6 - f) * 1.2, QColor(120, 150, 230), 0.55 * b, 2.2);
    AddGlow(img, 10.5, 10.5, core + 1.2, c, 1.2 * b, 1.2);
    // Only f = 6 (0.72 * 0.45 = 0.324) is raised to the 0.45 floor; f = 5 lands exactly on it.
    AddStar(img, 10.5, 10.5, 1.3 * b, c, std::max(0.45, core * 0.45));
    if (f <= 2) {
        // Soft diffraction cross on the brightest.
        const double len = 9.5 - f * 2.2, k = 0.55 - f * 0.14;
        for (int i = -int(len); i <= int(len); ++i) {
            // Quadratic falloff along each arm: for f = 0 at i = 9, (1 - 9 / 10.5)^2 * 0.55 ≈
            // 0.011, almost nothing. The centre, i = 0, is drawn by both arms.
            double fall = std::pow(1 - std::abs(i) / (len + 1), 2) * k;
            AddStar(img, 10.5 + i, 10.5, fall, QColor(170, 195, 255), 0.45);
            AddStar(img, 10.5, 10.5 + i, fall, QColor(170, 195, 255), 0.45);
        }
    }
    // Thresholds of 40 and 64 keep the core and thin the halo's edge into a dither.
    KeyOutDark(img, 40, 64);
    return img;
}

// Frame f runs from 0 to 7. The glow radius r + 0.8 falls from 5.1 to 2.16 and brightness b from
// 1.0 to 0.51, with a small pale core drawn on top.
QImage PlanetDot(int f) {
    QImage img = Black(10, 10);
    const double r = 4.3 - f * 0.42, b = 1.0 - f * 0.07;
    const QColor c(255, 236, 190);
    AddGlow(img, 5.5, 5.5, r + 0.8, c, 1.3 * b, 0.7);
    AddStar(img, 5.5, 5.5, 0.6 * b, QColor(255, 255, 240), 0.8);
    KeyOutDark(img, 46, 70);
    return img;
}

// Paints a ray-streaked corona out to radius 49, then a limb-darkened disc of radius 9.5 over it,
// both centred at (50.5, 50.5).
QImage SunSprite() {
    QImage img = Black(100, 100);
    const double cx = 50.5, cy = 50.5;
    // Corona with gentle rays.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
            if (d > 49) continue;
            double a = std::atan2(dy, dx);
            // |cos(6a + 0.3)|^6 has twelve narrow peaks around the circle, giving twelve rays, and
            // the cos(11a) term adds an uneven ripple. rays stays between 0.63 and 1.12.
            double rays = 0.75 + 0.25 * std::pow(std::abs(std::cos(a * 6 + 0.3)), 6) +
                          0.12 * std::cos(a * 11);
            // Exponential falloff from radius 8, multiplied by (1 - d/49)^1.5 so the corona
            // reaches zero exactly at the cut-off radius instead of stopping abruptly.
            double k = std::exp(-(d - 8) / 9.0) * rays * std::pow(1 - d / 49, 1.5);
            // Inside radius 8 the corona is the full glow colour; the disc painted next covers
            // this core.
            if (d < 8) k = 1;
            QColor glow(255, 214, 140);
            // Red is boosted by 1.1 and blue cut by 0.9 for a warmer tint; at k = 1 this gives
            // (255, 214, 126).
            int r = std::min(255, int(glow.red() * k * 1.1));
            int g = std::min(255, int(glow.green() * k));
            int bl = std::min(255, int(glow.blue() * k * 0.9));
            img.setPixel(x, y, qRgb(r, g, bl));
        }
    // Disc with a slightly darker limb.
    for (int y = 38; y < 63; ++y)
        for (int x = 38; x < 63; ++x) {
            // The 38 to 62 square covers every pixel within 9.5 of the centre.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > 9.5) continue;
            // mu = sqrt(1 - (d/R)^2) darkens the limb: k drops from 1 at the centre to 0.82 at the
            // rim, where the disc colour goes from (255, 250, 226) to about 82% of it.
            double mu = std::sqrt(std::max(0.0, 1 - (d / 9.5) * (d / 9.5)));
            double k = 0.82 + 0.18 * mu;
            // edge blends the outermost ring with the corona beneath it. At d = 9 it is 0.5, half
            // disc and half corona; inside radius 8.5 it is 1.
            double edge = std::clamp(9.5 - d, 0.0, 1.0);
            QRgb o = img.pixel(x, y);
            auto mix = [&](int a, int b2) { return int(a * (1 - edge) + b2 * edge); };
            img.setPixel(x, y,
                         qRgb(mix(qRed(o), int(255 * k)), mix(qGreen(o), int(250 * k)),
                              mix(qBlue(o), int(226 * k))));
        }
    // Keying between 48 and 80 trims the faint outer corona and leaves a dithered fringe.
    KeyOutDark(img, 48, 80);
    return img;
}

// A soft blue blob within radius 9 of the centre, its brightness varied by fractal noise, with a
// faint star in the middle. Unlike the glints, it is not keyed.
QImage Cloud() {
    QImage img = Black(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double dx = (x + 0.5 - 10) / 9.0, dy = (y + 0.5 - 10) / 9.0;
            // d is the squared radius in units of 9 pixels. The (1 - d) factor forces k to 0 at
            // and beyond radius 9, so the corners stay black.
            double d = dx * dx + dy * dy;
            double n = 0.75 + 0.5 * FractalNoise(x * 0.35, y * 0.35, 3, 3);
            double k = std::exp(-d * 3.2) * n * (d < 1 ? 1 - d : 0);
            img.setPixel(x, y,
                         qRgb(int(std::min(255.0, 150 * k)), int(std::min(255.0, 170 * k)),
                              int(std::min(255.0, 220 * k))));
        }
    AddStar(img, 10, 10, 0.35, QColor(230, 236, 255), 0.8);
    return img;
}

// Ground below the horizon: haze on the skyline, dark fields, faint lights.
QImage MakeGround() {
    // Row 0 is the skyline. Every pixel is written below, so the image needs no fill.
    QImage img(800, 600, QImage::Format_ARGB32);
    for (int y = 0; y < 600; ++y) {
        // t darkens the base colour over the first 220 rows, from (14, 26, 28) to (6, 12, 12)
        // times k. haze adds (26, 34, 44) at row 0, about 37% of that at row 6, and almost nothing
        // by row 30.
        double t = std::min(1.0, y / 220.0);
        double haze = std::exp(-y / 6.0);
        for (int x = 0; x < 800; ++x) {
            // Features grow toward the viewer (perspective).
            double scale = 0.02 + 0.14 / (1 + y * 0.08);
            double fields = FractalNoise(x * scale * 0.6, y * scale * 2.2 + 3, 21, 4);
            double grass = ValueNoise(x * 0.9, y * 0.6, 5);
            double k = 0.78 + 0.35 * fields + 0.07 * (grass - 0.5);
            double r = (14 - 8 * t) * k, g = (26 - 14 * t) * k, b = (28 - 16 * t) * k;
            r += 26 * haze;
            g += 34 * haze;
            b += 44 * haze;
            // Lower clamps of 2, 3 and 4 keep every ground pixel off pure black.
            img.setPixel(x, y,
                         qRgb(int(std::clamp(r, 2.0, 255.0)), int(std::clamp(g, 3.0, 255.0)),
                              int(std::clamp(b, 4.0, 255.0))));
        }
    }
    // A thin lit line on the skyline, and a few distant village lights.
    for (int x = 0; x < 800; ++x) {
        QRgb o = img.pixel(x, 0);
        img.setPixel(x, 0, qRgb(qRed(o) + 12, qGreen(o) + 16, qBlue(o) + 22));
    }
    // A constant seed, so the 26 orange lights come from the same sequence on each call. They sit
    // in rows 3 to 14, inside the haze band.
    Rng rng(99);
    for (int i = 0; i < 26; ++i) {
        double x = rng.range(10, 790), y = rng.range(3, 14);
        double b = rng.range(0.25, 0.7);
        AddStar(img, x, y, b, QColor(255, 190, 110), 0.55);
    }
    ForceOpaque(img);
    return img;
}

// kind must be 0 to 7, the size of the names table. The board shows the direction name in a
// shadowed light text.
QImage MakeBoard(int kind) {
    // Kind order of the scenery table: 0 east, 1 south-east, 2 north-east,
    // 3 south, 4 south-west, 5 north-west, 6 west, 7 north.
    static const char* names[8] = {"东", "东南", "东北", "南", "西南", "西北", "西", "北"};
    QImage img = NewImage(46, 48);
    QPainter p(&img);
    SetupPainter(p);
    // Post, reaching below the skyline (the ground covers its foot).
    QLinearGradient post(20, 0, 26, 0);
    post.setColorAt(0, QColor(70, 52, 36));
    post.setColorAt(1, QColor(38, 28, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(post);
    // The post runs from y = 12 down to the 48-pixel bottom edge, behind the lower half of the
    // board.
    p.drawRect(QRectF(20.5, 12, 5, 36));
    // Board with a darker rim and grain.
    QRectF board(3, 2, 40, 19);
    QLinearGradient wood(0, 2, 0, 21);
    wood.setColorAt(0, QColor(122, 92, 60));
    wood.setColorAt(1, QColor(82, 60, 40));
    p.setBrush(wood);
    p.setPen(QPen(QColor(44, 30, 18), 1.2));
    p.drawRoundedRect(board, 2.5, 2.5);
    p.setPen(QPen(QColor(70, 50, 32, 150), 0.7));
    // The grain lines slope slightly: the first runs from y 6.5 to 5.5, the last from 18.5 to
    // 18.4.
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(6, 6.5 + i * 4), QPointF(40, 5.5 + i * 4.3));
    QString text = QString::fromUtf8(names[kind]);
    // Two-character names get a 14-point font and single characters 16.
    p.setFont(KaiFont(text.size() > 1 ? 14 : 16));
    p.setPen(QColor(40, 26, 14));
    // A dark copy offset by (0.6, 0.8) is drawn first and the light text over it, which gives a
    // carved shadow.
    p.drawText(board.translated(0.6, 0.8), Qt::AlignCenter, text);
    p.setPen(QColor(246, 232, 196));
    p.drawText(board, Qt::AlignCenter, text);
    p.end();
    // HardEdges turns the antialiased text and rim into solid or clear pixels.
    HardEdges(img);
    return img;
}

// Night silhouettes of trees, their base 23 pixels below the top.
QImage MakeTree(int kind) {
    // kind 0 to 9 each pick their own silhouette; 10 and any other value fall to the default case.
    QImage img = NewImage(46, 26);
    QPainter p(&img);
    SetupPainter(p);
    const QColor dark(10, 22, 20), mid(18, 36, 32), rim(44, 70, 70);
    // Seeded by kind, so the willow strands and bamboo stalks repeat for a given kind. The order
    // of the rng.range calls fixes each shape.
    Rng rng(1000 + kind);
    auto trunk = [&](double x, double top, double w) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 18, 16));
        // Every trunk runs down to the image bottom, row 26, whatever top is given.
        p.drawRect(QRectF(x - w / 2, top, w, 26 - top));
    };
    auto blob = [&](double x, double y, double rx, double ry) {
        // The gradient centre is shifted up-left by (0.3 rx, 0.5 ry), with a radius of 1.3 times
        // the larger semi-axis. The rim colour therefore lights the upper left and the rest shades
        // to dark.
        QRadialGradient g(QPointF(x - rx * 0.3, y - ry * 0.5), std::max(rx, ry) * 1.3);
        g.setColorAt(0, rim);
        g.setColorAt(0.45, mid);
        g.setColorAt(1, dark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), rx, ry);
    };
    auto cone = [&](double x, double top, double base, double w) {
        QPainterPath path;
        int tiers = 4;
        for (int t = 0; t < tiers; ++t) {
            // Four overlapping triangle tiers, each 1.4 tier heights tall, widening from 0.29 w to
            // w. For cone(23, 1, 22, 16) the tiers start 5.25 apart, and the last starts at 16.75
            // with its 24.1 bottom clamped to base 22.
            double y0 = top + (base - top) * t / tiers, y1 = top + (base - top) * (t + 1.4) / tiers;
            double ww = w * (t + 1.2) / (tiers + 0.2);
            path.moveTo(x, y0);
            path.lineTo(x + ww / 2, std::min(y1, base));
            path.lineTo(x - ww / 2, std::min(y1, base));
            path.closeSubpath();
        }
        // The horizontal gradient lights the left flank.
        QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
        g.setColorAt(0, rim);
        g.setColorAt(0.35, mid);
        g.setColorAt(1, dark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(path);
    };
    switch (kind) {
    case 0: // tall fir
        trunk(23, 18, 2);
        cone(23, 1, 22, 16);
        break;
    case 1: // two firs
        trunk(17, 18, 2);
        trunk(30, 18, 2);
        cone(17, 4, 22, 13);
        cone(30, 0, 22, 15);
        break;
    case 2: // round broadleaf
        trunk(23, 14, 3);
        blob(23, 10, 11, 9);
        blob(17, 13, 6, 5);
        blob(29, 12, 6, 5);
        break;
    case 3: // wide oak
        trunk(23, 14, 4);
        blob(23, 9, 15, 7);
        blob(13, 12, 8, 5);
        blob(33, 11, 8, 5);
        break;
    case 4: // poplar
        trunk(23, 19, 2);
        blob(23, 10, 4.5, 11);
        break;
    case 5: // low bushes
        blob(16, 20, 8, 4.5);
        blob(28, 19, 9, 5.5);
        blob(36, 21, 5, 3.5);
        break;
    case 6: { // willow: crown with hanging strands
        trunk(23, 10, 3);
        blob(23, 8, 12, 6);
        p.setPen(QPen(mid, 1.2));
        // Twelve strands 1.8 apart, from x = 13 to 32.8, hang from row 9 down to between rows 15
        // and 21, with up to one pixel of sway.
        for (int i = 0; i < 12; ++i) {
            double x = 13 + i * 1.8;
            const double drop = rng.range(0, 6);
            const double sway = rng.range(-1, 1);
            p.drawLine(QPointF(x, 9), QPointF(x + sway, 15 + drop));
        }
        break;
    }
    case 7: { // bamboo clump
        // Six stalks 3.2 apart rise from row 25 to a random top between 1 and 6, leaning up to 3
        // pixels either way; the leaf blobs are drawn over them.
        for (int i = 0; i < 6; ++i) {
            double x = 15 + i * 3.2;
            p.setPen(QPen(mid, 1.4));
            const double top = rng.range(1, 6);
            const double lean = rng.range(-3, 3);
            p.drawLine(QPointF(x, 25), QPointF(x + lean, top));
        }
        blob(20, 7, 6, 4);
        blob(28, 5, 6, 4);
        blob(24, 11, 8, 4);
        break;
    }
    case 8: // two round trees
        trunk(15, 15, 2);
        trunk(32, 13, 3);
        blob(15, 11, 7, 6);
        blob(32, 9, 9, 7.5);
        break;
    case 9: { // bare tree
        p.setPen(QPen(QColor(24, 26, 26), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 25), QPointF(23, 10));
        p.setPen(QPen(QColor(30, 34, 34), 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(23, 14), QPointF(14, 5));
        p.drawLine(QPointF(23, 12), QPointF(33, 3));
        p.drawLine(QPointF(23, 10), QPointF(22, 1));
        p.drawLine(QPointF(18, 9), QPointF(13, 9));
        p.drawLine(QPointF(29, 7), QPointF(36, 8));
        break;
    }
    default: { // flat-topped mountain pine
        p.setPen(QPen(QColor(22, 20, 18), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 25), QPointF(24, 8));
        p.drawLine(QPointF(24, 12), QPointF(34, 7));
        blob(20, 6, 11, 3.2);
        blob(32, 5, 8, 2.8);
        blob(24, 10, 7, 2.5);
        break;
    }
    }
    p.end();
    HardEdges(img);
    return img;
}

// Fills pattern i with make(i) for i from 0 to n - 1, so a maker's frame numbers are the pattern
// indices; each image is meant to be w × h.
Picture Frames(const std::string& name, int w, int h, int n, QImage (*make)(int)) {
    Picture pic = MakePicture(name, w, h, n);
    for (int i = 0; i < n; ++i) SetPattern(pic, i, make(i));
    return pic;
}

} // namespace

// Pattern counts passed to Frames match each maker's frame range: 7 glints, 8 planet dots, 8
// boards and 11 trees.
std::vector<Picture> MakeSkyPictures() {
    std::vector<Picture> out;
    Picture cloud = MakePicture("CloudImg", 20, 20);
    SetPattern(cloud, 0, Cloud());
    out.push_back(cloud);
    out.push_back(Frames("StarShine", 20, 20, 7, StarGlint));
    out.push_back(Frames("StarBall", 10, 10, 8, PlanetDot));
    Picture sun = MakePicture("Sun", 100, 100);
    SetPattern(sun, 0, SunSprite());
    out.push_back(sun);
    out.push_back(Frames("BoardList", 46, 48, 8, MakeBoard));
    Picture ground = MakePicture("Ground", 800, 600);
    SetPattern(ground, 0, MakeGround());
    out.push_back(ground);
    out.push_back(Frames("Tree", 46, 26, 11, MakeTree));
    return out;
}

} // namespace art
