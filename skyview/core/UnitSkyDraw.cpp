// The sky layers of one frame, drawn on the main form's back surface from the
// sky model as the last recompute left it and from the programme step
// overlay. Nothing here changes the sky model.
//
// The canvas is one object for the whole run: its font, pen and brush carry
// from one layer to the next and from frame to frame, and the layers rely on
// that (the Bayer letters stand on the box colour the rings left). Canvas
// drawing and picture drawing alternate; the canvas is released before every
// picture.
#include "UnitSkyDraw.h"
#include "UnitSky.h"

#include "PlatformText.h"
#include "RunTime.h"
#include "UnitAstro.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitStar.h"
#include "UnitString.h"
#include "uGraphMath.h"

#include <cmath>
#include <numbers>
#include <span>
#include <string>

namespace skydraw {

constexpr double Pi = std::numbers::pi;
constexpr uint32_t clBlack = RGB(0, 0, 0);
constexpr uint32_t clWhite = RGB(255, 255, 255);
constexpr uint32_t clYellow = RGB(255, 255, 0);
// The system's tooltip background.
constexpr uint32_t clInfoBk = RGB(255, 255, 225);
const std::string SymbolFace = "Symbol";

// Screen coordinates of far-off points (behind the viewer, or nearly 90
// degrees from the view centre) are kept within what an int holds; they lie
// off the surface either way.
inline int RoundI(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(rtl::Round(v));
}

struct Sky {
    TFormSky& Form;
    TCorvela& M;
    Canvas& C;

    int Px(const TSkyPoint& p) const { return M.CenterX - RoundI(p.Y); }
    int Py(const TSkyPoint& p) const { return RoundI(p.X) + M.CenterY; }
    static bool Shown(const TSkyPoint& p) { return p.Visible; }
    static bool InFront(const TSkyPoint& p) { return p.Z >= 0; }
    bool Inside(const TSkyPoint& p) const {
        return std::fabs(p.Y) < M.CenterX && std::fabs(p.X) < M.CenterY;
    }
    bool Flag(int64_t f) const { return (M.DisplayFlags & f) != 0; }
    bool ValidStar(int32_t s) const { return s >= 1 && s <= M.StarCount && s <= StarCapacity; }
    static bool ValidGroup(int32_t g) { return g >= 1 && g <= ConstellationCapacity; }
    std::string_view Pick(const TNameRecord& n) const {
        return M.Language == 0 ? n.NameCN.view() : n.NameEN.view();
    }
    std::string_view Pick(const TGroupRecord& g) const {
        return M.Language == 0 ? g.NameCN.view() : g.NameEN.view();
    }
    std::span<const TSkyPoint> Ring(const TSkyPoint* p, size_t n) const { return {p, n}; }
};

// Layer 1: ecliptic and galactic equator.
void DrawRings(Sky& s) {
    if (s.Flag(dfEcliptic)) {
        s.C.Pen.Color = RGB(128, 128, 128);
        s.C.Brush.SetColor(clBlack);
        s.M.DrawPolyline(s.C, s.Ring(s.M.Ecliptic, RingPointCount + 1), 1, RingPointCount);
    }
    if (s.Flag(dfMilkWay)) {
        s.C.Pen.Color = RGB(128, 128, 128);
        s.C.Brush.SetColor(clBlack);
        s.M.DrawPolyline(s.C, s.Ring(s.M.GalacticEquator, RingPointCount + 1), 1, RingPointCount);
    }
}

// Layer 2: the equatorial grid with its labels on opaque black boxes.
void DrawGrid(Sky& s) {
    if (!s.Flag(dfNet)) return;
    s.C.Pen.Color = RGB(64, 64, 64);
    s.C.Brush.SetColor(clBlack);
    for (int r = 1; r <= GridRingCount; ++r)
        s.M.DrawPolyline(s.C, s.Ring(s.M.Grid[r], RingPointCount + 1), 1, RingPointCount);
    s.C.Font.Color = clWhite;
    s.C.Brush.SetColor(clBlack);
    const double minZ = 0.17364817766693033; // sin 10°
    for (int i = 5; i <= LabelCapacity; ++i) {
        const TSkyPoint& p = s.M.LabelPos[i];
        if (!s.Shown(p) || !(p.Z >= minZ)) continue;
        s.C.TextOut(s.Px(p), s.Py(p), s.Pick(s.M.LabelText[i]));
    }
}

// The shared steps of a figure or programme segment: one end shown and in
// front, one end inside the view (not necessarily the same one).
bool SegmentEnds(const Sky& s, int32_t a, int32_t b) {
    if (!s.ValidStar(a) || !s.ValidStar(b)) return false;
    const TSkyPoint& A = s.M.Stars[a];
    const TSkyPoint& B = s.M.Stars[b];
    return ((s.Shown(A) && s.InFront(A)) || (s.Shown(B) && s.InFront(B))) &&
           (s.Inside(A) || s.Inside(B));
}

void DrawSegment(Sky& s, int32_t a, int32_t b) {
    const TSkyPoint& A = s.M.Stars[a];
    const TSkyPoint& B = s.M.Stars[b];
    s.C.MoveTo(s.Px(B), s.Py(B));
    s.C.LineTo(s.Px(A), s.Py(A));
}

// Layers 3 and 4: constellation and asterism figures.
void DrawFigures(Sky& s) {
    s.C.Pen.Style = psSolid;
    const bool all = s.Flag(dfConst);
    const bool selLines = SelConstFlags.ShowLines > 0;
    for (int i = 1; i <= LineCapacity; ++i) {
        const TLineRecord& l = s.M.ConstLines[i];
        if (l.Group <= 0) continue;
        if (!(all || IsStepHighlighted(1, l.Group) || (selLines && l.Group == s.M.SelectedId)))
            continue;
        if (!SegmentEnds(s, l.StarA, l.StarB)) continue;
        s.C.Pen.Color = l.Group == s.M.SelectedId ? RGB(150, 255, 255) : RGB(150, 150, 0);
        DrawSegment(s, l.StarA, l.StarB);
    }
    s.C.Pen.Style = psSolid;
    const bool allAster = s.Flag(dfOffice);
    for (int i = 1; i <= LineCapacity; ++i) {
        const TLineRecord& l = s.M.AsterLines[i];
        if (l.Group <= 0) continue;
        if (!(allAster || IsStepHighlighted(5, l.Group))) continue;
        if (!SegmentEnds(s, l.StarA, l.StarB)) continue;
        s.C.Pen.Color = int64_t{l.Group} == int64_t{s.M.SelectedId} - 200 ? RGB(255, 200, 100)
                                                                          : RGB(255, 150, 155);
        DrawSegment(s, l.StarA, l.StarB);
    }
}

std::string LetterText(char letter) {
    return letter == 0 ? std::string() : std::string(1, letter);
}

// Layer 5: Bayer letters in the Symbol face; their box is whatever the brush
// was left as.
void DrawBayer(Sky& s) {
    const std::string face = s.C.Font.Name;
    s.C.Font.Name = SymbolFace;
    s.C.Font.Color = clWhite;
    const bool all = s.Flag(dfAlphaBetName);
    const bool sel = SelConstFlags.ShowBayer > 0;
    for (int i = 1; i <= s.M.StarCount && i <= StarCapacity; ++i) {
        const TSkyPoint& p = s.M.Stars[i];
        if (!s.Shown(p) || !s.InFront(p) || p.Mag > s.M.StarLimit || p.Letter == ' ' ||
            p.Letter == 0)
            continue;
        if (!(all || IsStepHighlighted(2, p.Group) || (sel && p.Group == s.M.SelectedId))) continue;
        const std::string t = LetterText(p.Letter);
        s.C.TextOut(s.Px(p) + 5, s.Py(p) - 2 - s.C.TextHeight(t), t);
    }
    s.C.Font.Name = face;
}

// Layer 6: every ring of the selected constellation's boundary.
void DrawBoundary(Sky& s) {
    if (s.M.SelectedId > 0 && SelConstFlags.ShowBoundary > 0) {
        s.C.Pen.Color = RGB(0, 150, 150);
        const auto ring = s.Ring(s.M.Boundaries, BoundaryCapacity + 1);
        int start = 0;
        for (int i = 1; i <= BoundaryCapacity; ++i) {
            const TSkyPoint& p = s.M.Boundaries[i];
            if (start == 0 && p.Group == s.M.SelectedId) start = i;
            if (start > 0 && p.Group == s.M.SelectedId && p.Mag > 0) {
                s.M.DrawPolyline(s.C, ring, start, i);
                start = 0;
            }
        }
    }
    s.C.Release();
}

// Layer 7: the programme step's marks, lines and labels.
void DrawOverlay(Sky& s) {
    s.C.Brush.SetStyle(bsClear);
    s.C.Pen.Color = clWhite;
    const int marks = std::clamp<int32_t>(StepMarkCount, 0, StepMarkCapacity);
    for (int k = 0; k < marks; ++k) {
        const TStepMark& mk = StepMarks[k];
        // A star number from the programme file is checked before any table
        // is read with it or with its constellation number.
        if (!s.ValidStar(mk.Star)) continue;
        const TSkyPoint& p = s.M.Stars[mk.Star];
        if (!s.ValidGroup(p.Group)) continue;
        if (!s.Shown(p) || !s.InFront(p)) continue;
        const int px = s.Px(p), py = s.Py(p);
        if (mk.WithCircle > 0) s.C.Ellipse(px - 5, py - 5, px + 5, py + 5);
        if (mk.WithName > 0) {
            const TGroupRecord& g = s.M.Constellations[p.Group];
            std::string t(rtl::Trim(s.M.Language == 1 ? g.MarkNameEN.view() : g.NameCN.view()));
            t += " - ";
            s.C.TextOut(px + 5, py - 2 - s.C.TextHeight(t), t);
            const std::string face = s.C.Font.Name;
            const int w = s.C.TextWidth(t);
            s.C.Font.Name = SymbolFace;
            const std::string letter = LetterText(p.Letter);
            s.C.TextOut(px + 5 + w, py - 2 - s.C.TextHeight(letter), letter);
            s.C.Font.Name = face;
        }
        if (mk.WithText > 0) s.C.TextOut(px + 5, py + 2, mk.Text.view());
    }
    const int lines = std::clamp<int32_t>(StepLineCount, 0, StepLineCapacity);
    for (int k = 0; k < lines; ++k) {
        const TStepLine& l = StepLines[k];
        if (!SegmentEnds(s, l.StarA, l.StarB)) continue;
        s.C.Pen.Color = static_cast<uint32_t>(l.Color) & 0xFFFFFFu;
        DrawSegment(s, l.StarA, l.StarB);
    }
    const int labels = std::clamp<int32_t>(StepLabelCount, 0, StepLabelCapacity);
    for (int k = 0; k < labels; ++k) {
        const TStepLabel& lb = StepLabels[k];
        const int n = std::clamp<int32_t>(lb.Count, 0, LabelStarCapacity);
        double sx = 0, sy = 0;
        int used = 0;
        for (int j = 0; j < n; ++j) {
            if (!s.ValidStar(lb.Stars[j])) continue;
            const TSkyPoint& p = s.M.Stars[lb.Stars[j]];
            if (!s.Shown(p) || !(p.Z > 0)) continue;
            sx += p.X;
            sy += p.Y;
            ++used;
        }
        if (used == 0) continue;
        s.C.TextOut(s.M.CenterX - RoundI(sy / used), RoundI(sx / used) + s.M.CenterY,
                    lb.Text.view());
    }
    s.C.Release();
}

// Layer 8: deep-sky objects as clouds, then their names.
void DrawDeepSky(Sky& s) {
    const TPictureCollectionItem* cloud = s.Form.FindPicture(s.Form.DXImageList, "CloudImg");
    if (!cloud) return;
    auto drawn = [&](int i) {
        const TSkyPoint& p = s.M.DeepSky[i];
        return s.Shown(p) && s.InFront(p) && !s.M.DeepSkyNames[i].NameEN.empty() &&
               p.Mag <= s.M.StarLimit;
    };
    for (int i = 1; i <= DeepSkyCapacity; ++i) {
        if (!drawn(i)) continue;
        const TSkyPoint& p = s.M.DeepSky[i];
        const int px = s.Px(p), py = s.Py(p);
        s.C.DrawPictureAdd(*cloud, TRect{px - 10, py - 10, px + 10, py + 10}, 0, 200);
    }
    if (!s.Flag(dfMessierName)) return;
    for (int i = 1; i <= DeepSkyCapacity; ++i) {
        if (!drawn(i)) continue;
        const TSkyPoint& p = s.M.DeepSky[i];
        s.C.Font.Color = clWhite;
        s.C.Brush.SetStyle(bsClear);
        s.C.TextOut(s.Px(p) + 5, s.Py(p) + 5, s.Pick(s.M.DeepSkyNames[i]));
        s.C.Release();
    }
}

// Pattern of "StarShine" for a star's magnitude code.
int StarShinePattern(int32_t Mag) {
    if (Mag <= 15) return 0;
    const int f = (Mag - 15) / 10 + 1;
    return f > 6 ? 6 : f;
}

// Pattern of "StarBall" for a planet's magnitude code.
int StarBallPattern(int32_t Mag) {
    const int m = Mag / 10;
    if (m <= -2) return 0;
    if (m <= 0) return 1;
    if (m <= 2) return 2;
    if (m <= 6) return m;
    return 7;
}

// Layer 9: the stars, faint ones first so that bright ones lie on top.
void DrawStars(Sky& s) {
    const TPictureCollectionItem* shine = s.Form.FindPicture(s.Form.DXImageList, "StarShine");
    if (!shine) return;
    const int n = std::min<int32_t>(s.M.StarCount, StarCapacity);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= n; ++i) {
            const TSkyPoint& p = s.M.Stars[i];
            if ((pass == 0) != (p.Mag > 22)) continue;
            if (!s.Shown(p) || !s.InFront(p) || p.Mag > s.M.StarLimit || !s.Inside(p)) continue;
            s.C.DrawPicture(*shine, s.Px(p) - 10, s.Py(p) - 10, StarShinePattern(p.Mag));
        }
    }
}

// Layers 10 to 12: constellation, asterism and star names.
void DrawNames(Sky& s) {
    s.C.Brush.SetStyle(bsClear);
    const bool allConst = s.Flag(dfConstName);
    const bool selName = SelConstFlags.ShowName > 0;
    for (int i = 1; i <= ConstellationCapacity; ++i) {
        if (!(allConst || IsStepHighlighted(3, i) || (selName && i == s.M.SelectedId))) continue;
        s.C.Font.Color = i == s.M.SelectedId ? RGB(150, 255, 255) : clWhite;
        const TGroupRecord& g = s.M.Constellations[i];
        if (!g.HasLabel) continue;
        s.C.TextOut(RoundI(g.LabelX), RoundI(g.LabelY), s.Pick(g));
    }
    s.C.Brush.SetStyle(bsClear);
    const bool allAster = s.Flag(dfOfficeName);
    for (int i = 1; i <= AsterismCapacity; ++i) {
        if (!(allAster || IsStepHighlighted(5, i))) continue;
        s.C.Font.Color =
            int64_t{i} == int64_t{s.M.SelectedId} - 200 ? RGB(255, 200, 100) : RGB(255, 150, 50);
        const TGroupRecord& g = s.M.Asterisms[i];
        if (!g.HasLabel) continue;
        s.C.TextOut(RoundI(g.LabelX), RoundI(g.LabelY), g.NameCN.view());
    }
    s.C.Font.Color = clWhite;
    const bool allStar = s.Flag(dfStarName);
    for (int i = 1; i <= StarNameCapacity; ++i) {
        const TNameRecord& n = s.M.StarNames[i];
        // The star number comes from the catalogue file: checked, with its
        // constellation number, before either is used.
        if (!s.ValidStar(n.Star)) continue;
        const TSkyPoint& p = s.M.Stars[n.Star];
        if (!s.ValidGroup(p.Group)) continue;
        if (!(allStar || IsStepHighlighted(4, p.Group) || (selName && p.Group == s.M.SelectedId)))
            continue;
        if (n.Kind != 2 || !s.Shown(p) || !s.InFront(p) || p.Mag > s.M.StarLimit) continue;
        s.C.TextOut(s.Px(p) + 5, s.Py(p) + 5, s.Pick(n));
    }
    s.C.Release();
}

// Layer 13: planets behind the Sun, the Sun, then the inner planets in
// front of it.
void DrawPlanets(Sky& s) {
    const TPictureCollectionItem* ball = s.Form.FindPicture(s.Form.DXImageList, "StarBall");
    if (!ball) return;
    const long double sunDistance = SolarBodies[1].Distance;
    auto planet = [&](int i) {
        const TSkyPoint& p = s.M.Bodies[i];
        if (!s.Shown(p) || !s.InFront(p) || s.M.StarLimit <= 0) return;
        const int px = s.Px(p), py = s.Py(p);
        s.C.DrawPicture(*ball, px - 5, py - 5, StarBallPattern(p.Mag));
        if (s.Flag(dfSunName)) {
            s.C.Brush.SetColor(clBlack);
            s.C.Brush.SetStyle(bsClear);
            s.C.TextOut(px + 5, py + 5,
                        s.M.Language == 0 ? PlanetNameCN[i].view() : PlanetNameEN[i].view());
            s.C.Release();
        }
    };
    for (int i = 3; i <= 10; ++i)
        if (SolarBodies[i].Distance >= sunDistance) planet(i);
    const TSkyPoint& sun = s.M.Bodies[1];
    if (s.Shown(sun) && s.InFront(sun)) {
        if (const TPictureCollectionItem* pic = s.Form.FindPicture(s.Form.DXImageList, "Sun"))
            s.C.DrawPicture(*pic, s.Px(sun) - 50, s.Py(sun) - 50, 0);
    }
    for (int i = 3; i <= 5; ++i)
        if (SolarBodies[i].Distance <= sunDistance) planet(i);
}

uint32_t Lighter(uint32_t c, int add) {
    auto ch = [&](int shift) {
        const int v = static_cast<int>((c >> shift) & 0xFF) + add;
        return static_cast<uint32_t>(v > 255 ? 255 : v);
    };
    return RGB(ch(0), ch(8), ch(16));
}

// Layer 14: the Moon's disc, its lit part between the limb and the
// terminator, and the eclipse look near the anti-solar point.
void DrawMoon(Sky& s) {
    const TSkyPoint& moon = s.M.Bodies[2];
    const TSkyPoint& sun = s.M.Bodies[1];
    if (!s.Shown(moon) || !s.InFront(moon)) return;
    if (s.M.StarLimit <= 0 && std::fabs(sun.Y - moon.Y) + std::fabs(sun.X - moon.X) > 25) return;
    const double theta = static_cast<double>(
        AngleOf(s.M.MoonTrack[1].X - s.M.MoonTrack[2].X, s.M.MoonTrack[1].Y - s.M.MoonTrack[2].Y));
    const uint32_t back = s.Form.BackgroundColor;
    const uint32_t limb = s.Flag(dfSunName) ? clYellow : back;
    const int cx = s.Px(moon), cy = s.Py(moon);
    s.C.Pen.Color = limb;
    s.C.Brush.SetColor(back);
    s.C.Ellipse(cx - 11, cy - 11, cx + 11, cy + 11);
    const uint32_t border = Lighter(back, 10);
    s.C.Pen.Color = border;
    double a = 10;
    double b = -10 * std::cos(s.M.MoonPhase);
    if (Norm2Pi(s.M.MoonPhase) > Pi) {
        a = -a;
        b = -b;
    }
    DrawEllipseArc(s.C, cx, cy, -10, 190, a, a, theta);
    DrawEllipseArc(s.C, cx, cy, -10, 190, a, b, theta);
    const int fx = cx + RoundI(std::sin(theta) * (a + b) / 2);
    const int fy = cy - RoundI(std::cos(theta) * (a + b) / 2);
    s.C.Brush.SetColor(clYellow);
    // The fill stays inside the Moon's box: a gap in the arcs can never let
    // it run over the sky.
    s.C.FloodFill(fx, fy, border, TRect{cx - 11, cy - 11, cx + 11, cy + 11});
    s.C.Pen.Color = limb;
    s.C.Brush.SetColor(back);
    s.C.Brush.SetStyle(bsClear);
    s.C.Ellipse(cx - 11, cy - 11, cx + 11, cy + 11);
    s.C.Release();

    const TSkyPoint& anti = s.M.Bodies[11];
    if (sun.Z < 0.1 && std::fabs(anti.Y - moon.Y) + std::fabs(anti.X - moon.X) < 25) {
        const int qx = s.Px(anti), qy = s.Py(anti);
        s.C.Pen.Color = clBlack;
        s.C.Brush.SetColor(clBlack);
        s.C.Ellipse(qx - 11, qy - 11, qx + 11, qy + 11);
    }
    s.C.Release();
}

// Layer 15: the picture of the object under the mouse, with its caption.
void DrawHover(Sky& s) {
    const int id = s.Form.HoverId;
    if (id <= 0) return;
    std::string name, caption;
    int pattern = 0;
    bool moon = false;
    double turn = 0;
    if (id < 200) {
        if (id > DeepSkyCapacity) return;
        name = std::string(rtl::Trim(s.M.DeepSkyNames[id].NameEN.view()));
        caption = name;
    } else if (id > 200) {
        const int j = id - 200;
        if (j > 10) return;
        caption = std::string(rtl::Trim(PlanetNameCN[j].view()));
        name = "Sun" + std::to_string(j);
        if (j == 2) {
            moon = true;
            pattern = static_cast<int>(
                rtl::Round(static_cast<double>(Norm2Pi(s.M.MoonPhase)) / (2 * Pi) * 59));
            if (pattern == 59) pattern = 1;
            turn = static_cast<double>(AngleOf(s.M.MoonTrack[1].X - s.M.MoonTrack[2].X,
                                               s.M.MoonTrack[1].Y - s.M.MoonTrack[2].Y)) +
                   Pi / 2;
        }
    } else {
        return;
    }
    const TPictureCollectionItem* pic = s.Form.FindPicture(s.Form.DXImageList1, name);
    if (!pic) return;
    const int w = pic->PatternWidth() / 2, h = pic->PatternHeight() / 2;
    const int x = s.Form.HoverX, y = s.Form.HoverY;
    if (NebulaNames) {
        s.C.Brush.SetColor(clInfoBk);
        s.C.Font.Color = clBlack;
        s.C.TextOut(x - w, y - h - 12, caption);
        s.C.Release();
    }
    if (moon)
        s.C.DrawPictureRotate(*pic, x, y, 2 * w, 2 * h, pattern,
                              static_cast<int>(rtl::Round(turn / (2 * Pi) * 256)));
    else
        s.C.DrawPictureAdd(*pic, TRect{x - w, y - h, x + w, y + h}, pattern, 255);
}

// Layer 16: direction boards, the ground picture and the trees, all standing
// on the height of the first horizon point in front.
void DrawGround(Sky& s) {
    if (!s.Flag(dfGround)) return;
    const TSkyPoint* first = nullptr;
    for (int i = 1; i <= HorizonCount; ++i) {
        if (s.M.Horizon[i].Z > 0) {
            first = &s.M.Horizon[i];
            break;
        }
    }
    // Looking straight up no horizon point lies in front: no ground.
    if (!first) return;
    const double hX = first->X;
    if (s.M.CenterY <= hX) return;
    const int baseY = RoundI(hX) + s.M.CenterY;
    auto standing = [&](const TSkyPoint& e, int& x) {
        const int64_t h = rtl::Round(e.Lat);
        if (h < 1 || h > HorizonCount) return false; // the place comes from a table of 72
        const TSkyPoint& p = s.M.Horizon[h];
        if (!(std::fabs(p.Y) < s.M.CenterX && std::fabs(hX) < s.M.CenterY && p.Z > 0)) return false;
        x = s.M.CenterX - RoundI(p.Y) - 23;
        return true;
    };
    if (const TPictureCollectionItem* boards =
            s.Form.FindPicture(s.Form.DXImageList, "BoardList")) {
        for (int i = 51; i <= 58; ++i) {
            const TSkyPoint& e = s.M.Scenery[i];
            int x = 0;
            if (e.Mag > 0 && standing(e, x)) s.C.DrawPicture(*boards, x, baseY - 43, e.Kind);
        }
    }
    if (const TPictureCollectionItem* ground = s.Form.FindPicture(s.Form.DXImageList, "Ground"))
        s.C.DrawPicture(*ground, 0, baseY, 0);
    if (const TPictureCollectionItem* tree = s.Form.FindPicture(s.Form.DXImageList, "Tree")) {
        for (int i = 1; i <= 50; ++i) {
            const TSkyPoint& e = s.M.Scenery[i];
            int x = 0;
            if (standing(e, x)) s.C.DrawPicture(*tree, x, baseY - 23, e.Kind);
        }
    }
}

} // namespace skydraw

std::string TFormSky::PictureKey(const TPictureCollection& List, std::string_view Name) const {
    return (&List == &DXImageList1 ? "1:" : "0:") + rtl::UpperCase(Name);
}

const TPictureCollectionItem* TFormSky::FindPicture(const TPictureCollection& List,
                                                    std::string_view Name) {
    const int i = List.IndexOf(Name);
    if (i >= 0) return &List.Items(i);
    // A collection that could not be read whole was reported once already.
    if (List.LoadFailed()) return nullptr;
    if (ReportedPictures.insert(PictureKey(List, Name)).second)
        MissingPictures.emplace_back(&List, std::string(Name));
    return nullptr;
}

void TFormSky::ReportMissingPictures() {
    if (MissingPictures.empty()) return;
    namespace msg = rtl::msg;
    std::string message;
    for (const TPictureCollection* list : {&DXImageList, &DXImageList1}) {
        std::vector<std::string> names;
        for (const auto& [from, name] : MissingPictures)
            if (from == list) names.push_back(msg::QuotedName(name));
        if (names.empty()) continue;
        if (!message.empty()) message += msg::Gb("；");
        message +=
            msg::Gb("图片集") + msg::Quoted(msg::FileName(list->Source())) + msg::Gb("中没有图片");
        constexpr size_t shown = 5;
        for (size_t k = 0; k < names.size() && k < shown; ++k)
            message += (k ? msg::Gb("、") : std::string()) + names[k];
        if (names.size() > shown)
            message += msg::Gb("等 ") + std::to_string(names.size()) + msg::Gb(" 张");
    }
    MissingPictures.clear();
    if (OnDrawError) OnDrawError(IncompleteInstall(message + msg::Gb("。")));
}

void TFormSky::DrawSky() {
    if (!ViewCanDraw || !SkyModel) return;
    skydraw::Sky s{*this, *SkyModel, BackCanvas};
    BackCanvas.Font.Height = -12;
    BackCanvas.Font.Name = GetResStr(22);
    skydraw::DrawRings(s);
    skydraw::DrawGrid(s);
    skydraw::DrawFigures(s);
    skydraw::DrawBayer(s);
    skydraw::DrawBoundary(s);
    skydraw::DrawOverlay(s);
    skydraw::DrawDeepSky(s);
    skydraw::DrawStars(s);
    skydraw::DrawNames(s);
    skydraw::DrawPlanets(s);
    skydraw::DrawMoon(s);
    skydraw::DrawHover(s);
    skydraw::DrawGround(s);
}
