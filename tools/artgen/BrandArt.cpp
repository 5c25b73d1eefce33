// Splash picture, about-box logo, arrow cursors and the contact sheet.
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace art {
namespace {

// Blue field with light streaks radiating from (ox, oy).
void RadialStreaks(QImage& img, double ox, double oy, uint32_t seed) {
    // Overwrites every pixel, so the image's earlier contents do not matter.
    const int w = img.width(), h = img.height();
    Rng rng(seed);
    std::vector<double> amp(720), width(720);
    // Cubing the uniform draws makes most of the 720 angular bins dim and only a few bright.
    for (int i = 0; i < 720; ++i) amp[i] = std::pow(rng.uniform(), 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            double d = std::hypot(dx, dy);
            double a = std::atan2(dy, dx);
            // The angle maps to a bin position in [0, 720]. The modulo folds 720 back to bin 0,
            // and i1 wraps around, so the seam at pi stays continuous.
            double pos = (a + M_PI) / (2 * M_PI) * 720;
            int i0 = int(pos) % 720, i1 = (i0 + 1) % 720;
            double f = pos - std::floor(pos);
            // Linear blend of the two neighbouring bins, so streak edges are soft.
            double s = amp[i0] * (1 - f) + amp[i1] * f;
            double s2 = 0.5 + 0.5 * std::sin(a * 37 + 1.3) * std::sin(a * 11);
            // Streaks fade with distance: at d = 140 they are half as strong.
            double fall = 1 / (1 + d / 140);
            double streak = (0.7 * s + 0.25 * s2) * fall;
            double base = 0.22 + 0.5 * std::exp(-d / 170);
            double r = 10 + 60 * base * 0.4 + 120 * streak * 0.55;
            double g = 28 + 90 * base * 0.6 + 170 * streak * 0.6;
            double b = 80 + 150 * base + 120 * streak;
            img.setPixel(
                x, y,
                qRgb(int(std::min(255.0, r)), int(std::min(255.0, g)), int(std::min(255.0, b))));
        }
}

// Brightness is 1.4 * u^4 + 0.15, in [0.15, 1.55], so faint stars dominate. Stars above 0.9 get a
// wider sigma.
void Sprinkle(QImage& img, int n, uint32_t seed) {
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        double b = std::pow(rng.uniform(), 4) * 1.4 + 0.15;
        // y and x are drawn in separate statements, so their order is fixed.
        const double y = rng.range(0, img.height());
        const double x = rng.range(0, img.width());
        AddStar(img, x, y, b, QColor(230, 238, 255), b > 0.9 ? 0.8 : 0.5);
    }
}

// A ringed planet emblem, drawn with the painter.
void Emblem(QPainter& p, QPointF c, double r) {
    QRadialGradient ball(c + QPointF(-r * 0.4, -r * 0.45), r * 1.5);
    ball.setColorAt(0, QColor(255, 240, 200));
    ball.setColorAt(0.45, pal::kBrass);
    ball.setColorAt(1, QColor(70, 44, 20));
    QPainterPath back, front;
    QRectF ring(c.x() - r * 1.9, c.y() - r * 0.5, r * 3.8, r * 1.0);
    // save and restore leave the caller's painter state as it was. The translate, rotate and
    // translate sequence tilts the ring about the ball's centre.
    p.save();
    p.translate(c);
    p.rotate(-18);
    p.translate(-c);
    p.setPen(QPen(QColor(240, 220, 170, 200), r * 0.12));
    p.setBrush(Qt::NoBrush);
    // The back half of the ring (0 to 180 degrees, in Qt's 1/16-degree units) is drawn before the
    // ball, so the ball covers it. The front half is drawn after.
    p.drawArc(ring, 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(ball);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(255, 236, 190, 230), r * 0.12));
    p.setBrush(Qt::NoBrush);
    p.drawArc(ring, 180 * 16, 180 * 16);
    p.restore();
}

} // namespace

QImage MakeSplash() {
    QImage img(420, 253, QImage::Format_RGB32);
    RadialStreaks(img, 300, 96, 2024);
    Sprinkle(img, 160, 5);
    QPainter p(&img);
    SetupPainter(p);
    // Bright source of the streaks.
    QRadialGradient burst(QPointF(300, 96), 70);
    burst.setColorAt(0, QColor(255, 255, 255, 200));
    burst.setColorAt(0.2, QColor(200, 225, 255, 90));
    burst.setColorAt(1, QColor(120, 170, 255, 0));
    // A translucent radial glow is blended over the whole picture, centred on the streak origin.
    p.fillRect(img.rect(), burst);
    Emblem(p, QPointF(300, 96), 20);
    // Product name with a soft shadow, and the maker below it.
    QFont big = MingFont(50);
    big.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(big);
    QRectF nameBox(24, 118, 380, 62);
    // The shadow copy of the name is drawn first, offset by (2, 3), so the gold text lies on top
    // of it.
    p.setPen(QColor(0, 10, 40, 160));
    p.drawText(nameBox.translated(2, 3), Qt::AlignLeft | Qt::AlignVCenter, "Qorvane");
    QLinearGradient gold(0, 126, 0, 176);
    gold.setColorAt(0, QColor(255, 248, 220));
    gold.setColorAt(1, pal::kBrass);
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, "Qorvane");
    p.setFont(KaiFont(18));
    p.setPen(QColor(225, 236, 255));
    p.drawText(QRectF(28, 178, 360, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("天文节目 · 桌面星空"));
    p.fillRect(QRectF(28, 208, 220, 1), QColor(240, 214, 150, 180));
    p.setFont(KaiFont(16));
    p.setPen(pal::kBrassLight);
    p.drawText(QRectF(28, 214, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Tavrin工作室"));
    p.setPen(QColor(190, 205, 235));
    p.setFont(MingFont(11));
    p.drawText(QRectF(230, 232, 182, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8("正在载入星空……"));
    p.end();
    // Converting to RGB888 drops the unused fourth byte that RGB32 keeps for each pixel.
    return img.convertToFormat(QImage::Format_RGB888);
}

QImage MakeAboutLogo() {
    QImage img(121, 166, QImage::Format_RGB32);
    RadialStreaks(img, 60, 62, 77);
    Sprinkle(img, 60, 9);
    QPainter p(&img);
    SetupPainter(p);
    // Brass frame.
    p.setPen(QPen(pal::kBrass, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 2, 117, 162), 6, 6);
    p.setPen(QPen(pal::kBrassDark, 1));
    p.drawRoundedRect(QRectF(5.5, 5.5, 110, 155), 4, 4);
    Emblem(p, QPointF(60, 62), 22);
    // Darker ground under the lettering.
    QLinearGradient shade(0, 96, 0, 160);
    shade.setColorAt(0, QColor(6, 12, 40, 0));
    shade.setColorAt(0.4, QColor(6, 12, 40, 190));
    shade.setColorAt(1, QColor(6, 12, 40, 220));
    p.fillRect(QRectF(6, 96, 109, 64), shade);
    // Pass 0 draws dark shadows one pixel down and right; pass 1 draws the lettering over them.
    for (int pass = 0; pass < 2; ++pass) {
        QPointF off = pass == 0 ? QPointF(1, 1.5) : QPointF(0, 0);
        p.setFont(MingFont(20));
        p.setPen(pass == 0 ? QColor(0, 0, 20, 220) : pal::kBrassLight);
        p.drawText(QRectF(4, 104, 113, 26).translated(off), Qt::AlignCenter, "Qorvane");
        p.setFont(KaiFont(15));
        p.setPen(pass == 0 ? QColor(0, 0, 20, 220) : QColor(225, 236, 255));
        p.drawText(QRectF(4, 130, 113, 22).translated(off), Qt::AlignCenter,
                   QString::fromUtf8("天文节目"));
    }
    p.end();
    // 256 colours, as the about box wants: a palette of the picture's own
    // most used colours, so the error diffusion stays fine-grained.
    std::map<int, std::array<long, 4>> bins;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, y);
            // Bins by the top 4 bits of each channel, up to 4096 bins: (200, 100, 50) goes into
            // key (12 << 8) | (6 << 4) | 3. Each bin keeps channel sums and a count.
            int key = (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4);
            auto& b = bins[key];
            b[0] += qRed(c);
            b[1] += qGreen(c);
            b[2] += qBlue(c);
            b[3] += 1;
        }
    std::vector<std::array<long, 4>> order;
    for (auto& [k, b] : bins) order.push_back(b);
    // Most populated bins first.
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a[3] > b[3]; });
    QVector<QRgb> table;
    // The palette takes the mean colour of at most the 256 largest bins. A picture with fewer bins
    // gets a shorter table.
    for (size_t i = 0; i < order.size() && table.size() < 256; ++i)
        table.push_back(qRgb(int(order[i][0] / order[i][3]), int(order[i][1] / order[i][3]),
                             int(order[i][2] / order[i][3])));
    // Error diffusion spreads each pixel's rounding error into its neighbours, which hides banding
    // in the gradients.
    return img.convertToFormat(QImage::Format_Indexed8, table, Qt::DiffuseDither);
}

// The painter lives in its own block, so painting ends before the image is copied or rotated.
std::vector<CursorImage> MakeCursors() {
    // A silver arrow with a dark outline, drawn pointing up, then turned.
    QImage up = NewImage(32, 32);
    {
        QPainter p(&up);
        SetupPainter(p);
        QPainterPath a;
        a.moveTo(16, 1.5);
        a.lineTo(28, 15);
        a.lineTo(20.5, 15);
        a.lineTo(20.5, 29);
        a.lineTo(11.5, 29);
        a.lineTo(11.5, 15);
        a.lineTo(4, 15);
        a.closeSubpath();
        QLinearGradient g(4, 0, 28, 0);
        g.setColorAt(0, QColor(250, 252, 255));
        g.setColorAt(1, QColor(170, 182, 204));
        p.setPen(QPen(QColor(10, 16, 34), 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(g);
        p.drawPath(a);
        p.setPen(QPen(pal::kBrass, 1));
        p.drawLine(QPointF(16, 6), QPointF(16, 25));
    }
    // Rotates about the centre and crops the central 32 x 32. Turns of 90, 180 and 270 degrees
    // keep the arrow within the square.
    auto turned = [&](int deg) {
        QTransform t;
        t.rotate(deg);
        QImage r = up.transformed(t, Qt::SmoothTransformation);
        return r.copy((r.width() - 32) / 2, (r.height() - 32) / 2, 32, 32);
    };
    // Hot spots at the tips.
    return {{"UpArrow", up, 16, 1},
            {"DownArrow", turned(180), 15, 30},
            {"LeftArrow", turned(270), 1, 15},
            {"RightArrow", turned(90), 30, 16}};
}

// Lays out the pictures first, to learn the final height, then paints them into one image of that
// height.
QImage MakeContactSheet(const std::vector<Picture>& pictures, const std::string& title) {
    const int W = 1400, pad = 10, labelH = 16;
    // Lay out: each picture's sheet scaled down to at most W - 2 pad wide.
    struct Place {
        const Picture* pic;
        QRect at;
        double scale;
    };
    std::vector<Place> places;
    int x = pad, y = 40, rowH = 0;
    for (const Picture& pic : pictures) {
        double scale = 1;
        int w = pic.sheet.width(), h = pic.sheet.height();
        // Wide sheets shrink to fit the row: a 2760-pixel sheet gets scale 0.5 and becomes 1380
        // pixels wide.
        if (w > W - 2 * pad) {
            scale = double(W - 2 * pad) / w;
            w = int(w * scale);
            h = int(h * scale);
        }
        // Tall results shrink again to a height of 300, and the two factors multiply.
        if (h > 300) {
            double s2 = 300.0 / h;
            scale *= s2;
            w = int(w * s2);
            h = 300;
        }
        // Cells are at least 70 pixels wide, which leaves room for the label above a narrow
        // picture.
        int cellW = std::max(w, 70);
        // Starts a new row when the cell would cross the right margin. The row step is the tallest
        // picture so far plus the label band and padding.
        if (x + cellW > W - pad) {
            x = pad;
            y += rowH + labelH + pad;
            rowH = 0;
        }
        // The picture sits below its label band.
        places.push_back({&pic, QRect(x, y + labelH, w, h), scale});
        x += cellW + pad;
        rowH = std::max(rowH, h);
    }
    // The height includes the last row, which the loop never closes.
    int H = y + rowH + labelH + pad;
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(40, 40, 46));
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setFont(MingFont(16));
    p.setPen(Qt::white);
    p.drawText(QRect(pad, 8, W, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(title));
    p.setFont(MingFont(11));
    for (const Place& pl : places) {
        // Transparent pixels shown as a dark checker so holes are visible.
        for (int yy = pl.at.top(); yy <= pl.at.bottom(); yy += 4)
            for (int xx = pl.at.left(); xx <= pl.at.right(); xx += 4)
                p.fillRect(QRect(xx, yy, 4, 4).intersected(pl.at),
                           ((xx / 4 + yy / 4) & 1) ? QColor(70, 0, 70) : QColor(30, 0, 30));
        // Scales the whole sheet into its cell, over the checker, so transparent pixels show the
        // checker through.
        p.drawImage(pl.at, pl.pic->sheet);
        p.setPen(QColor(220, 220, 150));
        // The label reads like "name 32x32 ×4"; the count part appears only for more than one
        // pattern.
        QString label = QString::fromStdString(pl.pic->name) +
                        QString(" %1x%2").arg(pl.pic->patternWidth).arg(pl.pic->patternHeight) +
                        (pl.pic->count > 1 ? QString(" ×%1").arg(pl.pic->count) : QString());
        p.drawText(QRect(pl.at.left(), pl.at.top() - labelH, 400, labelH),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    p.end();
    return img;
}

} // namespace art
