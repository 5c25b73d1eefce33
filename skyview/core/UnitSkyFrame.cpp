// One frame of the sky view: background, sky, bottom panel with the story
// panel, screen buttons, dials and the status line; and the story panel and
// status text themselves.
#include "UnitSky.h"

#include "CanvasFont.h"
#include "RunTime.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitString.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr uint32_t clTitle = RGB(250, 55, 0);
constexpr uint32_t clText = RGB(255, 204, 0);

// A layout button by number; a number outside the table is the empty entry 0.
const TButtonRecord& ButtonAt(int32_t n) {
    return SceneButtons[n >= 0 && n <= SceneCapacity ? n : 0];
}
// Maps a role number to its layout button through RoleButton. A button number outside the table
// falls back to the empty entry 0, so callers always get a record to read. The role itself is not
// range-checked.
TButtonRecord& RoleButtonRecord(int role) {
    const int32_t n = RoleButton[role];
    return SceneButtons[n >= 0 && n <= SceneCapacity ? n : 0];
}

// 256 units make one full turn, rounded. For example, pi/2 radians becomes 0.25 × 256 = 64.
int AngleUnits(double radians) {
    return static_cast<int>(rtl::Round(radians / 2 / Pi * 256));
}

// Adding 100 and keeping the last two characters pads 0..99 to two digits. For example, 7 gives
// "107", which becomes "07". A value of 100 or more keeps only its last two digits, so 123 gives
// "23".
std::string TwoDigits(int32_t v) {
    const std::string t = rtl::IntToStr(int64_t{v} + 100);
    return t.size() >= 2 ? t.substr(t.size() - 2) : t;
}

// Story line number k (from 1), empty outside the lines in use.
std::string_view StoryLine(int64_t k) {
    if (k < 1 || k > ActiveStory.LineCount || k > StoryLineCapacity) return {};
    return ActiveStory.Lines[static_cast<size_t>(k - 1)].view();
}

} // namespace

// Records the sky and the panel, then repaints the back surface only when either differs from what
// the surface already shows. FrameChanged gathers the area that was repainted.
void TFormSky::DrawFrame() {
    if (!ViewCanDraw || !SkyModel) return;
    // Dark blue is used only by day and only while no object is hovered. Otherwise the background
    // is black.
    BackgroundColor = SkyModel->IsDaytime() && HoverId == 0 ? RGB(0, 0, 50) : RGB(0, 0, 0);

    // The sky is recorded, and drawn only when it is not what the surface
    // holds already.
    TCanvasRecording sky = std::move(SkySpare);
    // The recording is stamped with the generations of both image lists. This lets a frame drawn
    // with changed pictures differ from the held one even when the drawing calls are the same.
    sky.Clear(DXImageList.Generation() << 32 | DXImageList1.Generation());
    {
        // Record returns the canvas's previous recording target. The guard puts that target back
        // when DrawSky returns or throws, so later drawing is not captured into this frame's sky.
        struct Recording {
            Canvas& C;
            TCanvasRecording* Outer;
            ~Recording() { C.Record(Outer); }
        } recording{BackCanvas, BackCanvas.Record(&sky)};
        DrawSky();
    }

    // The panel, drawn over the sky but independent of it, is kept as a
    // layer redrawn only where it changed.
    TDrawList panel = std::move(PanelSpare);
    // The panel is rebuilt into the reused spare list each frame. The layer works out which parts
    // changed and reports them through Redrawn.
    RecordPanel(panel);
    PanelLayer.Update(panel);
    PanelSpare = std::move(panel);
    PanelPending = UnionRect(PanelPending, PanelLayer.Redrawn());

    // The sky counts as kept only if the last composition finished, the recorded operations match,
    // and the background colour is unchanged.
    const bool skyKept = FrameKept && sky == SkyHeld && BackgroundColor == SkyBackground;
    // After the swap, SkyHeld holds this frame. The old recording becomes the spare, so its
    // storage is reused next frame.
    std::swap(SkyHeld, sky);
    SkySpare = std::move(sky);
    SkyBackground = BackgroundColor;

    if (!skyKept || !PanelPending.IsEmpty()) {
        // The flag stays false while composing. It is true only once the surface holds a finished
        // frame.
        FrameKept = false;
        ComposeSky();
        PanelLayer.DrawOn(BackSurface);
        FrameKept = true;
        const TRect whole{0, 0, BackSurface.width(), BackSurface.height()};
        // When only the panel changed, the changed area is just its pending rectangle. A changed
        // sky marks the whole surface.
        FrameChanged = UnionRect(FrameChanged, skyKept ? PanelPending : whole);
        PanelPending = TRect{};
    }

    // The canvas as the status line leaves it, for the next frame's sky.
    Canvas& c = BackCanvas;
    c.Brush.SetStyle(bsClear);
    c.Font.Name = GetResStr(22);
    c.Font.Color = clText;
    c.Font.Height = -12;
    c.Release();
    // Also runs after the story panel is drawn on its own (DrawStoryPanel).
    ReportMissingPictures();
}

void TFormSky::ComposeSky() {
    // The background, except on rows that the panel covers whole, unless a
    // flood fill of the sky may spread over them.
    const int height = BackSurface.height();
    std::vector<bool>& fill = BackgroundRows;
    fill.assign(static_cast<size_t>(height), false);
    for (int y = 0; y < height; ++y) fill[static_cast<size_t>(y)] = !PanelLayer.CoversRow(y);
    for (size_t i = 0; i < SkyHeld.Count(); ++i) {
        const TCanvasOp& op = SkyHeld.Op(i);
        if (op.Kind != TCanvasOp::ckFloodFill) continue;
        for (int y = std::max(op.Box.Top, 0); y < std::min(op.Box.Bottom, height); ++y)
            fill[static_cast<size_t>(y)] = true;
    }
    const uint32_t back = ColorRefToXrgb(BackgroundColor);
    // Each unbroken run of rows to fill takes one fillRows call. For example, on a 600-row surface
    // where rows 100..119 are covered by the panel, the calls are (0, 100) and (120, 600).
    for (int y = 0; y < height;) {
        if (!fill[static_cast<size_t>(y)]) {
            ++y;
            continue;
        }
        const int from = y;
        while (y < height && fill[static_cast<size_t>(y)]) ++y;
        BackSurface.fillRows(from, y, back);
    }
    // Recording is switched off during the replay so the held operations are not appended to any
    // recording. The previous target is restored afterwards.
    TCanvasRecording* recording = BackCanvas.Record(nullptr);
    SkyHeld.Replay(BackCanvas);
    BackCanvas.Record(recording);
}

void TFormSky::RecordPanel(TDrawList& L) {
    // The panel list is keyed to the generation of the first image list only, since every picture
    // drawn here comes from it.
    L.Clear(DXImageList.Generation());
    // Section 2 is the panel. The story panel uses the same section.
    const TSectionRecord& P = SceneSections[2];
    // Without a layout (its text and the record files of an earlier start
    // both missing) the panel has no place: none of it is drawn.
    if (P.Scene == 0) return;
    if (const TPictureCollectionItem* pic = FindPicture(DXImageList, "Panel"))
        L.Picture(*pic, P.X, P.Y, 0);
    RecordStoryPanel(L);

    for (int i = 1; i <= SceneCapacity; ++i) {
        const TButtonRecord& b = SceneButtons[i];
        if (!PanelDrawsButton(b)) continue;
        const TSectionRecord& s = SceneSections[b.Section];
        // Only the look bits count: a key mask from the options file may set others.
        const int state = b.State & 3;
        // Look states 0..2 pick the frame of the same number. State 3 shows frame 2 on any button
        // except a toggle, which shows frame 3.
        const int frame = state == 3 && b.Kind != bkToggle ? 2 : state;
        if (const TPictureCollectionItem* pic = FindPicture(DXImageList, b.ImageName.view()))
            L.Picture(*pic, LayoutPos(int64_t{s.X} + b.X), LayoutPos(int64_t{s.Y} + b.Y), frame);
    }

    const TButtonRecord& B1 = RoleButtonRecord(1);
    const TButtonRecord& B2 = RoleButtonRecord(2);
    const TButtonRecord& B6 = RoleButtonRecord(6);
    // The compass turns about the centre of the role-1 button, by the view azimuth in 1/256 turns.
    // The needle sits centred 5 px above that point and does not turn.
    const int cx = LayoutPos(int64_t{P.X} + B1.X + B1.Width / 2);
    const int cy = LayoutPos(int64_t{P.Y} + B1.Y + B1.Height / 2);
    if (const TPictureCollectionItem* comp = FindPicture(DXImageList, "Comp"))
        L.Rotated(*comp, cx, cy, comp->PatternWidth(), comp->PatternHeight(), 0,
                  AngleUnits(SkyModel->ViewAzimuth));
    if (const TPictureCollectionItem* needle = FindPicture(DXImageList, "Needle"))
        L.Picture(*needle, cx - needle->PatternWidth() / 2, cy - needle->PatternHeight() / 2 - 5,
                  0);
    // The altitude dial is placed at the role-2 button's corner. The stick and the turning glass
    // are at fixed offsets from it.
    const int ax = LayoutPos(int64_t{P.X} + B2.X), ay = LayoutPos(int64_t{P.Y} + B2.Y);
    if (const TPictureCollectionItem* pic = FindPicture(DXImageList, "StarBack"))
        L.Picture(*pic, ax, ay, 0);
    if (const TPictureCollectionItem* pic = FindPicture(DXImageList, "Stick"))
        L.Picture(*pic, ax + 44, ay + 31, 0);
    if (const TPictureCollectionItem* glass = FindPicture(DXImageList, "Glass"))
        L.Rotated(*glass, ax + 56, ay + 39, glass->PatternWidth(), glass->PatternHeight(), 0,
                  AngleUnits(SkyModel->ViewAltitude));
    const int bx = LayoutPos(int64_t{P.X} + B6.X), by = LayoutPos(int64_t{P.Y} + B6.Y);
    if (const TPictureCollectionItem* pic = FindPicture(DXImageList, "ShowBar"))
        L.Picture(*pic, bx, by, 0);

    std::string text;
    BuildStatusText(text);
    const TCanvasFont font{GetResStr(22), -12, clText};
    const int h = canvasfont::FaceFor(font.Name, font.Height).Height();
    L.Text(font, bx + 10, by + 12 - h / 2, text);
}

// Draws the story panel straight onto the surface between frames, for example while it scrolls.
void TFormSky::DrawStoryPanel() {
    TDrawList L;
    RecordStoryPanel(L);
    L.Replay(BackSurface);
    // The next DrawFrame then recomposes even when sky and panel are unchanged.
    FrameKept = false; // the surface no longer holds the frame
    ReportMissingPictures();
}

void TFormSky::RecordStoryPanel(TDrawList& L) {
    const TSectionRecord& P = SceneSections[2];
    const TSectionRecord& Q = SceneSections[1];
    if (P.Scene == 0) return; // no layout
    const TButtonRecord& B3 = RoleButtonRecord(3);
    const int px = LayoutPos(int64_t{P.X} + B3.X), py = LayoutPos(int64_t{P.Y} + B3.Y);
    if (const TPictureCollectionItem* pic = FindPicture(DXImageList, "StoryBack"))
        L.Picture(*pic, px, py, 0);
    if (!ActiveStory.Shown) return;
    // The face is the one the sky drawing leaves on the canvas.
    TCanvasFont font{GetResStr(22), -12, clTitle};
    // In state 1 the title is centred on px + 10 + StoryTextX. Up to StoryVisibleLines lines
    // follow, starting after FirstLine.
    if (ActiveStory.PanelState == 1) {
        const std::string_view title = ActiveStory.Title.view();
        const int w = canvasfont::FaceFor(font.Name, font.Height).TextWidth(title);
        L.Text(font, px + 10 + StoryTextX - w / 2, py + 4, title);
        font.Color = clText;
        for (int i = 1; i <= StoryVisibleLines; ++i) {
            const int64_t k = int64_t{ActiveStory.FirstLine} + i;
            if (k > ActiveStory.LineCount) continue;
            L.Text(font, px + 10, py + 8 + StoryLineHeight * i, StoryLine(k));
        }

        const TButtonRecord& B4 = RoleButtonRecord(4);
        const TButtonRecord& B5 = RoleButtonRecord(5);
        // A mutable reference: recording the panel moves the scroll thumb by writing its Y into
        // the layout table.
        TButtonRecord& B7 = RoleButtonRecord(7);
        int32_t y = 1000; // below the screen
        // The thumb moves only for more than five lines, which also keeps the divisor LineCount -
        // 1 at 5 or more. For example, top 50, bottom 150, FirstLine 3 and 11 lines give 50 + 100
        // × 3 / 10 = 80.
        if (ActiveStory.LineCount > 5) {
            const int64_t top = int64_t{B4.Y} + B4.Height;
            const int64_t bottom = int64_t{B5.Y} - B7.Height;
            int64_t t = top + (bottom - top) * ActiveStory.FirstLine / (ActiveStory.LineCount - 1);
            if (t > bottom) t = bottom;
            y = LayoutPos(t);
        }
        // Without a valid role-7 button the write is skipped, so the empty entry 0 is not changed.
        if (RoleButton[7] >= 1 && RoleButton[7] <= SceneCapacity) B7.Y = y;
    } else if (ActiveStory.PanelState == 2 && UseSubtitles) {
        const TButtonRecord& B28 = ButtonAt(28);
        const int tx = LayoutPos(int64_t{Q.X} + B28.X), ty = LayoutPos(int64_t{Q.Y} + B28.Y);
        L.Text(font, tx, ty + StoryLineHeight, ActiveStory.Title.view());
        font.Color = clText;
        // The ticker rows are clipped to a 550 px wide band starting 100 px right of the title.
        const TRect clip{tx + 100, ty + StoryLineHeight / 2, tx + 650, ty + 3 * StoryLineHeight};
        const int32_t count = ActiveStory.LineCount;
        // One row more than TickerLines is drawn, so that while ScrollOffset moves the text up,
        // the row coming in from below is already there.
        for (int i = 1; i <= TickerLines + 1; ++i) {
            int64_t k = int64_t{ActiveStory.FirstLine} + i;
            std::string_view row;
            if (k <= count)
                row = StoryLine(k);
            else if (count >= TickerLines && count > 0)
                row = StoryLine((k - 1) % count + 1); // the text starts over
            L.Text(font, clip, tx + 100, ty + StoryLineHeight * i - ActiveStory.ScrollOffset, row);
        }
    }
}

// Joins the date, the place, the view altitude, the view direction and the top status message,
// separated by spaces.
void TFormSky::BuildStatusText(std::string& S) {
    const TCorvela& m = *SkyModel;
    const std::string deg = GetResStr(12);

    // The year is cut to its last five digits.
    std::string D = rtl::IntToStr(m.Year % 100000) + GetResStr(1) + TwoDigits(m.Month) +
                    GetResStr(2) + TwoDigits(m.Day) + GetResStr(3) + " " + TwoDigits(m.Hour) + ":" +
                    TwoDigits(m.Minute);

    std::string P;
    if (m.City >= 1 && m.City <= CityCount && m.City <= MaxCities) P = Cities[m.City].City.str();
    P += GetResStr(19);
    const double lat = static_cast<double>(NormPi(m.Latitude));
    P += (lat >= 0 ? GetResStr(9) : GetResStr(7)) + GetResStr(11);
    // Tenths of a degree: |lat| / pi × 1800 is rounded, then divided by 10. For example, 0.7 rad
    // gives 401.07, which rounds to 401 and shows as 40.1.
    P += rtl::FloatToStr(rtl::Round(std::fabs(lat) / Pi * 1800) / 10.0) + deg;
    const double lon = static_cast<double>(NormPi(m.Longitude));
    P += (lon >= 0 ? GetResStr(6) : GetResStr(8)) + GetResStr(10);
    P += rtl::FloatToStr(rtl::Round(std::fabs(lon) / Pi * 1800) / 10.0) + deg;
    P += GetResStr(20);

    std::string A = m.ViewAltitude >= 0 ? GetResStr(14) : GetResStr(13);
    A += rtl::IntToStr(
             rtl::Round(std::fabs(static_cast<double>(NormPi(m.ViewAltitude))) / Pi * 180)) +
         deg;

    // a is the azimuth in degrees, q the nearest quarter and d the offset from it. For example,
    // 100° gives q = 1 and d = 10, naming quarters 1 and 2 with 10°. 80° gives q = 1 and d = -10,
    // which goes to the last branch and names quarters 1 and 0 with 10°.
    const int64_t a = rtl::Round(static_cast<double>(Norm2Pi(m.ViewAzimuth)) / Pi * 180);
    const int64_t q = ((a + 45) / 90) % 4;
    const int64_t d = a - 90 * q;
    std::string R = GetResStr(21);
    if (d == 0) {
        R += GetResStr(15) + DirectionName[q].str();
    } else if (d > 0 && d < 180) {
        R += DirectionName[q].str() + GetResStr(16) + DirectionName[(q + 1) % 4].str() +
             rtl::IntToStr(d) + deg;
    } else {
        // Near 360° the quarter wraps to 0 and d is large. For example, 350° gives d = 350, so e =
        // 10 and quarter 3 is named beside quarter 0.
        const int64_t e = std::abs(d) > 180 ? 360 - std::abs(d) : std::abs(d);
        R += DirectionName[q].str() + GetResStr(16) + DirectionName[(q + 3) % 4].str() +
             rtl::IntToStr(e) + deg;
    }

    std::string M = StatusStack[0].Text.str();
    // In state 1 the step amount is added. Units 1, 2 and 3 append a resource word; any other unit
    // appends none.
    if (StatusStack[0].State == 1) {
        M += rtl::IntToStr(TimeStepAmount);
        if (TimeStepUnit == 1)
            M += GetResStr(5);
        else if (TimeStepUnit == 2)
            M += GetResStr(3);
        else if (TimeStepUnit == 3)
            M += GetResStr(1);
    }

    S = D + " " + P + " " + A + " " + R + " " + M;
}
