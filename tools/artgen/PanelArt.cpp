// The bottom panel and everything drawn on it: a night-blue instrument plate
// with brass trim, the rotating compass card, the altitude dial with its
// telescope, the amber status display, the story panel and the buttons.
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <map>
#include <stdexcept>

namespace art {
namespace {

// Every rectangle below is cut out of this 800 by 168 picture, so each must stay inside it; for
// example the button well reaches x 542 + 254 = 796 and y 37 + 118 = 155.
constexpr int kPanelW = 800, kPanelH = 168;

// Geometry the panel art is drawn around; the layout text places the
// buttons on it (checked by the tests).
constexpr int kCompassCX = 67, kCompassCY = 97;
// The StarBack picture is cut from this rectangle, so it is 112 by 78, and the dial pivot (56, 39)
// that MakeStarBack uses is exactly its centre.
constexpr QRect kDialRect(128, 58, 112, 78);
// StoryBack is cut from here, so its 270 by 108 picture carries the plate texture at its rounded
// corners; the well drawn around it is 3 pixels larger on each side.
constexpr QRect kStoryRect(246, 42, 270, 108);
constexpr QRect kShowBarRect(6, 6, 620, 24);
// The groove runs down the middle of this 16 pixel wide track, which lies between the story panel
// (ending at x 516) and the button well (starting at x 542).
constexpr QRect kScrollTrack(520, 42, 16, 108);
constexpr QRect kButtonWell(542, 37, 254, 118);

// The same radius is used on both axes, so the corners are circular.
QPainterPath RoundRect(QRectF r, double rad) {
    QPainterPath p;
    p.addRoundedRect(r, rad, rad);
    return p;
}

// The gradient runs top to bottom across span, so the stroke goes from light brass at the top of
// span to dark at its bottom; passing the path's bounding box as span makes the whole range show.
void BrassStroke(QPainter& p, const QPainterPath& path, QRectF span, double width) {
    QLinearGradient g(span.topLeft(), span.bottomLeft());
    g.setColorAt(0, pal::kBrassLight);
    g.setColorAt(0.5, pal::kBrass);
    g.setColorAt(1, pal::kBrassDark);
    p.strokePath(path, QPen(QBrush(g), width));
}

// A recessed well: darker inside, shadow on top, a hairline of light below.
void Well(QPainter& p, QRectF r, double rad) {
    // The inner dark hairline is inset by half a pixel and the light one is outset by half a pixel
    // with the radius grown by 0.5, so the two lines follow the same curve on either side of the
    // edge.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(4, 8, 22));
    g.setColorAt(1, QColor(10, 18, 40));
    p.fillPath(RoundRect(r, rad), g);
    p.strokePath(RoundRect(r.adjusted(0.5, 0.5, -0.5, -0.5), rad), QPen(QColor(0, 0, 8, 200), 1));
    p.strokePath(RoundRect(r.adjusted(-0.5, -0.5, 0.5, 0.5), rad + 0.5),
                 QPen(QColor(120, 140, 180, 70), 1));
}

// Every pixel is written by the loop first; the painter only draws trim on top of that base.
QImage MakePanel() {
    QImage img = NewImage(kPanelW, kPanelH, pal::kNavy);
    // Brushed night-blue plate.
    for (int y = 0; y < kPanelH; ++y) {
        // t runs from 0 on the top row to exactly 1 on the bottom row, so red fades from 20 to 10,
        // green from 34 to 18 and blue from 70 to 40 going down.
        double t = y / double(kPanelH - 1);
        for (int x = 0; x < kPanelW; ++x) {
            // x is scaled by 0.02 and y by 0.9, so the noise changes slowly along a row and fast
            // between rows, which gives horizontal streaks; subtracting 0.5 centres both terms so
            // k stays near 1.
            double streak = FractalNoise(x * 0.02, y * 0.9, 7, 3) - 0.5;
            double grain = ValueNoise(x * 0.7, y * 0.7, 11) - 0.5;
            double k = 1 + 0.10 * streak + 0.04 * grain;
            int r = int((20 - 10 * t) * k), g = int((34 - 16 * t) * k), b = int((70 - 30 * t) * k);
            img.setPixel(x, y, qRgb(r, g, b));
        }
    }
    // The painter is opened only after the pixel loop, which writes to the image directly.
    QPainter p(&img);
    SetupPainter(p);
    // Top strip, holding the status display and the window buttons: stays
    // visible when the panel is slid down.
    QLinearGradient top(0, 0, 0, 36);
    top.setColorAt(0, QColor(16, 28, 58));
    top.setColorAt(1, QColor(8, 16, 36));
    // Starts at y 2, below the 2 pixel brass edge, and ends at y 36, where the brass rule is
    // drawn.
    p.fillRect(QRectF(0, 2, kPanelW, 34), top);
    // Brass edge along the top and a rule under the strip.
    QLinearGradient edge(0, 0, 0, 3);
    edge.setColorAt(0, pal::kBrassLight);
    edge.setColorAt(1, pal::kBrassDark);
    p.fillRect(QRectF(0, 0, kPanelW, 2), edge);
    p.fillRect(QRectF(0, 2, kPanelW, 1), QColor(0, 0, 10));
    p.fillRect(QRectF(0, 36, kPanelW, 1), pal::kBrassDark);
    p.fillRect(QRectF(0, 37, kPanelW, 1), QColor(100, 120, 160, 90));
    // Screws in the corners of the plate.
    for (QPointF c : {QPointF(6, 160), QPointF(794, 160), QPointF(236, 160), QPointF(536, 160)}) {
        QRadialGradient sg(c + QPointF(-1, -1), 3.5);
        sg.setColorAt(0, pal::kSilver);
        sg.setColorAt(1, QColor(60, 70, 90));
        p.setPen(QPen(QColor(0, 0, 10), 0.8));
        p.setBrush(sg);
        p.drawEllipse(c, 3, 3);
        p.setPen(QPen(QColor(30, 36, 50), 1));
        // A short slanted line across each screw head.
        p.drawLine(c + QPointF(-2, 1), c + QPointF(2, -1));
    }
    // Compass bezel.
    QPointF cc(kCompassCX + 0.5, kCompassCY + 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(2, 6, 16));
    p.drawEllipse(cc, 57, 57);
    QPainterPath ring;
    ring.addEllipse(cc, 58, 58);
    // The span is the ring's own bounding box, 2 × 58 = 116 pixels square, so the full brass
    // gradient covers it.
    BrassStroke(p, ring, QRectF(cc.x() - 58, cc.y() - 58, 116, 116), 2.5);
    QPainterPath inner;
    inner.addEllipse(cc, 55.5, 55.5);
    p.strokePath(inner, QPen(QColor(0, 0, 0, 180), 1));
    // Altitude dial well with its caption.
    Well(p, QRectF(kDialRect.x() - 4, 44, kDialRect.width() + 8, 108), 6);
    p.setFont(KaiFont(12));
    p.setPen(pal::kBrass);
    // The caption sits over the right half of the dial width (x + 56 to x + 112), since the dial
    // face itself is the left half circle.
    p.drawText(QRectF(kDialRect.x() + 56, 45, 56, 13), Qt::AlignCenter, QString::fromUtf8("仰角"));
    p.setPen(pal::kSilver);
    p.setFont(MingFont(10));
    p.drawText(QRectF(kDialRect.x(), 137, kDialRect.width(), 13), Qt::AlignCenter,
               QString::fromUtf8("点击刻度定仰角"));
    // Story panel well and scroll groove.
    Well(p, QRectF(kStoryRect).adjusted(-3, -3, 3, 3), 6);
    Well(p, QRectF(kScrollTrack).adjusted(0, 0, 0, 0), 4);
    // The 2 pixel line starts at x + 7, so it is centred in the 16 pixel track, and it leaves 16
    // pixels clear at each end.
    p.fillRect(QRectF(kScrollTrack.x() + 7, kScrollTrack.y() + 16, 2, kScrollTrack.height() - 32),
               QColor(50, 66, 100));
    // Button well.
    Well(p, QRectF(kButtonWell), 7);
    // Maker's plate under the buttons.
    p.setFont(MingFont(9));
    p.setPen(QColor(150, 160, 182));
    p.drawText(QRectF(548, 154, 240, 13), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8("Qorvane 天文节目 · Tavrin工作室"));
    return img;
}

// ---------------------------------------------------------------- buttons

enum class Icon {
    // Each value is reached through the Styles table by picture name; None means the button shows
    // only its caption.
    None,
    Help,
    Minimize,
    Exit,
    Panel,
    StepBack,
    PlayBack,
    Stop,
    Play,
    StepFwd,
    Left,
    Up,
    Down,
    Right,
    ScrollUp,
    ScrollDown,
    Thumb
};

struct ButtonStyle {
    // ButtonFrame reads caption[0], so this must point to a string even when no caption is wanted;
    // an empty string means no text.
    const char* caption; // UTF-8, may be empty
    Icon icon;
};

// Built once on the first call. Keys must equal the picture names in the layout text exactly; a
// visible button whose name is missing here makes MakePanelPictures throw.
const std::map<std::string, ButtonStyle>& Styles() {
    static const std::map<std::string, ButtonStyle> m = {
        {"BtnHelp", {"", Icon::Help}},
        {"BtnMinimize", {"", Icon::Minimize}},
        {"BtnExit", {"", Icon::Exit}},
        {"BtnPanel", {"", Icon::Panel}},
        {"BtnStarTool", {"星空工具", Icon::None}},
        {"BtnSettings", {"观测设置", Icon::None}},
        {"BtnLanguage", {"英文", Icon::None}},
        {"BtnNames", {"名称", Icon::None}},
        {"BtnLines", {"连线", Icon::None}},
        {"BtnGround", {"地面", Icon::None}},
        {"BtnStepBack", {"", Icon::StepBack}},
        {"BtnPlayBack", {"", Icon::PlayBack}},
        {"BtnStop", {"", Icon::Stop}},
        {"BtnPlay", {"", Icon::Play}},
        {"BtnStepFwd", {"", Icon::StepFwd}},
        {"BtnTurnLeft", {"", Icon::Left}},
        {"BtnLookUp", {"", Icon::Up}},
        {"BtnLookDown", {"", Icon::Down}},
        {"BtnTurnRight", {"", Icon::Right}},
        {"BtnScrollUp", {"", Icon::ScrollUp}},
        {"BtnScrollDown", {"", Icon::ScrollDown}},
        {"BtnThumb", {"", Icon::Thumb}},
    };
    return m;
}

// Filled with the painter's current brush and outlined with its current pen, so callers set both
// first.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    QPainterPath t;
    t.moveTo(a);
    t.lineTo(b);
    t.lineTo(c);
    t.closeSubpath();
    p.drawPath(t);
}

// Every shape except Help uses fixed pixel offsets around the rectangle centre, so they do not
// scale with the button. The painter starts with no pen and an ink brush for filled shapes; Help,
// Exit and Thumb switch to a pen.
void DrawIcon(QPainter& p, Icon icon, QRectF r, QColor ink) {
    QPointF c = r.center();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double s = std::min(r.width(), r.height());
    switch (icon) {
    case Icon::Help: {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, s * 0.32, s * 0.32);
        // The font scales with the shorter side: for a 20 pixel high button it is 10.
        p.setFont(MingFont(s * 0.5));
        p.drawText(r.translated(0, 0.5), Qt::AlignCenter, "?");
        break;
    }
    case Icon::Minimize:
        p.drawRoundedRect(QRectF(c.x() - 7, c.y() + 3, 14, 2.6), 1, 1);
        break;
    case Icon::Exit:
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(5, -5), c + QPointF(-5, 5));
        break;
    case Icon::Panel: // slide the panel: up and down apart
        Triangle(p, c + QPointF(0, -8), c + QPointF(-6, -2), c + QPointF(6, -2));
        Triangle(p, c + QPointF(0, 8), c + QPointF(-6, 2), c + QPointF(6, 2));
        break;
    case Icon::StepBack:
        // A bar from x − 7 to x − 4.5 with a left pointing triangle whose tip is at x − 3, leaving
        // a 1.5 pixel gap; StepFwd mirrors it.
        p.drawRect(QRectF(c.x() - 7, c.y() - 6, 2.5, 12));
        Triangle(p, c + QPointF(-3, 0), c + QPointF(7, -6), c + QPointF(7, 6));
        break;
    case Icon::PlayBack:
        Triangle(p, c + QPointF(-6, 0), c + QPointF(5, -7), c + QPointF(5, 7));
        break;
    case Icon::Stop:
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - 5.5, 11, 11), 1.5, 1.5);
        break;
    case Icon::Play:
        Triangle(p, c + QPointF(-5, -7), c + QPointF(-5, 7), c + QPointF(6, 0));
        break;
    case Icon::StepFwd:
        Triangle(p, c + QPointF(-7, -6), c + QPointF(-7, 6), c + QPointF(3, 0));
        p.drawRect(QRectF(c.x() + 4.5, c.y() - 6, 2.5, 12));
        break;
    case Icon::Left:
        Triangle(p, c + QPointF(-6, 0), c + QPointF(4, -7), c + QPointF(4, 7));
        break;
    case Icon::Right:
        Triangle(p, c + QPointF(6, 0), c + QPointF(-4, -7), c + QPointF(-4, 7));
        break;
    case Icon::Up:
        Triangle(p, c + QPointF(0, -6), c + QPointF(-7, 4), c + QPointF(7, 4));
        break;
    case Icon::Down:
        Triangle(p, c + QPointF(0, 6), c + QPointF(-7, -4), c + QPointF(7, -4));
        break;
    case Icon::ScrollUp:
        // Smaller than the other arrows (9 pixels wide instead of 14).
        Triangle(p, c + QPointF(0, -3.5), c + QPointF(-4.5, 2.5), c + QPointF(4.5, 2.5));
        break;
    case Icon::ScrollDown:
        Triangle(p, c + QPointF(0, 3.5), c + QPointF(-4.5, -2.5), c + QPointF(4.5, -2.5));
        break;
    case Icon::Thumb:
        p.setPen(QPen(ink, 1));
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(c.x() - 4, c.y() + i * 3), QPointF(c.x() + 4, c.y() + i * 3));
        break;
    case Icon::None:
        break;
    }
}

// One frame of a button: look 0 normal, 1 hover, 2 pressed (or on), 3 on
// with hover. `back` is what lies under the button, so the rounded corners
// blend into the panel.
QImage ButtonFrame(const QImage& back, const ButtonStyle& st, int look, bool toggle) {
    // The frame takes its size from back, so the caller must pass a background the size of the
    // button.
    QImage img = back.copy();
    const int w = img.width(), h = img.height();
    QPainter p(&img);
    SetupPainter(p);
    const bool hover = look == 1 || look == 3;
    const bool down = look >= 2;
    // Buttons 20 pixels wide or less get a tighter corner radius and no inner highlight.
    const bool small = w <= 20;
    const double rad = small ? 3 : 5;
    // The half pixel inset puts 1 pixel strokes on pixel centres, so the rim stays sharp.
    QRectF r(0.5, 0.5, w - 1, h - 1);
    // Drop shadow of a raised key (none when pressed in).
    if (!down) p.fillPath(RoundRect(r.translated(0, 1), rad), QColor(0, 0, 8, 110));
    QLinearGradient face(0, 0, 0, h);
    // The scroll thumb always has a brass face; other buttons get a dark face when pressed and a
    // lighter, three stop face when raised.
    if (st.icon == Icon::Thumb) {
        face.setColorAt(0, hover ? pal::kBrassLight : pal::kBrass);
        face.setColorAt(1, down ? pal::kBrass : pal::kBrassDark);
    } else if (down) {
        face.setColorAt(0, QColor(10, 18, 40));
        face.setColorAt(1, hover ? QColor(36, 58, 104) : QColor(28, 46, 86));
    } else {
        face.setColorAt(0, hover ? QColor(64, 94, 150) : QColor(44, 68, 116));
        face.setColorAt(0.55, hover ? QColor(36, 58, 104) : QColor(26, 42, 80));
        face.setColorAt(1, hover ? QColor(24, 40, 78) : QColor(16, 28, 58));
    }
    p.fillPath(RoundRect(r.adjusted(0, 0, 0, down ? 0 : -1), rad), face);
    // Rim: silver normally, brass under the mouse.
    QColor rim = hover ? pal::kBrassLight : QColor(120, 138, 172);
    // The thumb gets its own rim so it still stands out against its brass face.
    if (st.icon == Icon::Thumb) rim = hover ? QColor(255, 236, 180) : pal::kBrassDark;
    p.strokePath(RoundRect(r.adjusted(0, 0, 0, down ? 0 : -1), rad), QPen(rim, 1));
    if (!down && !small)
        p.strokePath(RoundRect(r.adjusted(1.5, 1.5, -1.5, -2.5), rad - 1),
                     QPen(QColor(255, 255, 255, hover ? 50 : 30), 1));
    if (hover && st.icon != Icon::Thumb) {
        // A warm glow rising from the bottom centre, spreading 0.7 of the width.
        QRadialGradient glow(QPointF(w / 2.0, h), w * 0.7);
        glow.setColorAt(0, QColor(240, 200, 120, 50));
        glow.setColorAt(1, QColor(240, 200, 120, 0));
        p.fillPath(RoundRect(r, rad), glow);
    }
    // Pressed content moves half a pixel right and one pixel down, so the icon and text look
    // pushed in.
    const QPointF shift = down ? QPointF(0.5, 1) : QPointF(0, 0);
    QColor ink = hover ? QColor(255, 240, 205) : pal::kIce;
    // The order matters: the thumb's dark ink overrides the amber of a toggle that is on.
    if (toggle && down) ink = pal::kAmber;
    if (st.icon == Icon::Thumb) ink = QColor(70, 46, 16);
    // Shrinks by the same one pixel as the raised face, so content is centred on what is visible.
    QRectF content = QRectF(0, 0, w, h - (down ? 0 : 1)).translated(shift);
    if (toggle) {
        // Indicator lamp on the left: lit while on.
        QPointF lamp(10 + shift.x(), h / 2.0 + shift.y() - 0.5);
        QRadialGradient lg(lamp, 5);
        if (down) {
            lg.setColorAt(0, QColor(255, 244, 190));
            lg.setColorAt(0.5, pal::kAmber);
            lg.setColorAt(1, QColor(255, 150, 30, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(lg);
            p.drawEllipse(lamp, 5, 5);
        }
        p.setPen(QPen(QColor(0, 0, 10), 0.8));
        // The small core is drawn in both states, bright when on and dark when off; the glow under
        // it is drawn only when on.
        p.setBrush(down ? QBrush(QColor(255, 214, 110)) : QBrush(QColor(40, 46, 60)));
        p.drawEllipse(lamp, 2.6, 2.6);
        content.adjust(12, 0, 0, 0);
    }
    if (st.icon != Icon::None) DrawIcon(p, st.icon, content, ink);
    if (st.caption[0]) {
        QString text = QString::fromUtf8(st.caption);
        // Captions of more than two characters get the smaller size: a four character caption is
        // drawn at 12.5 and a two character one at 14.5.
        p.setFont(KaiFont(text.size() > 2 ? 12.5 : 14.5));
        // Engraved look: a dark shadow under light ink.
        p.setPen(QColor(0, 0, 12, 200));
        p.drawText(content.translated(0, 1), Qt::AlignCenter, text);
        p.setPen(ink);
        p.drawText(content, Qt::AlignCenter, text);
    }
    // The painter is ended before ForceOpaque and the return, so all drawing on img is finished
    // first.
    p.end();
    ForceOpaque(img);
    return img;
}

// ---------------------------------------------------------------- dials

// Compass card: turned clockwise by the view azimuth (0 south, a quarter
// turn east), so the direction faced stays under the fixed needle at the
// top. Azimuth A is drawn at A counter-clockwise from the top.
QImage MakeCompassCard() {
    // 108 pixels is the card's diameter, 2 × R.
    const int S = 108;
    QImage img = NewImage(S, S);
    QPainter p(&img);
    SetupPainter(p);
    const QPointF c(S / 2.0, S / 2.0);
    const double R = 54;
    QRadialGradient bg(c + QPointF(-10, -14), R * 1.2);
    bg.setColorAt(0, QColor(30, 52, 98));
    bg.setColorAt(0.7, QColor(14, 26, 58));
    bg.setColorAt(1, QColor(8, 14, 34));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(c, R, R);
    // Screen direction of an azimuth, y up positive: counter-clockwise from
    // the top.
    auto dir = [&](double azDeg, double rad) {
        // Azimuth 0 maps to (0, −rad), straight up, and 90 maps to (−rad, 0), to the left, which
        // is counter-clockwise on screen.
        double a = azDeg * M_PI / 180;
        return c + QPointF(-std::sin(a) * rad, -std::cos(a) * rad);
    };
    // Degree ring.
    for (int d = 0; d < 360; d += 5) {
        // Ticks every 5°: 7 pixels at multiples of 45 (such as 90), 5 at other multiples of 15
        // (such as 30), and 2.5 elsewhere (such as 20).
        double len = d % 45 == 0 ? 7 : (d % 15 == 0 ? 5 : 2.5);
        QColor col = d % 15 == 0 ? pal::kBrassLight : QColor(150, 160, 185);
        p.setPen(QPen(col, d % 45 == 0 ? 1.6 : 1));
        p.drawLine(dir(d, R - 1.5), dir(d, R - 1.5 - len));
    }
    p.setPen(QPen(QColor(120, 100, 60), 1));
    p.setBrush(Qt::NoBrush);
    // This circle has radius 44, just inside the innermost tick ends at 54 − 1.5 − 7 = 45.5.
    p.drawEllipse(c, R - 10, R - 10);
    // Eight-pointed rose.
    for (int k = 0; k < 8; ++k) {
        double az = k * 45;
        // Even k are the cardinal points at 0, 90, 180 and 270, so they are long; the diagonals
        // are shorter.
        double len = k % 2 == 0 ? 30 : 19;
        // Each point is two triangles from the centre to its tip, through base points 6 pixels out
        // at ±22.5°, filled light and dark to look bevelled.
        QPointF tip = dir(az, len), l = dir(az - 22.5, 6), rr = dir(az + 22.5, 6);
        QPainterPath half1, half2;
        half1.moveTo(c);
        half1.lineTo(l);
        half1.lineTo(tip);
        half1.closeSubpath();
        half2.moveTo(c);
        half2.lineTo(rr);
        half2.lineTo(tip);
        half2.closeSubpath();
        QColor lit = k % 2 == 0 ? QColor(176, 146, 92) : QColor(120, 132, 156);
        QColor dark = k % 2 == 0 ? QColor(96, 72, 40) : QColor(64, 72, 96);
        p.setPen(Qt::NoPen);
        p.fillPath(half1, lit);
        p.fillPath(half2, dark);
    }
    // The north point in red, as on a mariner's card.
    {
        // Same geometry as the loop's point at 180, painted over it in red; since azimuth 0 is
        // south here, 180 is north.
        QPointF tip = dir(180, 30), l = dir(180 - 22.5, 6), rr = dir(180 + 22.5, 6);
        QPainterPath h1, h2;
        h1.moveTo(c);
        h1.lineTo(l);
        h1.lineTo(tip);
        h1.closeSubpath();
        h2.moveTo(c);
        h2.lineTo(rr);
        h2.lineTo(tip);
        h2.closeSubpath();
        p.fillPath(h1, QColor(230, 90, 70));
        p.fillPath(h2, QColor(140, 40, 36));
    }
    p.setBrush(pal::kBrass);
    p.setPen(QPen(pal::kBrassDark, 1));
    p.drawEllipse(c, 3, 3);
    // Cardinal letters, upright when they stand at the top.
    const char* names[4] = {"南", "东", "北", "西"};
    p.setFont(KaiFont(14));
    for (int k = 0; k < 4; ++k) {
        double az = k * 90;
        // At radius 37 the letters sit inside the circle of radius 44.
        QPointF at = dir(az, R - 17);
        p.save();
        p.translate(at);
        // Each letter is turned by its own azimuth, so it is upright only when the card's rotation
        // brings it to the top.
        p.rotate(-az); // Qt turns clockwise for positive degrees
        p.setPen(QColor(0, 0, 10, 200));
        // A dark copy is drawn one pixel lower first, and the coloured letter goes on top of it.
        p.drawText(QRectF(-9, -8, 18, 17), Qt::AlignCenter, QString::fromUtf8(names[k]));
        p.setPen(k == 2 ? QColor(255, 130, 100) : pal::kBrassLight);
        p.drawText(QRectF(-9, -9, 18, 17), Qt::AlignCenter, QString::fromUtf8(names[k]));
        p.restore();
    }
    p.end();
    return img;
}

// The fixed pointer: its hub falls on the compass centre (the picture is
// drawn 5 pixels above centre), a lubber mark sits on the bezel at the top.
QImage MakeNeedle() {
    // The hub is at y 55 + 5 = 60. The preview draws this picture at the compass centre minus 55
    // and minus 5 more, so the hub lands exactly on that centre.
    const int W = 16, H = 110;
    QImage img = NewImage(W, H);
    QPainter p(&img);
    SetupPainter(p);
    const QPointF hub(W / 2.0, H / 2.0 + 5);
    QPainterPath needle;
    needle.moveTo(hub + QPointF(0, -36));
    needle.lineTo(hub + QPointF(2.6, -4));
    needle.lineTo(hub + QPointF(0, 8));
    needle.lineTo(hub + QPointF(-2.6, -4));
    needle.closeSubpath();
    // A left to right gradient across the needle's width, so one side is lit and the other shaded.
    QLinearGradient g(hub.x() - 3, 0, hub.x() + 3, 0);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(170, 186, 214));
    p.setPen(QPen(QColor(40, 24, 8, 220), 0.8));
    p.setBrush(g);
    p.drawPath(needle);
    p.setBrush(pal::kSilver);
    p.drawEllipse(hub, 3.2, 3.2);
    // Lubber mark on the bezel.
    p.setBrush(pal::kAmber);
    // The mark spans y 1 to 9, 51 to 59 pixels above the hub, which covers the bezel ring of
    // radius 58.
    Triangle(p, QPointF(W / 2.0 - 5, 1), QPointF(W / 2.0 + 5, 1), QPointF(W / 2.0, 9));
    p.end();
    return img;
}

// The altitude dial: the left half circle, 90° up, 0° level to the left,
// -90° down, about the pivot at (56, 39).
QImage MakeStarBack(const QImage& back) {
    // back is the panel cut at kDialRect, 112 by 78, so the pivot (56, 39) is its centre.
    QImage img = back.copy();
    QPainter p(&img);
    SetupPainter(p);
    const QPointF c(56, 39);
    const double R = 37.5;
    QPainterPath half;
    half.moveTo(c + QPointF(0, -R));
    // Qt sweeps positive angles counter-clockwise, so starting at 90° (the top point set by
    // moveTo) the 180° arc goes through the left to the bottom, and closeSubpath adds the vertical
    // diameter.
    half.arcTo(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), 90, 180);
    half.closeSubpath();
    QRadialGradient bg(c + QPointF(-8, -8), R * 1.3);
    bg.setColorAt(0, QColor(26, 46, 90));
    bg.setColorAt(1, QColor(6, 12, 30));
    p.fillPath(half, bg);
    // A few stars on the dial face.
    Rng rng(42);
    for (int i = 0; i < 14; ++i) {
        double a = rng.range(95, 265) * M_PI / 180, d = rng.range(8, R - 9);
        QPointF s = c + QPointF(std::cos(a) * d, -std::sin(a) * d);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 214, 255, int(rng.range(90, 200))));
        p.drawEllipse(s, 0.7, 0.7);
    }
    for (int d = -90; d <= 90; d += 10) {
        // d = 0 gives a = 180° and u = (−1, 0), to the left; d = 90 gives u = (0, −1), up; d = −90
        // gives u = (0, 1), down.
        double a = (180 - d) * M_PI / 180; // 0 to the left, up positive
        QPointF u(std::cos(a), -std::sin(a));
        double len = d % 30 == 0 ? 6 : 3;
        p.setPen(
            QPen(d % 30 == 0 ? pal::kBrassLight : QColor(150, 160, 185), d % 30 == 0 ? 1.3 : 1));
        p.drawLine(c + u * (R - 1), c + u * (R - 1 - len));
    }
    // The span is only R wide, covering the left half the path occupies.
    BrassStroke(p, half, QRectF(c.x() - R, c.y() - R, R, 2 * R), 1.6);
    p.setFont(MingFont(9));
    p.setPen(pal::kSilver);
    p.drawText(QRectF(c.x() + 3, 0, 30, 11), Qt::AlignLeft | Qt::AlignVCenter, "90°");
    // The label box starts at y 67 and ends at 78, the bottom of the 78 pixel picture.
    p.drawText(QRectF(c.x() + 3, 67, 30, 11), Qt::AlignLeft | Qt::AlignVCenter, "-90°");
    p.drawText(QRectF(0, c.y() - 14, 18, 11), Qt::AlignCenter, "0°");
    p.setFont(KaiFont(11));
    p.setPen(QColor(170, 180, 200));
    p.drawText(QRectF(c.x() + 14, c.y() - 7, 40, 14), Qt::AlignCenter, QString::fromUtf8("地平"));
    p.setPen(QPen(QColor(150, 160, 185, 120), 1, Qt::DotLine));
    // The dotted level line runs from the left rim to x + 14, where the horizon caption begins.
    p.drawLine(c + QPointF(-R + 2, 0.5), c + QPointF(14, 0.5));
    p.end();
    ForceOpaque(img);
    return img;
}

// Tripod under the pivot; its top centre is the pivot (12, 8).
QImage MakeStick(const QImage& back) {
    // back is StarBack cut at (44, 31), so the pivot (12, 8) here is (56, 39) on the dial; the
    // preview draws Stick at the same +44, +31 offset.
    QImage img = back.copy();
    QPainter p(&img);
    SetupPainter(p);
    // Wide dark strokes first, then narrower brass strokes on the same lines, so each leg has a
    // dark outline.
    p.setPen(QPen(QColor(20, 14, 6), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9), QPointF(3, 38));
    p.drawLine(QPointF(12, 9), QPointF(21, 38));
    p.drawLine(QPointF(12, 9), QPointF(12, 37));
    p.setPen(QPen(pal::kBrass, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9), QPointF(3, 38));
    p.drawLine(QPointF(12, 9), QPointF(21, 38));
    p.setPen(QPen(pal::kBrassDark, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 9), QPointF(12, 37));
    p.setPen(QPen(QColor(30, 20, 8), 1));
    p.setBrush(pal::kBrass);
    // The clamp block covers x 8 to 16 and y 5 to 12, around the pivot.
    p.drawRoundedRect(QRectF(8, 5, 8, 7), 2, 2);
    p.end();
    ForceOpaque(img);
    return img;
}

// The telescope, turned about its centre (the pivot); at angle 0 it is
// level and looks to the left, a positive angle (clockwise) raises it.
QImage MakeGlass() {
    // The centre of the 84 pixel square is the pivot, and the tube reaches only 40 pixels left and
    // 16 right of it, so it stays inside the picture at any rotation.
    const int S = 84;
    QImage img = NewImage(S, S);
    QPainter p(&img);
    SetupPainter(p);
    const double cy = S / 2.0, cx = S / 2.0;
    QLinearGradient tube(0, cy - 5, 0, cy + 5);
    tube.setColorAt(0, QColor(250, 236, 200));
    tube.setColorAt(0.4, pal::kBrass);
    tube.setColorAt(1, QColor(96, 66, 30));
    p.setPen(QPen(QColor(40, 26, 10), 0.8));
    p.setBrush(tube);
    // Main tube, slightly tapered toward the eyepiece.
    QPainterPath body;
    body.moveTo(cx - 33, cy - 4.5);
    body.lineTo(cx + 10, cy - 3);
    body.lineTo(cx + 10, cy + 3);
    body.lineTo(cx - 33, cy + 4.5);
    body.closeSubpath();
    p.drawPath(body);
    // Dew shield at the objective.
    p.drawRoundedRect(QRectF(cx - 40, cy - 5.5, 9, 11), 1.5, 1.5);
    p.setBrush(QColor(120, 170, 230));
    // The blue lens sits at the left end, so at angle 0 the scope looks left, toward the dial's 0°
    // mark.
    p.drawEllipse(QPointF(cx - 40, cy), 1.2, 4.2);
    // Eyepiece.
    p.setBrush(QColor(60, 64, 76));
    p.drawRect(QRectF(cx + 10, cy - 2, 6, 4));
    // Bands and the mount clamp at the pivot.
    p.setBrush(pal::kBrassDark);
    p.drawRect(QRectF(cx - 22, cy - 4.2, 2, 8.4));
    p.setBrush(QColor(40, 44, 56));
    p.drawEllipse(QPointF(cx, cy), 3.4, 3.4);
    p.setBrush(pal::kSilver);
    p.drawEllipse(QPointF(cx, cy), 1.4, 1.4);
    p.end();
    return img;
}

// back is the panel cut at kShowBarRect, so the bar is 620 by 24.
QImage MakeShowBar(const QImage& back) {
    QImage img = back.copy();
    const int w = img.width(), h = img.height();
    QPainter p(&img);
    SetupPainter(p);
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(2, 4, 10));
    g.setColorAt(0.5, QColor(8, 12, 24));
    g.setColorAt(1, QColor(14, 20, 36));
    p.fillPath(RoundRect(r, 4), g);
    // Faint glass sheen on the upper half.
    QLinearGradient sheen(0, 0, 0, h / 2.0);
    sheen.setColorAt(0, QColor(140, 170, 220, 26));
    sheen.setColorAt(1, QColor(140, 170, 220, 0));
    p.fillPath(RoundRect(QRectF(2, 1.5, w - 4, h / 2.0 - 1), 3), sheen);
    // Black outline first, then a translucent brass line over the same path.
    p.strokePath(RoundRect(r, 4), QPen(QColor(0, 0, 0), 1));
    p.strokePath(RoundRect(r.adjusted(-0.0, 0, 0, 0), 4), QPen(QColor(120, 100, 60, 200), 1));
    p.end();
    ForceOpaque(img);
    return img;
}

QImage MakeStoryBack(const QImage& back) {
    QImage img = back.copy();
    const int w = img.width(), h = img.height();
    QPainter p(&img);
    SetupPainter(p);
    QRectF r(0.5, 0.5, w - 1, h - 1);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(10, 18, 42));
    g.setColorAt(1, QColor(4, 8, 22));
    p.fillPath(RoundRect(r, 5), g);
    // A faint star-chart grid behind the text.
    p.setPen(QPen(QColor(40, 60, 100, 60), 1));
    // Grid lines start at y 22, below the title tab that ends at y 19.
    for (int x = 30; x < w; x += 40) p.drawLine(QPointF(x + 0.5, 22), QPointF(x + 0.5, h - 4));
    for (int y = 38; y < h; y += 32) p.drawLine(QPointF(4, y + 0.5), QPointF(w - 4, y + 0.5));
    // Fixed seed, so the faint dots are the same on every run.
    Rng rng(7);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor(170, 190, 240, int(rng.range(30, 90))));
        const double y = rng.range(22, h - 4);
        const double x = rng.range(4, w - 4);
        p.drawEllipse(QPointF(x, y), 0.7, 0.7);
    }
    // Title tab, centred where the title is written (x 78).
    QRectF tab(14, 2, 128, 17);
    QLinearGradient tg(0, 2, 0, 19);
    tg.setColorAt(0, QColor(40, 34, 30));
    tg.setColorAt(1, QColor(16, 12, 14));
    p.fillPath(RoundRect(tab, 4), tg);
    BrassStroke(p, RoundRect(tab, 4), tab, 1);
    p.setPen(QPen(QColor(120, 100, 60, 160), 1));
    // The rule starts just right of the tab's end at 142 and runs to 8 pixels from the right edge.
    p.drawLine(QPointF(146, 10.5), QPointF(w - 8, 10.5));
    BrassStroke(p, RoundRect(r, 5), r, 1.2);
    p.end();
    ForceOpaque(img);
    return img;
}

// A picture with one frame holding img at its own size.
Picture Single(const std::string& name, const QImage& img) {
    Picture pic = MakePicture(name, img.width(), img.height(), 1);
    SetPattern(pic, 0, img);
    return pic;
}

} // namespace

// The panel is made once and every background is cut from it, so the cut pictures match the plate
// beneath them pixel for pixel.
std::vector<Picture> MakePanelPictures(const Layout& layout) {
    std::vector<Picture> out;
    const QImage panel = MakePanel();
    out.push_back(Single("Panel", panel));
    auto under = [&](QRect r) { return panel.copy(r); };
    out.push_back(Single("StoryBack", MakeStoryBack(under(kStoryRect))));
    out.push_back(Single("ShowBar", MakeShowBar(under(kShowBarRect))));
    out.push_back(Single("Comp", MakeCompassCard()));
    out.push_back(Single("Needle", MakeNeedle()));
    const QImage starBack = MakeStarBack(under(kDialRect));
    out.push_back(Single("StarBack", starBack));
    // The tripod's background is cut from the finished dial, so the dial face shows between its
    // legs.
    out.push_back(Single("Stick", MakeStick(starBack.copy(44, 31, 24, 40))));
    out.push_back(Single("Glass", MakeGlass()));

    // Several buttons may share one picture name; the first visible one decides its size and
    // background, and later ones are skipped. Buttons that are never visible produce no picture.
    std::map<std::string, bool> done;
    for (const LayoutButton& b : layout.buttons) {
        if (!b.visible || done[b.imageName]) continue;
        auto it = Styles().find(b.imageName);
        if (it == Styles().end())
            throw std::runtime_error("no artwork for the button picture \"" + b.imageName + "\"");
        done[b.imageName] = true;
        // Kind 2 buttons get a fourth frame, on with hover; the others have normal, hover and
        // pressed.
        const bool toggle = b.kind == 2;
        const int frames = toggle ? 4 : 3;
        // Buttons of the panel blend into it; others sit on black.
        QImage back = b.section == 2 ? under(QRect(b.x, b.y, b.width, b.height))
                                     : NewImage(b.width, b.height, QColor(0, 0, 0));
        Picture pic = MakePicture(b.imageName, b.width, b.height, frames);
        // Frame index f is passed as the look, so frame 0 is normal, 1 hover, 2 pressed and 3 on
        // with hover.
        for (int f = 0; f < frames; ++f)
            SetPattern(pic, f, ButtonFrame(back, it->second, f, toggle));
        out.push_back(pic);
    }
    return out;
}

} // namespace art
