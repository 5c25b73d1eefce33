// Whole frames of the sky view on fixed dates, places and views, compared
// with reference pictures.
#include "GoldenImage.h"
#include "SkyDrawFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace skyfix;

namespace {

// A story in the panel, cut for the panel (240 pixels) or for the ticker
// strip (510 pixels).
void ShowStory(int widthPx = 240) {
    const std::string title = Gb("猎户座");
    const std::string text =
        Gb("猎户座是冬季夜空中最壮丽的星座，三颗亮星排成一条直线，这就是著名的猎户腰带。"
           "腰带的左上方是橙红色的参宿四，它是一颗红超巨星；右下方是蓝白色的参宿七。"
           "腰带下方有一串暗星，那里是猎户座大星云，用双筒望远镜就能看到一团淡淡的光雾。"
           "顺着腰带向左下方延长，可以找到全天最亮的恒星天狼星；向右上方延长则指向毕宿五"
           "和昴星团。参宿四、天狼星和南河三组成了冬季大三角，是冬夜认星的好帮手。每年十二"
           "月到次年二月，入夜后猎户座就从东方升起，午夜前后高悬在南方天空。");
    // The 240 and 510 widths give two different line breaks of the same text. The remaining
    // arguments stay fixed, so every golden frame breaks it the same way.
    SetStoryText(title, text, 0, widthPx, 6);
    // Shown is set after the text is loaded. The hidden-story case in StoryPanel.ScrollThumb shows
    // the panel treating a story with Shown false differently.
    ActiveStory.Shown = true;
}

// The frame a user sees: the canvas state of the frame before carries over.
void DrawSteadyFrame(TFormSky& f) {
    f.DrawFrame();
    // Only the second frame is compared. A change in what the first frame leaves on the canvas
    // therefore changes every reference.
    f.DrawFrame();
}

} // namespace

TEST(SkyFrameGolden, StartView) {
    auto v = MakeSkyView();
    DrawSteadyFrame(*v->Form);
    // golden::Reference reads back a stored picture by this kind of name, as SmallFaultsStillFail
    // does for "programme-step".
    golden::Expect(v->Form->BackSurface, "start-view");
    // Errors is the fixture's error list. A frame that matches its picture but logged an error
    // still fails.
    EXPECT_TRUE(v->Errors.empty());
}

TEST(SkyFrameGolden, NamesAndLinesOn) {
    auto v = MakeSkyView();
    TCorvela& m = *SkyModel;
    // All these name and line layers are switched on together, so one reference covers their
    // overlaps and drawing order.
    m.DisplayFlags = dfConstName | dfAlphaBetName | dfStarName | dfSunName | dfMessierName |
                     dfOfficeName | dfNet | dfEcliptic | dfMilkWay | dfConst | dfOffice | dfGround;
    // Update follows each flag or view change in these tests, so the model is recomputed before
    // the frame is drawn.
    m.Update();
    ShowStory();
    DrawSteadyFrame(*v->Form);
    golden::Expect(v->Form->BackSurface, "names-and-lines");
    EXPECT_TRUE(v->Errors.empty());
}

TEST(SkyFrameGolden, SelectedConstellationWithBoundary) {
    auto v = MakeSkyView();
    TCorvela& m = *SkyModel;
    m.SelectedId = ConstellationNo("Ori");
    // ConstellationNo gives a positive number for a known abbreviation. Stopping here avoids
    // comparing a frame with nothing selected.
    ASSERT_GT(m.SelectedId, 0);
    m.DisplayFlags = dfConst | dfConstName | dfGround;
    SelConstFlags.ShowBayer = 1;
    SelConstFlags.ShowName = 1;
    m.Update();
    ShowStory();
    // FirstLine counts from 0, as the scroll-thumb cases show, so the panel starts the story at
    // its fourth line.
    ActiveStory.FirstLine = 3;
    DrawSteadyFrame(*v->Form);
    golden::Expect(v->Form->BackSurface, "selected-orion");
    EXPECT_TRUE(v->Errors.empty());
}

namespace {

// SmallFaultsStillFail moves the green channel from 120 to 124 to prove the comparison catches a
// shift this small.
const int32_t kTriangleColor = static_cast<int32_t>(RGB(255, 120, 60));

// A programme step: Orion's figure and the winter triangle, marks with
// circles, names and texts, a label.
void SetProgrammeStep(TCorvela& m) {
    const int betelgeuse = StarByHr(2061), rigel = StarByHr(1713), sirius = StarByHr(2491),
              procyon = StarByHr(2943);
    // ASSERT_TRUE inside a helper returns only from the helper. The calling test goes on, and its
    // golden comparison then fails on the unfinished step.
    ASSERT_TRUE(betelgeuse && rigel && sirius && procyon);
    StepHighlights[0] = TStepHighlight{ConstellationNo("Ori"), 1, 1, 0, 1, 0};
    StepHighlightCount = 1;
    // Each entry is value-initialised before use, because these step arrays are shared globals and
    // an earlier test may have left other fields set.
    StepMarks[0] = TStepMark{};
    StepMarks[0].Star = betelgeuse;
    StepMarks[0].WithCircle = 1;
    StepMarks[0].WithName = 1;
    StepMarks[0].WithText = 1;
    StepMarks[0].Text = Gb("红超巨星");
    StepMarks[1] = TStepMark{};
    StepMarks[1].Star = rigel;
    StepMarks[1].WithCircle = 1;
    StepMarks[1].WithName = 1;
    StepMarks[2] = TStepMark{};
    StepMarks[2].Star = sirius;
    StepMarks[2].WithText = 1;
    StepMarks[2].Text = Gb("全天最亮的恒星");
    // LoneBrightStar loops over marks and lines only up to these counts.
    StepMarkCount = 3;
    // The three lines close a loop, each star being the end of one line and the start of the next.
    StepLines[0] = TStepLine{betelgeuse, sirius, kTriangleColor};
    StepLines[1] = TStepLine{sirius, procyon, kTriangleColor};
    StepLines[2] = TStepLine{procyon, betelgeuse, kTriangleColor};
    StepLineCount = 3;
    StepLabels[0] = TStepLabel{};
    StepLabels[0].Stars[0] = betelgeuse;
    StepLabels[0].Stars[1] = sirius;
    StepLabels[0].Stars[2] = procyon;
    // Count says how many of the label's Stars slots are in use.
    StepLabels[0].Count = 3;
    StepLabels[0].Text = Gb("冬季大三角");
    StepLabelCount = 1;
    m.ViewAzimuth = Rad(22);
    m.ViewAltitude = Rad(42);
    // The view is set before Update, so positions are projected for this direction before any
    // frame is drawn.
    m.Update();
}

// The brightest star in the view that nothing of the step marks, joins or
// highlights.
int LoneBrightStar(const TCorvela& m) {
    // Star numbers start at 1, so 0 serves as "none found". The caller asserts on it.
    int best = 0;
    // Both bounds are checked, so a StarCount above the array's capacity cannot read past Stars.
    for (int i = 1; i <= m.StarCount && i <= StarCapacity; ++i) {
        const TSkyPoint& p = m.Stars[i];
        // Model Y grows to the left on screen. With CenterX 400 and Y 10.4, x is 390; lowering Y
        // by 1 to 9.4 gives x 391. This is why the fault case subtracts from Y to move a star
        // right.
        const int x = m.CenterX - static_cast<int>(std::lround(p.Y));
        const int y = static_cast<int>(std::lround(p.X)) + m.CenterY;
        // The 20-pixel margin keeps a star shifted by one pixel inside the frame. Stars with Z
        // below 0 and Orion's own stars are skipped.
        if (!p.Visible || p.Z < 0 || x < 20 || y < 20 || x > m.ViewWidth - 20 ||
            y > m.ViewHeight - 20 || p.Group == ConstellationNo("Ori"))
            continue;
        bool used = false;
        for (int k = 0; k < StepMarkCount; ++k) used |= StepMarks[k].Star == i;
        for (int k = 0; k < StepLineCount; ++k)
            used |= StepLines[k].StarA == i || StepLines[k].StarB == i;
        // Lower Mag wins. On equal Mag the lower-numbered star found first is kept.
        if (!used && (best == 0 || p.Mag < m.Stars[best].Mag)) best = i;
    }
    return best;
}

} // namespace

TEST(SkyFrameGolden, ProgrammeStep) {
    auto v = MakeSkyView();
    SetProgrammeStep(*SkyModel);
    DrawSteadyFrame(*v->Form);
    golden::Expect(v->Form->BackSurface, "programme-step");
    EXPECT_TRUE(v->Errors.empty());
}

// The tolerance for the toolkit's rounding lets no real fault through: each
// of these frames differs from the programme step's reference.
TEST(SkyFrameGolden, SmallFaultsStillFail) {
    // Any other value, or none, runs the test. While references are rewritten, comparing against
    // them would prove nothing.
    if (const char* u = std::getenv("CORVELA_UPDATE_GOLDEN"); u && std::string(u) == "1")
        GTEST_SKIP() << "the references are being rewritten";
    const TRxfImage ref = golden::Reference("programme-step");
    // A width of 0 means no reference could be read, so there is nothing to compare against.
    ASSERT_GT(ref.Width, 0);
    const struct {
        const char* fault;
        // A plain function pointer works because none of the lambdas below capture anything.
        void (*apply)(TCorvela&);
    } cases[] = {
        {"a star one pixel to the right",
         [](TCorvela& m) {
             const int star = LoneBrightStar(m);
             ASSERT_GT(star, 0);
             // By the mapping in LoneBrightStar, one unit less in Y is one pixel further right.
             m.Stars[star].Y -= 1;
         }},
        {"the triangle four levels too green",
         [](TCorvela&) {
             for (int k = 0; k < StepLineCount; ++k)
                 StepLines[k].Color = static_cast<int32_t>(RGB(255, 124, 60));
         }},
        {"the step's label missing", [](TCorvela&) { StepLabelCount = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // SetProgrammeStep rewrites every step global it uses. The zeroed label count and the
        // changed colours therefore do not carry into later cases.
        auto v = MakeSkyView();
        SetProgrammeStep(*SkyModel);
        c.apply(*SkyModel);
        DrawSteadyFrame(*v->Form);
        // The cut is sized to match the reference, which the two asserts below check before
        // comparing.
        const TRxfImage frame = golden::Cut(v->Form->BackSurface, TRect{0, 0, 800, 600});
        ASSERT_EQ(frame.Width, ref.Width);
        ASSERT_EQ(frame.Height, ref.Height);
        // Pixels counts the pixels that still differ after the tolerance. At least one must differ
        // for the fault to count as caught.
        EXPECT_GT(golden::Compare(ref, frame).Pixels, 0);
    }
}

// The Moon at new, first quarter and full, and in the eclipse look: 48 x 48
// pixels around it, side by side.
TEST(SkyFrameGolden, MoonPhasesAndEclipse) {
    auto v = MakeSkyView();
    TCorvela& m = *SkyModel;
    m.DisplayFlags = dfSunName | dfGround;
    m.Update();
    // The Moon at the view centre, its path rising to the left at 30
    // degrees, the Sun far away.
    TSkyPoint& moon = m.Bodies[2];
    moon.X = 0;
    moon.Y = 0;
    moon.Z = 1;
    moon.Visible = true;
    // The first track point lies 10 units from the centre, at X -5 and Y about 8.66.
    m.MoonTrack[1].X = -10 * std::sin(Rad(30));
    m.MoonTrack[1].Y = 10 * std::cos(Rad(30));
    // The second point mirrors the first through the centre, so the path passes through the Moon.
    m.MoonTrack[2].X = -m.MoonTrack[1].X;
    m.MoonTrack[2].Y = -m.MoonTrack[1].Y;
    m.Bodies[1].X = 300;
    m.Bodies[11].X = -300;
    const int cx = m.CenterX, cy = m.CenterY;
    // The 48 x 48 box is centred on the view centre, where the Moon was put.
    const TRect box{cx - 24, cy - 24, cx + 24, cy + 24};
    std::vector<TRxfImage> parts;
    const double pi = std::numbers::pi;
    // The last two passes share phase 0. Only the eclipse setup below tells them apart.
    for (double phase : {pi, 1.5 * pi, 0.0, 0.0}) {
        m.MoonPhase = phase;
        // The fourth pass is picked by how many cuts exist so far. Its changes are never undone
        // because no pass follows it.
        const bool eclipse = parts.size() == 3;
        if (eclipse) { // the anti-solar point on the Moon, the Sun well down
            // The point sits 4 units right and 3 up from the Moon, 5 units away.
            m.Bodies[11].X = moon.X + 4;
            m.Bodies[11].Y = moon.Y - 3;
            m.Bodies[1].Z = -0.5;
        }
        DrawSteadyFrame(*v->Form);
        parts.push_back(golden::Cut(v->Form->BackSurface, box));
    }
    // Row joins the four 48 x 48 cuts into one 192 x 48 picture.
    golden::Expect(golden::Row(parts), "moon-phases");
}

// The ground at 14:00 looking south-south-west, 8 degrees up: daytime
// background, the Sun, boards and trees.
TEST(SkyFrameGolden, GroundWithBoardsAndTrees) {
    auto v = MakeSkyView();
    TCorvela& m = *SkyModel;
    m.Hour = 14;
    // Norm2Pi wraps -25 degrees into one turn, giving 335 degrees.
    m.ViewAzimuth = Norm2Pi(Rad(-25));
    m.ViewAltitude = Rad(8);
    m.DisplayFlags = dfGround | dfSunName;
    m.Update();
    // This confirms that 14:00 is day for the fixture's place and date, so the reference really
    // shows the daytime background.
    ASSERT_TRUE(m.IsDaytime());
    DrawSteadyFrame(*v->Form);
    golden::Expect(v->Form->BackSurface, "ground-daytime");
    // The colour is checked exactly, apart from the tolerant picture comparison.
    EXPECT_EQ(v->Form->BackgroundColor, RGB(0, 0, 50));
}

// The bottom panel slid down, the story running as a ticker.
TEST(SkyFrameGolden, PanelDownWithTicker) {
    auto v = MakeSkyView();
    UseSubtitles = true;
    ShowStory(510);
    ActiveStory.PanelState = 2;
    ActiveStory.FirstLine = 6;
    ActiveStory.ScrollOffset = 5;
    // The panel top, the sky section's height and the view height move together to 564, so the sky
    // ends where the lowered panel begins.
    SceneSections[2].Y = 564;
    SceneSections[1].Height = 564;
    SkyModel->ViewHeight = 564;
    SkyModel->Update();
    DrawSteadyFrame(*v->Form);
    golden::Expect(v->Form->BackSurface, "panel-down-ticker");
}

// A frame built from what the frames before kept is the frame drawn afresh,
// whatever changed in between; and what changed is all that is shown anew.
TEST(SkyFrameKept, EachChangeGivesTheFreshFrame) {
    auto v = MakeSkyView();
    TFormSky& f = *v->Form;
    TCorvela& m = *SkyModel;
    const TRect whole{0, 0, 800, 600};
    const TSectionRecord& panel = SceneSections[2];
    // The status bar button's position is relative to the panel, so the panel's origin is added to
    // get frame coordinates.
    const TButtonRecord& bar = SceneButtons[RoleButton[6]];
    const TRect statusBar{panel.X + bar.X, panel.Y + bar.Y, panel.X + bar.X + bar.Width,
                          panel.Y + bar.Y + bar.Height};
    // Each kind names what the changed rectangle must be after the kept-frame draw.
    enum TShown { Nothing, All, InStatusBar, Some };
    struct Step {
        const char* what;
        std::function<void()> change;
        TShown shown;
    };
    // Steps run in order on the state the earlier ones left. "the ticker scrolled", for example,
    // depends on the ticker step before it.
    const Step steps[] = {
        {"nothing", [] {}, Nothing},
        {"a button hovered", [] { SceneButtons[15].State |= bsHover; }, Some},
        {"the clock, the sky not yet recomputed", [&] { ++m.Minute; }, InStatusBar},
        {"the view turned", [&] { m.ViewAzimuth = Rad(30), m.Update(); }, All},
        {"the view raised", [&] { m.ViewAltitude = Rad(50), m.Update(); }, All},
        {"a story shown", [] { ShowStory(); }, Some},
        {"the story scrolled", [] { ActiveStory.FirstLine = 2; }, Some},
        {"names on", [&] { m.DisplayFlags |= dfConstName | dfStarName, m.Update(); }, All},
        {"the panel half down", [&] { SceneSections[2].Y = 500; }, Some},
        {"the ticker",
         [&] {
             UseSubtitles = true;
             ShowStory(510);
             ActiveStory.PanelState = 2;
             SceneSections[2].Y = 564;
         },
         Some},
        {"the ticker scrolled", [] { ActiveStory.ScrollOffset = 7; }, Some},
        {"the panel up again",
         [&] {
             ActiveStory.PanelState = 1;
             SceneSections[2].Y = 432;
         },
         Some},
        {"the pictures loaded again",
         [&] { f.DXImageList.LoadFromFile(RunFolder() / "LoadImg.rxf"); }, All},
        {"other lines drawn on the surface outside a frame",
         [&] {
             // Drawing the panel outside a frame and then restoring FirstLine leaves the surface
             // unlike the kept state. The next frame must therefore redraw everything.
             ActiveStory.FirstLine = 4;
             f.DrawStoryPanel();
             ActiveStory.FirstLine = 2;
         },
         All},
    };
    // Each step starts from a kept frame, as a running view would.
    DrawSteadyFrame(f);
    for (const Step& step : steps) {
        step.change();
        // Cleared before drawing, so afterwards it holds only what this frame redrew.
        f.FrameChanged = TRect{};
        f.DrawFrame();
        const std::vector<uint32_t> kept(f.BackSurface.pixels(),
                                         f.BackSurface.pixels() + 800 * 600);
        const TRect shown = f.FrameChanged;
        f.FrameKept = false;
        // The second draw starts without the kept frame or panel layer and so gives the fresh
        // frame. That frame is also the base for the next step.
        f.PanelLayer.Invalidate();
        f.DrawFrame();
        const std::vector<uint32_t> fresh(f.BackSurface.pixels(),
                                          f.BackSurface.pixels() + 800 * 600);
        // Kept and fresh frames must match exactly, with no tolerance.
        EXPECT_TRUE(kept == fresh) << step.what;
        switch (step.shown) {
        case Nothing:
            EXPECT_TRUE(shown.IsEmpty()) << step.what;
            break;
        case All:
            EXPECT_EQ(shown, whole) << step.what;
            break;
        case InStatusBar:
            EXPECT_FALSE(shown.IsEmpty()) << step.what;
            // The changed rectangle lies inside the status bar exactly when its intersection with
            // the bar is itself.
            EXPECT_EQ(IntersectRect(shown, statusBar), shown) << step.what;
            break;
        case Some:
            EXPECT_FALSE(shown.IsEmpty()) << step.what;
            EXPECT_NE(shown, whole) << step.what;
            break;
        }
    }
    EXPECT_TRUE(v->Errors.empty());
}
