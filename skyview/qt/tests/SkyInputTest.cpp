// Mouse hover, shortcut keys, the popup menu, the constellation pick by
// winding angle, and the information text of the story panel.
#include "SkyFormFixture.h"

#include "Cursors.h"
#include "RunTime.h"
#include "UnitString.h"

#include <QImage>
#include <QTest>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>

namespace {

struct ScreenPoint {
    double x, y;
};

// Boundary points First.. of one ring of Group at screen positions, in front
// of the viewer; the last point ends the ring.
void PutRing(int first, int group, const std::vector<ScreenPoint>& points, double z = 1) {
    TCorvela& m = *SkyModel;
    for (size_t k = 0; k < points.size(); ++k) {
        TSkyPoint& p = m.Boundaries[first + static_cast<int>(k)];
        p.Group = group;
        p.Y = m.CenterX - points[k].x;
        p.X = points[k].y - m.CenterY;
        p.Z = z;
        p.Mag = k + 1 == points.size() ? 1 : 0;
    }
}

std::vector<ScreenPoint> Square(double cx, double cy, double half) {
    return {{cx - half, cy - half},
            {cx + half, cy - half},
            {cx + half, cy + half},
            {cx - half, cy + half}};
}

void PutAt(TSkyPoint& p, double sx, double sy, double z = 1) {
    const TCorvela& m = *SkyModel;
    p.Y = m.CenterX - sx;
    p.X = sy - m.CenterY;
    p.Z = z;
    p.Visible = true;
}

class SkyPickTest : public SkyFormTest {
protected:
    void SetUp() override {
        SkyFormTest::SetUp();
        TCorvela& m = Sky();
        m.CenterX = 400;
        m.CenterY = 216;
        for (TSkyPoint& p : m.Boundaries) p = {};
        for (TSkyPoint& p : m.Horizon) p = {};
        for (TGroupRecord& g : m.Constellations) g.LabelX = g.LabelY = -9999.0;
        skyview::SetGround(false);
    }

    void Label(int group, double x, double y) {
        Sky().Constellations[group].LabelX = x;
        Sky().Constellations[group].LabelY = y;
    }

    void Click(int x, int y, int button = 0) {
        SceneMouse.X = x;
        SceneMouse.Y = y;
        SceneMouse.Button = static_cast<uint8_t>(button);
        Form().PopupPending = false;
        Form().PickConstellationAtMouse();
    }
};

} // namespace

TEST_F(SkyPickTest, InsideOutsideNearestLabelAndLabelsOutOfView) {
    PutRing(1, 3, Square(300, 200, 50));
    Label(3, 300, 200);
    PutRing(5, 4, Square(300, 200, 120)); // encloses ring 3 too
    Label(4, 320, 230);
    PutRing(9, 7, Square(600, 200, 40)); // label out of view

    Click(305, 205);
    EXPECT_EQ(Sky().SelectedId, 3);
    EXPECT_TRUE(ActiveStory.Shown);
    EXPECT_FALSE(Sky().StoryCN.empty());
    EXPECT_EQ(ActiveStory.Title.str(),
              std::string(rtl::Trim(Sky().Constellations[3].NameCN.view())) + GetResStr(23));
    EXPECT_FALSE(Form().PopupPending);

    Click(318, 228); // nearer to label 4
    EXPECT_EQ(Sky().SelectedId, 4);
    Click(200, 300); // only in ring 4
    EXPECT_EQ(Sky().SelectedId, 4);

    Click(600, 200); // inside, label out of view
    EXPECT_EQ(Sky().SelectedId, 0);
    EXPECT_FALSE(ActiveStory.Shown);

    // Empty sky: nothing selected, and a right click still asks for the menu.
    Click(40, 40, 1);
    EXPECT_EQ(Sky().SelectedId, 0);
    EXPECT_TRUE(Form().PopupPending);
}

TEST_F(SkyPickTest, BelowTheShownHorizonNothingChanges) {
    PutRing(1, 3, Square(300, 300, 80));
    Label(3, 300, 300);
    Click(300, 300);
    ASSERT_EQ(Sky().SelectedId, 3);

    skyview::SetGround(true);
    Sky().Horizon[1].Z = -1; // behind: the next one in front counts
    Sky().Horizon[2].Z = 1;
    Sky().Horizon[2].X = 60; // horizon at y = 276
    Sky().SelectedId = 12;
    Click(300, 290, 1);
    EXPECT_EQ(Sky().SelectedId, 12);
    EXPECT_FALSE(Form().PopupPending);
    Click(300, 270); // above the horizon: picked
    EXPECT_EQ(Sky().SelectedId, 3);

    // Without the ground shown the horizon plays no part.
    skyview::SetGround(false);
    Click(300, 290);
    EXPECT_EQ(Sky().SelectedId, 3);
}

TEST_F(SkyPickTest, LastRunOfTheTableAndGroupsOutsideTheTablesAreSafe) {
    // A ring that ends at the very last point is judged.
    PutRing(BoundaryCapacity - 3, 6, Square(500, 150, 40));
    Label(6, 500, 150);
    Click(500, 150);
    EXPECT_EQ(Sky().SelectedId, 6);

    // Groups numbered outside 1..100 are never judged.
    for (TSkyPoint& p : Sky().Boundaries) p = {};
    PutRing(1, 150, Square(300, 200, 50));
    PutRing(5, -3, Square(300, 200, 50));
    PutRing(9, 0, Square(300, 200, 50));
    Click(300, 200);
    EXPECT_EQ(Sky().SelectedId, 0);
}

TEST_F(SkyPickTest, WindingAnglesBehindTheViewerAndBeyondTheEdge) {
    // One ring around the point sums to a full turn, one beside it to none.
    PutRing(1, 3, Square(300, 200, 50));
    double ry = 0, rx = 0, sum = 0;
    for (int i = 1; i <= 4; ++i) sum += Form().EdgeWindingAngle(300, 200, i, ry, rx);
    EXPECT_NEAR(std::abs(sum), 2 * std::numbers::pi, 1e-9);
    sum = 0;
    for (int i = 1; i <= 4; ++i) sum += Form().EdgeWindingAngle(600, 200, i, ry, rx);
    EXPECT_NEAR(sum, 0, 1e-9);

    // A ring wholly beyond the right edge collapses onto it: a click near
    // the edge inside the view is in no constellation.
    PutRing(1, 3, Square(1000, 200, 150));
    Label(3, 790, 200);
    Click(795, 200);
    EXPECT_EQ(Sky().SelectedId, 0);

    // A ring whose start lies behind the viewer loses that edge's angle: a
    // point near that edge is missed, one far from it is still found.
    for (TSkyPoint& p : Sky().Boundaries) p = {};
    PutRing(2, 3, Square(300, 200, 50));
    Label(3, 300, 200);
    Click(300, 160);
    EXPECT_EQ(Sky().SelectedId, 3);
    Sky().Boundaries[2].Z = -1;
    Click(300, 160);
    EXPECT_EQ(Sky().SelectedId, 0);
    Click(300, 240);
    EXPECT_EQ(Sky().SelectedId, 3);
}

TEST_F(SkyFormTest, HoverFindsBodiesBeforeDeepSkyAndHidesThePointer) {
    TCorvela& m = Sky();
    m.CenterX = 400;
    m.CenterY = 216;
    for (TSkyPoint& p : m.DeepSky) p = {};
    for (TSkyPoint& p : m.Bodies) p = {};
    PutAt(m.DeepSky[4], 100, 100);
    PutAt(m.DeepSky[2], 103, 104);
    PutAt(m.DeepSky[9], 300, 100);
    m.DeepSkyNames[9].NameEN = "";      // no name: never hovered
    PutAt(m.DeepSky[10], 500, 100, -1); // behind the viewer
    PutAt(m.Bodies[4], 205, 302);
    PutAt(m.Bodies[3], 203, 303);
    PutAt(m.Bodies[11], 600, 300); // the anti-solar point
    PutAt(m.DeepSky[5], 200, 300);

    struct Case {
        int x, y, code;
    } cases[] = {
        {101, 101, 2}, // lowest number within reach
        {109, 100, 4}, // 9 + 0 from entry 4; entry 2 is 6 + 4 = 10 away
        {300, 100, 0}, {500, 100, 0},
        {600, 300, 0}, {200, 300, 203}, // a body wins over a deep-sky object
        {400, 300, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Form().ObjectAtPoint(c.x, c.y), c.code) << c.x;

    Form().FormMouseMove(200, 300);
    EXPECT_EQ(Form().HoverId, 203);
    EXPECT_EQ(Form().HoverX, 200);
    EXPECT_EQ(Form().HoverY, 300);
    EXPECT_EQ(Form().DXDraw->CursorSlot(), plat::crNone);
    Form().FormMouseMove(400, 300);
    EXPECT_EQ(Form().HoverId, 0);
    EXPECT_EQ(Form().DXDraw->CursorSlot(), plat::crDefault);
}

TEST_F(SkyFormTest, ShortcutKeysToggleTheirButtonAndRunTheirCommand) {
    ASSERT_TRUE(Sky().GroundOn);
    ASSERT_EQ(SceneButtons[9].State & bsPressed, bsPressed);
    uint16_t key = 'R';
    Form().FormKeyDown(key);
    EXPECT_EQ(key, 'R');
    EXPECT_FALSE(Sky().GroundOn);
    EXPECT_EQ(SceneButtons[9].State & bsPressed, 0);

    // Through the window: Ctrl+R is R.
    QTest::keyClick(Form().DXDraw.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Sky().GroundOn);
    EXPECT_EQ(SceneButtons[9].State & bsPressed, bsPressed);

    // The first record with the key acts, in use or not.
    ShortcutKeys[13].Used = 0;
    ShortcutKeys[13].Key = 'R';
    ShortcutKeys[13].Command = cmdToggleNames;
    ShortcutKeys[14].Used = 0;
    ShortcutKeys[14].Key = 'Z';
    ShortcutKeys[14].Command = cmdToggleLines;
    ShortcutKeys[14].TargetButton = 31; // no such button
    ShortcutKeys[14].ToggleMask = 2;
    key = 'R';
    Form().FormKeyDown(key);
    EXPECT_FALSE(Sky().GroundOn);
    EXPECT_FALSE(Sky().NamesOn);
    key = 'Z';
    Form().FormKeyDown(key);
    EXPECT_TRUE(Sky().LinesOn);
    key = 0;
    Form().FormKeyDown(key); // records with key 0 never match
    EXPECT_TRUE(Sky().LinesOn);
}

TEST_F(SkyFormTest, PopupMenuFromTheDefaultTableAndItsClicks) {
    plat::PopupMenu& menu = *Form().PopupMenu1;
    ASSERT_EQ(menu.Count(), 6);
    const int tags[] = {1, 3, 4, 6, 7, 8};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(menu.Item(i).Tag(), tags[i]);
        EXPECT_EQ(menu.Item(i).Name(), "MenuItem" + std::to_string(tags[i]));
        EXPECT_EQ(menu.Item(i).Caption(), PopupItems[tags[i]].Caption.str());
        EXPECT_EQ(menu.Item(i).Checked(), tags[i] == 6);
    }
    EXPECT_TRUE(menu.Item(4).IsSeparator());

    // A check-style item runs its command, then flips its mark.
    Form().PopupItemClick(menu.Item(1));
    EXPECT_EQ(SelConstFlags.ShowLines, 1);
    EXPECT_TRUE(menu.Item(1).Checked());
    Form().PopupItemClick(menu.Item(3));
    EXPECT_EQ(SelConstFlags.ShowBoundary, 0);
    EXPECT_FALSE(menu.Item(3).Checked());
    // A plain item leaves its mark alone.
    Sky().SelectedId = 9;
    Form().PopupItemClick(menu.Item(5));
    EXPECT_EQ(Sky().SelectedId, 0);
    EXPECT_FALSE(menu.Item(5).Checked());

    // The reset sets the marks from the flags; only the value 1 counts.
    SelConstFlags = {0, 1, 2, 0, 1, 0};
    Form().ResetViewOptions(3);
    EXPECT_TRUE(menu.Item(0).Checked());
    EXPECT_FALSE(menu.Item(1).Checked());
    EXPECT_TRUE(menu.Item(2).Checked());
    EXPECT_FALSE(menu.Item(3).Checked());
}

TEST_F(SkyFormTest, ResetViewOptionsRebuildsFlagsAndButtonLooks) {
    TCorvela& m = Sky();
    m.Mode1 = dfConstName | dfSunName;
    m.Mode2 = dfEcliptic;
    m.NamesOn = true;
    m.LinesOn = false;
    m.GroundOn = false;
    m.Language = 1;
    m.DisplayFlags = dfNet | dfGround; // what a programme left
    StepMarkCount = 4;
    StepLabelCount = 2;
    m.SelectedId = 17;
    SelConstFlags.ShowName = 1;
    Form().ResetViewOptions(2);
    EXPECT_EQ(m.DisplayFlags, dfConstName | dfSunName);
    EXPECT_EQ(SceneButtons[7].State, 2);
    EXPECT_EQ(SceneButtons[10].State, 0);
    EXPECT_EQ(SceneButtons[9].State, 0);
    EXPECT_EQ(SceneButtons[6].State, 2);
    EXPECT_EQ(StepMarkCount, 0);
    EXPECT_EQ(StepLabelCount, 0);
    EXPECT_EQ(m.SelectedId, 17);
    EXPECT_EQ(SelConstFlags.ShowName, 1);
}

TEST_F(SkyFormTest, InformationTextInBothLanguagesAndAsTicker) {
    TCorvela& m = Sky();
    m.SelectedId = 1;
    m.LoadStory(1);
    ASSERT_GT(m.StoryCN.size(), 100u);
    ASSERT_GT(m.StoryEN.size(), 100u);

    // Hidden: nothing changes.
    ActiveStory.Shown = false;
    Form().ShowInfoText();
    EXPECT_EQ(ActiveStory.LineCount, 0);

    ActiveStory.Shown = true;
    ActiveStory.PanelState = 1;
    Form().ShowInfoText();
    EXPECT_EQ(ActiveStory.Title.str(),
              std::string(rtl::Trim(m.Constellations[1].NameCN.view())) + GetResStr(23));
    EXPECT_EQ(ActiveStory.Lines[0].size(), 40u); // cut by bytes
    EXPECT_EQ(ActiveStory.LineCount, static_cast<int>(m.StoryCN.size() / 40 + 1));
    EXPECT_FALSE(ScrollTicker.Active);

    Form().DoCommand(cmdLanguage);
    EXPECT_EQ(ActiveStory.Title.str(), std::string(rtl::Trim(m.Constellations[1].NameEN.view())));
    EXPECT_LE(ActiveStory.Lines[0].size(), 41u);
    EXPECT_EQ(ActiveStory.Lines[0].view().back(), ' '); // wrapped at a blank

    // Slid down: the whole width, the ticker runs, a gap line is added.
    ActiveStory.PanelState = 2;
    ScrollTicker.Counter = 9;
    ActiveStory.ScrollOffset = 5;
    Form().ShowInfoText();
    EXPECT_TRUE(ScrollTicker.Active);
    EXPECT_EQ(ScrollTicker.Counter, 0);
    EXPECT_EQ(ActiveStory.ScrollOffset, 0);
    EXPECT_TRUE(ActiveStory.Lines[ActiveStory.LineCount - 1].empty());
    EXPECT_LE(ActiveStory.Lines[0].size(), 86u);
    EXPECT_GT(ActiveStory.Lines[0].size(), 41u);

    // Two lines of story: no ticker, but still the gap (three lines).
    m.StoryEN = std::string(60, 'a') + " " + std::string(30, 'b');
    Form().ShowInfoText();
    EXPECT_EQ(ActiveStory.LineCount, 3);
    EXPECT_FALSE(ScrollTicker.Active);

    // An asterism or nothing: an empty title and one empty line (plus the gap).
    ActiveStory.PanelState = 1;
    for (int32_t id : {0, 230}) {
        m.SelectedId = id;
        Form().ShowInfoText();
        EXPECT_TRUE(ActiveStory.Title.empty());
        EXPECT_EQ(ActiveStory.LineCount, 1);
    }
}

TEST_F(SkyFormTest, StartsEvenWhenTheLayoutTextIsBroken) {
    {
        // A typo in the first button's section number.
        std::ifstream in("资源文件/界面描述2.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find("BUTN      2");
        ASSERT_NE(at, std::string::npos);
        text[at + 10] = 'x';
        std::ofstream("资源文件/界面描述2.txt", std::ios::binary | std::ios::trunc) << text;
    }
    fs::remove("Messia2.rxf");
    Restart();
    // Both failures reported; every other loader still ran.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_GT(Sky().StarCount, 0);
    EXPECT_EQ(Form().PopupMenu1->Count(), 6);
    EXPECT_GT(Form().DXImageList.Count(), 0);
    EXPECT_EQ(Form().DXImageList1.Count(), 0);
}

TEST_F(SkyFormTest, AnOptionsFileSpeedOfTwentyOrMoreKeepsTheTickerPeriodPositive) {
    for (int32_t speed : {0, 2, 18, 19, 20, 25, INT32_MIN, INT32_MAX}) {
        SubtitleSpeed = speed;
        Form().FormShow();
        const int64_t want = (20 - static_cast<int64_t>(speed)) * 2;
        EXPECT_EQ(ScrollTicker.Period, std::clamp<int64_t>(want, 1, INT32_MAX)) << speed;
    }
}

TEST_F(SkyFormTest, ScreenButtonsRepeatPressToggleAndStopThroughTheMouse) {
    TCorvela& m = Sky();
    m.ViewAzimuth = 100 * kDeg;
    m.ViewAltitude = 20 * kDeg;
    const int panel = SceneSections[2].Y;
    auto centre = [&](int n) {
        const TButtonRecord& b = SceneButtons[n];
        const TSectionRecord& s = SceneSections[b.Section];
        return std::pair<int, int>{s.X + b.X + b.Width / 2, s.Y + b.Y + b.Height / 2};
    };
    ASSERT_EQ(panel, 432);
    ASSERT_EQ(SceneButtons[16].Kind, bkHoldRepeat);
    ASSERT_EQ(SceneButtons[15].Kind, bkPush);
    // A hover-repeat strip at the sky's left edge.
    TButtonRecord& edge = SceneButtons[29];
    edge = {};
    edge.Section = 1;
    edge.Width = 10;
    edge.Height = 432;
    edge.Kind = bkHoverRepeat;
    edge.Command = cmdTurnLeft;
    edge.RepeatPeriod = 3;
    edge.ZOrder = 5;

    // Holding the look-up button: once at once, then repeats are armed.
    auto [ux, uy] = centre(16);
    Form().FormMouseMove(ux, uy);
    EXPECT_EQ(SceneButtons[16].State & bsHover, bsHover);
    Form().FormMouseDown(0, ux, uy);
    EXPECT_NEAR(m.ViewAltitude / kDeg, 24, 1e-9);
    EXPECT_TRUE(RepeatTicker.Active);
    EXPECT_EQ(RepeatTicker.Command, cmdLookUp);
    EXPECT_EQ(RepeatTicker.Period, SceneButtons[16].RepeatPeriod);
    EXPECT_EQ(SceneButtons[16].State & bsPressed, bsPressed);

    // Sliding onto the push button beside it stops the repeats; releasing
    // there runs nothing.
    auto [px, py] = centre(15);
    Form().FormMouseMove(px, py);
    EXPECT_FALSE(RepeatTicker.Active);
    EXPECT_EQ(SceneButtons[15].State & bsHover, bsHover);
    EXPECT_EQ(SceneButtons[16].State & bsPressed, 0);
    Form().FormMouseUp(0, px, py);
    EXPECT_FALSE(StatusStack[0].Active);

    // A push button runs its command on release.
    Form().FormMouseDown(0, px, py);
    EXPECT_EQ(SceneButtons[15].State & bsPressed, bsPressed);
    EXPECT_FALSE(StatusStack[0].Active);
    Form().FormMouseUp(0, px, py);
    EXPECT_TRUE(StatusStack[0].Active); // 107, one step forward
    EXPECT_EQ(SceneButtons[15].State & bsPressed, 0);

    // The ground toggle acts on the press and flips its look.
    auto [gx, gy] = centre(9);
    Form().FormMouseMove(gx, gy);
    Form().FormMouseDown(0, gx, gy);
    EXPECT_FALSE(m.GroundOn);
    EXPECT_EQ(SceneButtons[9].State & bsPressed, 0);
    Form().FormMouseUp(0, gx, gy);
    EXPECT_FALSE(m.GroundOn);

    // The sky's left edge turns on entry and repeats until the mouse moves on.
    Form().FormMouseMove(5, 200);
    EXPECT_NEAR(m.ViewAzimuth / kDeg, 104, 1e-9);
    EXPECT_TRUE(RepeatTicker.Active);
    EXPECT_EQ(RepeatTicker.Command, cmdTurnLeft);
    Form().FormMouseMove(400, 200);
    EXPECT_FALSE(RepeatTicker.Active);

    // While the panel slides, entering it turns once and arms nothing.
    Form().DoCommand(cmdTogglePanel);
    Form().FormMouseMove(5, 200);
    EXPECT_NEAR(m.ViewAzimuth / kDeg, 108, 1e-9);
    EXPECT_EQ(RepeatTicker.Command, cmdPanelDown);
    EXPECT_EQ(RepeatTicker.State, 2);
}

TEST_F(SkyFormTest, FullScreenOptionFromTheOptionsFileKeepsAn800By600View) {
    {
        std::fstream f("Config.dat", std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(f);
        f.seekp(11368);
        f.put(1);
    }
    Restart();
    ASSERT_TRUE(FullScreen);
    Form().DXDraw->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form().DXDraw.get()));
    EXPECT_TRUE(Form().DXDraw->FullScreen());
    EXPECT_EQ(Form().SkyHeight, 432);
    EXPECT_EQ(Sky().ViewWidth, 800);
    EXPECT_EQ(Sky().ViewHeight, 432);
    EXPECT_EQ(Sky().Zoom, 533);
}

// With full screen saved, the next start on a larger or a smaller screen
// shows the view filling the screen as far as its shape allows, and the
// drawn Exit button ends the program where it is drawn. A desktop narrower
// than 800 pixels ends it with message 18. Each screen runs in a process of
// its own (the offscreen platform with a screen of that size).
class SkyFormScreenDeathTest : public SkyFormTest {
protected:
    // The start in SetUp already sees the screen: its message is kept.
    void SetUp() override {
        messages_ = plat::Application::Instance().SetMessageBoxHook(
            [this](const std::string& text, const std::string&) { Messages.push_back(text); });
        SkyFormTest::SetUp();
    }
    void TearDown() override {
        SkyFormTest::TearDown();
        plat::Application::Instance().SetMessageBoxHook(std::move(messages_));
    }

    // Runs in the process of a screen: ends it with 0 when all is well. That
    // process ends without the fixture's tear-down: it removes its folder.
    void StartFullScreen(QRect expectedView, int width, int height) {
        auto end = [this](int code) {
            in_.reset();
            testsupport::ExitRemoving(code, {dir_});
        };
        auto fail = [&](const std::string& why) {
            std::fprintf(stderr, "%s\n", why.c_str());
            end(1);
        };
        {
            std::fstream f("Config.dat", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(11368);
            f.put(1);
        }
        plat::Application& app = plat::Application::Instance();
        Messages.clear();
        Restart();
        if (expectedView.isEmpty()) {
            if (Messages != std::vector<std::string>{GetResStr(18)} || !app.Terminated())
                fail("no message 18 and end on a narrow desktop");
            end(0);
        }
        plat::SkyWindow& w = *Form().DXDraw;
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) fail("not exposed");
        if (w.size() != QSize(width, height)) fail("window not the screen's size");
        if (w.ViewRect() != expectedView) fail("view not fitted");
        Form().DXTimer1Timer();
        Form().DXTimer1Timer();
        const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);

        // The Exit button as the frame has it, and where the window
        // shows it: the same colours on average.
        const TButtonRecord& exit = SceneButtons[3];
        const TSectionRecord& s = SceneSections[exit.Section];
        const QRect button(s.X + exit.X + 2, s.Y + exit.Y + 2, exit.Width - 4, exit.Height - 4);
        const QRect v = w.ViewRect();
        auto toWindow = [&](QPoint p) {
            return QPoint(v.left() + p.x() * v.width() / 800, v.top() + p.y() * v.height() / 600);
        };
        const QRect drawn(toWindow(button.topLeft()), toWindow(button.bottomRight()));
        auto mean = [](auto pixel, const QRect& r) {
            double sum[3] = {};
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const uint32_t p = pixel(x, y);
                    for (int k = 0; k < 3; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
                }
            const double n = static_cast<double>(r.width()) * r.height();
            return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
        };
        const auto inFrame =
            mean([&](int x, int y) { return Form().BackSurface.pixel(x, y); }, button);
        const auto onScreen = mean([&](int x, int y) { return shown.pixel(x, y); }, drawn);
        for (int k = 0; k < 3; ++k)
            if (std::abs(inFrame[k] - onScreen[k]) > 12) fail("Exit not drawn in place");

        const QPoint centre = drawn.center();
        QTest::mouseMove(&w, centre);
        QTest::mouseClick(&w, Qt::LeftButton, {}, centre);
        if (!app.Terminated()) fail("Exit clicked where drawn did not end the program");
        end(0);
    }

    std::vector<std::string> Messages;

private:
    plat::Application::MessageBoxHook messages_;
};

TEST_F(SkyFormScreenDeathTest, FullScreenFillsTheScreenAndExitWorksWhereDrawn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int width, height;
        QRect view;
    } cases[] = {
        {1024, 768, QRect(0, 0, 1024, 768)},
        {1600, 1200, QRect(0, 0, 1600, 1200)},
        {800, 480, QRect(80, 0, 640, 480)},
        {640, 480, QRect()}, // too narrow
    };
    for (const Case& c : cases) {
        const std::string config = (dir_ / "screen.json").string();
        std::ofstream(config) << R"({"screens":[{"name":"s","x":0,"y":0,"width":)" << c.width
                              << R"(,"height":)" << c.height
                              << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
        const char* old = std::getenv("QT_QPA_PLATFORM");
        const std::string keep = old ? old : "";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
        EXPECT_EXIT(StartFullScreen(c.view, c.width, c.height), testing::ExitedWithCode(0), "")
            << c.width << "x" << c.height;
        if (old)
            setenv("QT_QPA_PLATFORM", keep.c_str(), 1);
        else
            unsetenv("QT_QPA_PLATFORM");
    }
}
