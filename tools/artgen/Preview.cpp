// A mock frame of the sky view drawn from the collections the way the view
// draws them, to judge the pictures together (not used by the programs).
#include "Collections.h"

#include <QPainter>

#include <cmath>

namespace art {

QImage MakePreviewFrame(const Layout& layout, const TPictureCollection& load,
                        const TPictureCollection& messia, double azimuthDeg, double altitudeDeg) {
    Surface s(800, 600);
    s.fill(0);
    // The right half as the daytime sky (RGB 0, 0, 50), to judge both.
    for (int y = 0; y < 432; ++y)
        for (int x = 400; x < 800; ++x) s.setPixel(x, y, 50);
    Rng rng(5);
    const auto& shine = load.Find("StarShine");
    for (int i = 0; i < 260; ++i) {
        // The square root pushes uniform values upward, so f is usually large and the frame 6 − f
        // usually small: 0.25 gives 0.5 × 7 = 3.5, which is frame 3. The min keeps f at most 6
        // when uniform returns 1.
        int f = std::min(6, int(std::pow(rng.uniform(), 0.5) * 7));
        const int y = int(rng.range(0, 330)) - 10;
        const int x = int(rng.range(0, 790)) - 10;
        shine.Draw(s, x, y, 6 - f);
    }
    load.Find("CloudImg").DrawAdd(s, TRect{300, 120, 320, 140}, 0, 200);
    load.Find("StarBall").Draw(s, 500 - 5, 200 - 5, 1);
    load.Find("Sun").Draw(s, 650 - 50, 300 - 50, 0);
    messia.Find("M31").DrawAdd(s, TRect{120, 60, 200, 140}, 0, 255);
    const auto& moon = messia.Find("Sun2");
    moon.DrawRotate(s, 260, 220, 64, 64, 12, 40);
    const int horizon = 360;
    for (int k = 0; k < 8; ++k) load.Find("BoardList").Draw(s, 40 + k * 95 - 23, horizon - 43, k);
    load.Find("Ground").Draw(s, 0, horizon, 0);
    for (int k = 0; k < 11; ++k) load.Find("Tree").Draw(s, 20 + k * 71, horizon - 23, k);
    // sections.at(1) is section 2, the panel; at() throws if the layout has fewer sections.
    const int px = layout.sections.at(1).x, py = layout.sections.at(1).y;
    load.Find("Panel").Draw(s, px, py, 0);
    // Index 19 is button 20; the compass uses button 17, the dial button 18 and the status bar
    // button 21, all positioned relative to the panel.
    const LayoutButton& story = layout.buttons.at(19);
    load.Find("StoryBack").Draw(s, px + story.x, py + story.y, 0);
    int n = 0;
    for (const LayoutButton& b : layout.buttons) {
        ++n;
        if (!b.visible) continue;
        const LayoutSection& sec = layout.sections.at(b.section - 1);
        // n is the one-based button number: buttons 6 and 9 are shown pressed and 14 hovered.
        // State 3 would map to frame 2 for buttons that are not kind 2, since they have only three
        // frames.
        int state = (n == 9 || n == 6) ? 2 : (n == 14 ? 1 : 0);
        int frame = state == 3 && b.kind != 2 ? 2 : state;
        load.Find(b.imageName).Draw(s, sec.x + b.x, sec.y + b.y, frame);
    }
    const LayoutButton& c = layout.buttons.at(16);
    int cx = px + c.x + c.width / 2, cy = py + c.y + c.height / 2;
    const auto& comp = load.Find("Comp");
    comp.DrawRotate(s, cx, cy, comp.Width(), comp.Height(), 0,
                    int(std::lround(azimuthDeg / 360 * 256)));
    const auto& needle = load.Find("Needle");
    // The extra −5 undoes the 5 pixel offset of the needle's hub, putting it on the compass
    // centre.
    needle.Draw(s, cx - needle.Width() / 2, cy - needle.Height() / 2 - 5, 0);
    const LayoutButton& d = layout.buttons.at(17);
    load.Find("StarBack").Draw(s, px + d.x, py + d.y, 0);
    load.Find("Stick").Draw(s, px + d.x + 44, py + d.y + 31, 0);
    const auto& glass = load.Find("Glass");
    // The glass's centre goes on the dial pivot at +56, +39, the same point the tripod's top is
    // cut around.
    glass.DrawRotate(s, px + d.x + 56, py + d.y + 39, glass.Width(), glass.Height(), 0,
                     int(std::lround(altitudeDeg / 360 * 256)));
    const LayoutButton& bar = layout.buttons.at(20);
    load.Find("ShowBar").Draw(s, px + bar.x, py + bar.y, 0);

    QImage img(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) img.setPixel(x, y, 0xFF000000u | s.pixel(x, y));
    QPainter p(&img);
    p.setFont(MingFont(12));
    p.setPen(QColor(255, 204, 0));
    p.drawText(px + bar.x + 10, py + bar.y + 12 - 6 + 10,
               QString::fromUtf8("2002年12月15日 00:00 北京（北纬40°东经116.4°） 仰角：40° "
                                 "方向：南偏东30° 时间流动，按1分"));
    p.setPen(QColor(250, 55, 0));
    QString title = QString::fromUtf8("猎户星座");
    int tw = p.fontMetrics().horizontalAdvance(title);
    // x 78 is the centre of the title tab drawn by MakeStoryBack, so the title is centred on the
    // tab.
    p.drawText(px + story.x + 78 - tw / 2, py + story.y + 4 + 10, title);
    p.setPen(QColor(255, 204, 0));
    const char* lines[5] = {"猎户座是冬季夜空中最壮丽的星座，", "腰带三星排成一线，十分醒目。",
                            "参宿四呈红色，参宿七呈蓝白色，", "腰带下方的猎户座大星云肉眼",
                            "可见，是恒星诞生的地方。"};
    for (int i = 1; i <= 5; ++i)
        p.drawText(px + story.x + 10, py + story.y + 8 + 16 * i + 10,
                   QString::fromUtf8(lines[i - 1]));
    p.end();
    return img;
}

} // namespace art
