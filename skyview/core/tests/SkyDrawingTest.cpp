// The sky layers and the frame composition on a bare sky: points placed
// straight at screen offsets, pictures of one flat colour per pattern, so a
// pixel tells which picture and pattern lies on top.
#include "GoldenImage.h"
#include "SkyDrawFixture.h"
#include "TextCodec.h"
#include "UnitSkyDraw.h"
#include "uGraphMath.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <vector>

using namespace skyfix;

namespace {

constexpr double Pi = std::numbers::pi;
constexpr uint32_t kYellow = 0xFFFF00;

// Pattern k of each picture is the item's colour with k in the blue channel.
uint32_t Flat(int red, int green, int k) {
    return Xrgb(red, green, 100 + k);
}

TRxfImage Patterns(int w, int h, int n, int red, int green) {
    TRxfImage img = Blank(w * n, h);
    for (int k = 0; k < n; ++k) FillRect(img, k * w, 0, (k + 1) * w, h, Flat(red, green, k));
    return img;
}

TPictureCollection FlatPictures(const std::vector<std::string>& leaveOut = {}) {
    struct Item {
        const char* name;
        int w, h, n, red, green;
    };
    static const Item items[] = {
        {"StarShine", 20, 20, 7, 10, 0},   {"StarBall", 10, 10, 8, 20, 0},
        {"Sun", 100, 100, 1, 30, 0},       {"CloudImg", 20, 20, 1, 40, 0},
        {"BoardList", 46, 43, 8, 50, 0},   {"Ground", 800, 440, 1, 60, 0},
        {"Tree", 46, 46, 11, 70, 0},       {"Panel", 800, 168, 1, 80, 0},
        {"StoryBack", 530, 112, 1, 90, 0}, {"ShowBar", 784, 26, 1, 100, 0},
        {"Comp", 100, 100, 1, 110, 0},     {"Needle", 8, 36, 1, 120, 0},
        {"StarBack", 112, 78, 1, 130, 0},  {"Stick", 24, 16, 1, 140, 0},
        {"Glass", 60, 60, 1, 150, 0},      {"ScrUp", 12, 12, 4, 160, 0},
        {"ScrDown", 12, 12, 4, 170, 0},    {"ScrThumb", 12, 16, 4, 180, 0},
    };
    TRxfWriter w;
    for (const Item& i : items) {
        if (std::find(leaveOut.begin(), leaveOut.end(), i.name) != leaveOut.end()) continue;
        w.Add(i.name, Patterns(i.w, i.h, i.n, i.red, i.green), i.n > 1 ? i.w : 0, 0, 0);
    }
    for (int k = 1; k <= 9; ++k)
        if (std::find(leaveOut.begin(), leaveOut.end(), "Btn" + std::to_string(k)) ==
            leaveOut.end())
            w.Add("Btn" + std::to_string(k), Patterns(26, 20, 4, 200, 10 * k), 26, 20, 0);
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "flat.rxf");
    return c;
}

TPictureCollection FlatObjects() {
    TRxfWriter w;
    w.Add("M42", Patterns(40, 30, 1, 210, 0), 0, 0, 0);
    w.Add("Sun2", Patterns(20, 20, 59, 220, 0), 20, 20, 0);
    w.Add("Sun5", Patterns(20, 20, 1, 230, 0), 0, 0, 0);
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "flat-objects.rxf");
    return c;
}

// A sky model with nothing projected: every table hidden until a test
// places its points; the view 800 x 432.
struct BareSky {
    std::unique_ptr<TFormSky> Form;
    std::vector<std::string> Errors;

    explicit BareSky(const std::vector<std::string>& leaveOut = {}) {
        InitUnitAstro();
        InitUnitStar();
        StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
        SelConstFlags = TSelConstFlags{};
        ActiveStory = TActiveStory{};
        StatusStack[0] = TStatusRecord{};
        UseSubtitles = false;
        NebulaNames = false;
        InitUnitPublic();
        SetLayout();
        for (auto& b : SolarBodies) b.Distance = 1;
        TCorvela& m = *SkyModel;
        for (auto& p : m.Horizon) p = TSkyPoint{};
        for (auto& p : m.Scenery) p = TSkyPoint{};
        m.CenterX = 400;
        m.CenterY = 216;
        m.ViewWidth = 800;
        m.ViewHeight = 432;
        m.DisplayFlags = 0;
        m.StarLimit = 100;
        Form = std::make_unique<TFormSky>();
        Form->DXImageList = FlatPictures(leaveOut);
        Form->DXImageList1 = FlatObjects();
        Form->StoryTextX = 68;
        Form->StoryLineHeight = 16;
        Form->StoryVisibleLines = 5;
        Form->TickerLines = 2;
        Form->OnDrawError = [this](const std::string& e) { Errors.push_back(e); };
    }
    TCorvela& M() { return *SkyModel; }
    Surface& S() { return Form->BackSurface; }

    // A projected point at screen (x, y), shown and in front.
    void Place(TSkyPoint& p, int x, int y, double z = 1) {
        p.X = y - M().CenterY;
        p.Y = M().CenterX - x;
        p.Z = z;
        p.Visible = true;
    }
    void AddStar(int n, int x, int y, int mag, int group = 1, char letter = ' ') {
        TSkyPoint& p = M().Stars[n];
        Place(p, x, y);
        p.Mag = mag;
        p.Group = group;
        p.Letter = letter;
        M().StarCount = std::max(M().StarCount, n);
    }
    // The sky layers alone on a black surface.
    void Sky() {
        S().fill(0);
        Form->DrawSky();
    }
    int CountColour(uint32_t xrgb, const TRect& r = TRect{0, 0, 800, 600}) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Form->BackSurface.pixel(x, y) == xrgb) ++n;
        return n;
    }
    int CountNonBlack(const TRect& r) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (Form->BackSurface.pixel(x, y) != 0) ++n;
        return n;
    }
};

struct RecordingCanvas : TPolylineCanvas {
    struct Step {
        bool Line;
        int X, Y;
    };
    std::vector<Step> Steps;
    void MoveTo(int x, int y) override { Steps.push_back({false, x, y}); }
    void LineTo(int x, int y) override { Steps.push_back({true, x, y}); }
};

} // namespace

TEST(EllipseArc, PointsAndTurns) {
    struct Case {
        int from, to;
        double a, b, rotation;
        size_t steps;
        TPoint first, last;
    };
    const Case cases[] = {
        {0, 90, 10, 5, 0, 91, {110, 100}, {100, 95}},
        {0, 90, 10, 5, Pi / 2, 91, {100, 110}, {105, 100}}, // turned clockwise
        {-10, 190, 10, 10, 0, 201, {110, 102}, {90, 102}},  // the Moon's half circle and spare
        {45, 45, 10, 5, 0, 1, {107, 96}, {107, 96}},        // a move and no line
    };
    for (const Case& c : cases) {
        RecordingCanvas rec;
        DrawEllipseArc(rec, 100, 100, c.from, c.to, c.a, c.b, c.rotation);
        ASSERT_EQ(rec.Steps.size(), c.steps) << c.from << ".." << c.to;
        EXPECT_FALSE(rec.Steps.front().Line);
        for (size_t i = 1; i < rec.Steps.size(); ++i) EXPECT_TRUE(rec.Steps[i].Line);
        EXPECT_EQ((TPoint{rec.Steps.front().X, rec.Steps.front().Y}), c.first);
        EXPECT_EQ((TPoint{rec.Steps.back().X, rec.Steps.back().Y}), c.last);
    }
    RecordingCanvas none;
    DrawEllipseArc(none, 100, 100, 10, 9, 10, 5, 0);
    EXPECT_TRUE(none.Steps.empty());
}

TEST(SkyPatterns, StarShineAndStarBall) {
    const std::pair<int, int> shine[] = {{-20, 0}, {15, 0}, {16, 1}, {22, 1}, {24, 1}, {25, 2},
                                         {34, 2},  {35, 3}, {54, 4}, {64, 5}, {65, 6}, {200, 6}};
    for (auto [mag, f] : shine) EXPECT_EQ(skydraw::StarShinePattern(mag), f) << mag;
    const std::pair<int, int> ball[] = {{-30, 0}, {-20, 0}, {-19, 1}, {-10, 1}, {9, 1},  {10, 2},
                                        {29, 2},  {30, 3},  {45, 4},  {69, 6},  {70, 7}, {100, 7}};
    for (auto [mag, f] : ball) EXPECT_EQ(skydraw::StarBallPattern(mag), f) << mag;
}

// Faint stars are drawn in a first walk, so a bright star lies on top even
// when it comes first in the catalogue; magnitude code 22 is bright.
TEST(SkyLayers, BrightStarsOnTop) {
    BareSky s;
    s.AddStar(1, 100, 100, 22);
    s.AddStar(2, 100, 100, 40);
    s.AddStar(3, 200, 100, 23);
    s.AddStar(4, 200, 100, 45);
    s.AddStar(5, 300, 100, 60); // fainter than the limit below
    s.M().StarLimit = 50;
    s.Sky();
    EXPECT_EQ(s.S().pixel(100, 100), Flat(10, 0, 1));
    EXPECT_EQ(s.S().pixel(200, 100), Flat(10, 0, 4)); // both faint: catalogue order
    EXPECT_EQ(s.S().pixel(300, 100), 0u);
    // Stars outside the view or behind the viewer are not drawn.
    s.AddStar(6, 500, 100, 10);
    s.M().Stars[6].Z = -0.1;
    s.AddStar(7, 800, 100, 10);
    s.Sky();
    EXPECT_EQ(s.S().pixel(500, 100), 0u);
    EXPECT_EQ(s.CountNonBlack(TRect{780, 80, 800, 120}), 0);
}

// Mercury, Venus and Mars nearer than the Sun lie over it; the outer
// planets never do. Without a magnitude limit only the Sun is drawn.
TEST(SkyLayers, PlanetsBeforeAndAfterTheSun) {
    BareSky s;
    TCorvela& m = s.M();
    s.Place(m.Bodies[1], 300, 200);
    s.Place(m.Bodies[5], 290, 200); // Mars
    s.Place(m.Bodies[6], 310, 200); // Jupiter
    s.Place(m.Bodies[3], 300, 220); // Mercury, beyond the Sun
    m.Bodies[5].Mag = 10;
    m.Bodies[6].Mag = -25;
    m.Bodies[3].Mag = 0;
    SolarBodies[1].Distance = 1.0;
    SolarBodies[5].Distance = 0.6;
    SolarBodies[6].Distance = 5.0;
    SolarBodies[3].Distance = 1.3;
    s.Sky();
    const uint32_t sun = Flat(30, 0, 0);
    EXPECT_EQ(s.S().pixel(290, 200), Flat(20, 0, 2));
    EXPECT_EQ(s.S().pixel(310, 200), sun);
    EXPECT_EQ(s.S().pixel(300, 220), sun);
    // Just as near as the Sun: drawn both before and after it.
    SolarBodies[5].Distance = 1.0;
    s.Sky();
    EXPECT_EQ(s.S().pixel(290, 200), Flat(20, 0, 2));
    m.StarLimit = 0;
    s.Sky();
    EXPECT_EQ(s.S().pixel(290, 200), sun);
    EXPECT_EQ(s.CountColour(Flat(20, 0, 0)) + s.CountColour(Flat(20, 0, 2)), 0);
}

// Star numbers and constellation numbers from the files are checked
// before any table is read with them.
TEST(SkyLayers, EntriesOutsideTheTablesAreSkipped) {
    BareSky s;
    TCorvela& m = s.M();
    s.AddStar(1, 100, 100, 10, 1, 'a');
    s.AddStar(2, 200, 100, 10, 150, 'b'); // constellation number beyond the table
    s.AddStar(3, 300, 100, 10, 1, 'c');
    m.StarCount = 2;
    // A record past StarCount that would draw if it were read.
    s.Place(m.Stars[3], 300, 100);
    m.DisplayFlags = dfStarName | dfConst;
    m.StarNames[1].Star = 3;
    m.StarNames[1].Kind = 2;
    m.StarNames[1].NameCN = "X";
    m.StarNames[2].Star = 2;
    m.StarNames[2].Kind = 2;
    m.StarNames[2].NameCN = "XXXX";
    m.ConstLines[1] = {1, 3, 1};
    m.ConstLines[2] = {0, 2, 1};
    StepMarks[0] = TStepMark{};
    StepMarks[0].Star = 3;
    StepMarks[0].WithCircle = 1;
    StepMarks[0].WithName = 1;
    StepMarks[1] = StepMarks[0];
    StepMarks[1].Star = 5000;
    StepMarks[2] = StepMarks[0];
    StepMarks[2].Star = 2;
    StepMarks[2].WithText = 1;
    StepMarks[2].Text = "XXXX";
    StepMarkCount = 3;
    StepLines[0] = TStepLine{3, 2, 0xFFFFFF};
    StepLineCount = 1;
    StepLabels[0].Stars = {3, -7, 9999};
    StepLabels[0].Count = 99;
    StepLabels[0].Text = "X";
    StepLabelCount = 1;
    s.Sky();
    EXPECT_EQ(s.CountNonBlack(TRect{0, 0, 800, 432}),
              2 * 20 * 20); // only the two stars' pictures
    EXPECT_TRUE(s.Errors.empty());

    // Within the table: star 3 is named, marked and joined.
    m.StarCount = 3;
    s.Sky();
    EXPECT_GT(s.CountColour(0xFFFFFF, TRect{280, 80, 340, 120}), 0);
    EXPECT_GT(s.CountColour(ColorRefToXrgb(RGB(150, 150, 0)), TRect{120, 99, 190, 102}), 0);
}

// A segment is drawn when one end is shown and in front and one end (maybe
// the other) is inside the view.
TEST(SkyLayers, FigureSegmentEnds) {
    BareSky s;
    TCorvela& m = s.M();
    m.DisplayFlags = dfConst;
    const uint32_t pen = ColorRefToXrgb(RGB(150, 150, 0));
    s.AddStar(1, 100, 300, 200);
    s.AddStar(2, 900, 300, 200); // in front, outside the view
    m.Stars[1].Z = -0.5;         // inside the view, behind the viewer
    m.ConstLines[1] = {1, 2, 7};
    s.Sky();
    EXPECT_GT(s.CountColour(pen), 500);
    m.Stars[2].Z = -0.5; // neither end in front
    s.Sky();
    EXPECT_EQ(s.CountColour(pen), 0);
    m.Stars[2].Z = 1;
    m.Stars[2].Visible = false; // below the horizon with the ground on
    s.Sky();
    EXPECT_EQ(s.CountColour(pen), 0);
}

// The pictures a frame misses are reported after it in one message naming
// them and saying the program's files are incomplete; the frame goes on
// without them, and later frames do not report them again.
TEST(SkyFrame, MissingPictureReportedOnce) {
    BareSky s({"StarShine", "Btn3"});
    TCorvela& m = s.M();
    s.AddStar(1, 100, 100, 10);
    m.DisplayFlags = dfGround;
    for (int i = 1; i <= HorizonCount; ++i) {
        m.Horizon[i].X = 100;
        m.Horizon[i].Y = 400 - 10 * i;
        m.Horizon[i].Z = 1;
        m.Horizon[i].Visible = true;
    }
    s.Form->HoverId = 99; // a deep-sky entry without a picture
    m.DeepSkyNames[99].NameEN = " M99 ";
    for (int frame = 0; frame < 3; ++frame) s.Form->DrawFrame();
    ASSERT_EQ(s.Errors.size(), 1u);
    const std::string message = rtl::Cp936ToUtf8(s.Errors[0]);
    for (const char* name : {"“StarShine”", "“Btn3”", "“M99”"})
        EXPECT_NE(message.find(name), std::string::npos) << name << " in " << message;
    EXPECT_TRUE(message.ends_with("。程序的文件不完整，请重新安装本程序。")) << message;
    // The layers and parts after the missing ones were drawn.
    EXPECT_EQ(s.S().pixel(5, 216 + 100 + 5), Flat(60, 0, 0));              // ground
    EXPECT_EQ(s.S().pixel(760, 580), Flat(100, 0, 0));                     // status bar
    EXPECT_EQ(s.S().pixel(560 + 3 * 29 + 2, 432 + 110), Flat(200, 40, 0)); // button 4
}

// The lit part of the Moon follows its phase, and the fill never leaves the
// Moon's box, whatever the phase.
TEST(SkyLayers, MoonPhases) {
    BareSky s;
    TCorvela& m = s.M();
    s.Place(m.Bodies[2], 400, 200);
    m.MoonTrack[1].Y = 10; // path running right to left: no tilt
    m.MoonTrack[2].Y = -10;
    s.Place(m.Bodies[1], 100, 100);
    s.Place(m.Bodies[11], 700, 100);
    const TRect box{389, 189, 411, 211};
    struct Case {
        double phase;
        int litLeft, litRight; // yellow pixels in the left and right halves of the disc
    };
    for (int step = 0; step <= 64; ++step) {
        m.MoonPhase = 2 * Pi * step / 64;
        s.Sky();
        EXPECT_EQ(s.CountColour(kYellow) - s.CountColour(kYellow, box), 0) << m.MoonPhase;
    }
    auto halves = [&](double phase) {
        m.MoonPhase = phase;
        s.Sky();
        return std::pair{s.CountColour(kYellow, TRect{389, 189, 398, 211}),
                         s.CountColour(kYellow, TRect{403, 189, 411, 211})};
    };
    EXPECT_EQ(halves(Pi), (std::pair{0, 0})); // new Moon
    auto [fullL, fullR] = halves(0);
    EXPECT_GT(fullL, 60);
    EXPECT_GT(fullR, 60);
    EXPECT_EQ(halves(2 * Pi), (std::pair{fullL, fullR}));
    auto [aL, aR] = halves(Pi / 2);
    auto [bL, bR] = halves(3 * Pi / 2);
    EXPECT_TRUE((aL > 50 && aR == 0 && bL == 0 && bR > 50) ||
                (aR > 50 && aL == 0 && bR == 0 && bL > 50))
        << aL << " " << aR << " " << bL << " " << bR;

    // Without a magnitude limit the Moon shows only near the Sun.
    m.StarLimit = 0;
    EXPECT_EQ(halves(0), (std::pair{0, 0}));
    s.Place(m.Bodies[1], 400 + 15, 200 + 10);
    EXPECT_EQ(halves(0), (std::pair{fullL, fullR}));
}

TEST(SkyLayers, EclipseLook) {
    BareSky s;
    TCorvela& m = s.M();
    s.Place(m.Bodies[2], 400, 200);
    m.MoonTrack[1].Y = 10;
    m.MoonTrack[2].Y = -10;
    m.MoonPhase = 0;
    s.Place(m.Bodies[1], 100, 100, 0.05);
    s.Place(m.Bodies[11], 700, 100);
    s.Sky();
    const int full = s.CountColour(kYellow);
    ASSERT_GT(full, 200);
    struct Case {
        int dx, dy;
        double sunZ;
        bool dark;
    };
    const Case cases[] = {{0, 0, 0.05, true},    // on the Moon: all dark
                          {12, 12, 0.05, false}, // 24 pixels off: a part covered
                          {13, 12, 0.05, false}, // 25 pixels: too far
                          {0, 0, 0.1, false}};   // the Sun not low enough
    for (const Case& c : cases) {
        s.Place(m.Bodies[11], 400 + c.dx, 200 + c.dy);
        s.Place(m.Bodies[1], 100, 100, c.sunZ);
        s.Sky();
        const int lit = s.CountColour(kYellow);
        if (c.dark)
            EXPECT_EQ(lit, 0);
        else if (c.dx + c.dy < 25 && c.sunZ < 0.1)
            EXPECT_LT(lit, full);
        else
            EXPECT_EQ(lit, full);
    }
}

TEST(SkyLayers, GroundStandsOnTheFirstHorizonPointInFront) {
    BareSky s;
    TCorvela& m = s.M();
    m.DisplayFlags = dfGround;
    const uint32_t ground = Flat(60, 0, 0);
    auto horizon = [&](double x, double z) {
        for (int i = 1; i <= HorizonCount; ++i) {
            m.Horizon[i].X = x + i; // only the first in front counts
            m.Horizon[i].Y = 400 - 12 * i;
            m.Horizon[i].Z = z;
        }
    };
    horizon(100, 1);
    m.Horizon[1].Z = 0; // not in front: point 2 gives the height
    s.Sky();
    EXPECT_EQ(s.S().pixel(3, 216 + 102), ground);
    EXPECT_EQ(s.CountColour(ground, TRect{0, 0, 800, 216 + 102}), 0);
    // Trees and boards on their own horizon points, all at the one height.
    m.Scenery[1].Lat = 10; // Horizon[10].Y = 280: x = 400 - 280 - 23
    m.Scenery[1].Kind = 4;
    m.Scenery[51].Lat = 20;
    m.Scenery[51].Kind = 6;
    m.Scenery[51].Mag = 1;
    s.Sky();
    EXPECT_EQ(s.S().pixel(400 - 280 - 23, 216 + 102 - 23), Flat(70, 0, 4));
    EXPECT_EQ(s.S().pixel(400 - 160 - 23, 216 + 102 - 43), Flat(50, 0, 6));
    // The horizon at or below the bottom edge, or no point in front (looking
    // straight up): no ground at all.
    for (auto [x, z] : {std::pair{216.0 - 1, 1.0}, std::pair{50.0, 0.0}, std::pair{50.0, -0.3}}) {
        horizon(x, z);
        s.Sky();
        EXPECT_EQ(s.CountColour(ground) + s.CountColour(Flat(70, 0, 4)) +
                      s.CountColour(Flat(50, 0, 6)),
                  0)
            << x << " " << z;
    }
}

TEST(SkyFrame, BackgroundFollowsDaylightAndHover) {
    BareSky s;
    TCorvela& m = s.M();
    struct Case {
        bool ground, sunUp;
        int hover;
        uint32_t colour;
    };
    const Case cases[] = {{true, true, 0, RGB(0, 0, 50)},
                          {true, true, 201, RGB(0, 0, 0)},
                          {false, true, 0, RGB(0, 0, 0)},
                          {true, false, 0, RGB(0, 0, 0)}};
    for (const Case& c : cases) {
        m.DisplayFlags = c.ground ? dfGround : 0;
        m.Bodies[1].Visible = c.sunUp;
        s.Form->HoverId = c.hover;
        s.Form->DrawFrame();
        EXPECT_EQ(s.Form->BackgroundColor, c.colour);
        EXPECT_EQ(s.S().pixel(400, 5), ColorRefToXrgb(c.colour));
    }
    // A view that cannot be drawn on is left as it was.
    s.S().fill(0x123456);
    s.Form->ViewCanDraw = false;
    s.Form->DrawFrame();
    EXPECT_EQ(s.S().pixel(400, 500), 0x123456u);
}

// The picture frame of a button follows its look bits only.
TEST(SkyFrame, ButtonFramesByState) {
    BareSky s;
    struct Case {
        int kind, state, frame;
    };
    const Case cases[] = {{bkPush, 0, 0}, {bkPush, 1, 1},   {bkPush, 2, 2},
                          {bkPush, 3, 2}, {bkToggle, 3, 3}, {bkToggle, 7, 3},
                          {bkPush, 6, 2}, {bkToggle, 4, 0}, {bkToggle, -1, 3}};
    for (const Case& c : cases) {
        SceneButtons[1].Kind = c.kind;
        SceneButtons[1].State = c.state;
        s.Form->DrawFrame();
        EXPECT_EQ(s.S().pixel(562, 432 + 110), Flat(200, 10, c.frame)) << c.kind << " " << c.state;
    }
    // Hidden buttons are not drawn; a section number from outside the table
    // draws nothing instead of reading past it.
    SceneButtons[1].Visible = false;
    SceneButtons[2].Section = 31;
    s.Form->DrawFrame();
    EXPECT_EQ(s.S().pixel(562, 432 + 110), Flat(80, 0, 0));
    EXPECT_EQ(s.S().pixel(562 + 29, 432 + 110), Flat(80, 0, 0));
}

// Layout places are summed in 64 bits: a panel whose corner and button
// offsets add up beyond what 32 bits hold lies far off the screen, instead of
// wrapping round to where the buttons, dials and story panel usually are.
TEST(SkyFrame, LayoutSumsBeyond32BitsStayOffTheScreen) {
    BareSky s;
    s.Form->DrawFrame();
    const TRect panel{0, 432, 800, 600};
    ASSERT_GT(s.CountNonBlack(panel), 0);
    const int32_t farLeft = std::numeric_limits<int32_t>::min();
    SceneSections[2].X = farLeft;
    for (auto& b : SceneButtons)
        if (b.Section == 2) b.X += farLeft; // each sum wraps to the usual place
    s.Form->DrawFrame();
    EXPECT_EQ(s.CountNonBlack(panel), 0);
}

// Bayer letters stand on the box colour that the rings left, and on none
// when no ring is drawn.
TEST(SkyLayers, BayerLetterBoxes) {
    BareSky s;
    TCorvela& m = s.M();
    s.AddStar(1, 200, 200, 10, 1, 'a');
    const TRect letter{205, 186, 215, 198};
    for (int64_t rings : {int64_t{0}, dfNet, dfEcliptic, dfMilkWay}) {
        m.DisplayFlags = dfAlphaBetName | rings;
        s.S().fill(0x000032);
        s.Form->BackCanvas.Brush.SetStyle(bsClear);
        s.Form->DrawSky();
        EXPECT_EQ(s.CountColour(0, letter) > 0, rings != 0) << rings;
        EXPECT_GT(s.CountColour(0xFFFFFF, letter), 0);
    }
}

TEST(SkyLayers, GridLabelsAndProgrammeLabels) {
    BareSky s;
    TCorvela& m = s.M();
    m.DisplayFlags = dfNet;
    for (int i : {3, 5, 6}) {
        s.Place(m.LabelPos[i], 100 * i, 100, i == 6 ? 0.17 : 0.17364817766693033);
        m.LabelText[i].NameCN = "XX";
    }
    s.Sky();
    EXPECT_EQ(s.CountColour(0xFFFFFF, TRect{300, 100, 320, 112}), 0); // labels 1..4 never
    EXPECT_GT(s.CountColour(0xFFFFFF, TRect{500, 100, 520, 112}), 0); // exactly sin 10 degrees
    EXPECT_EQ(s.CountColour(0xFFFFFF, TRect{600, 100, 620, 112}), 0); // below

    // A label whose stars are all at depth 0 is not drawn; a mark on them is.
    m.DisplayFlags = 0;
    s.AddStar(1, 300, 300, 10);
    s.AddStar(2, 340, 300, 10);
    m.Stars[1].Z = m.Stars[2].Z = 0;
    StepLabels[0] = TStepLabel{};
    StepLabels[0].Stars[0] = 1;
    StepLabels[0].Stars[1] = 2;
    StepLabels[0].Count = 2;
    StepLabels[0].Text = "XX";
    StepLabelCount = 1;
    StepMarks[0] = TStepMark{};
    StepMarks[0].Star = 1;
    StepMarks[0].WithText = 1;
    StepMarks[0].Text = "YY";
    StepMarkCount = 1;
    s.Sky();
    EXPECT_EQ(s.CountColour(0xFFFFFF, TRect{320, 300, 345, 312}), 0);
    EXPECT_GT(s.CountColour(0xFFFFFF, TRect{305, 302, 330, 314}), 0);
    // In front, the label stands at the mean of its stars.
    m.Stars[1].Z = m.Stars[2].Z = 0.5;
    StepMarkCount = 0;
    s.Sky();
    EXPECT_GT(s.CountColour(0xFFFFFF, TRect{320, 300, 345, 312}), 0);
}

// Asterism names are Chinese in both languages; constellation names follow
// the language.
TEST(SkyLayers, LanguageOfNames) {
    BareSky s;
    TCorvela& m = s.M();
    for (TGroupRecord* g : {&m.Constellations[1], &m.Asterisms[1]}) {
        g->HasLabel = true;
        g->NameCN = "\xD6\xD0";
        g->NameEN = "E";
    }
    m.Constellations[1].LabelX = 100;
    m.Constellations[1].LabelY = 100;
    m.Asterisms[1].LabelX = 300;
    m.Asterisms[1].LabelY = 100;
    m.DisplayFlags = dfConstName | dfOfficeName;
    auto shot = [&](int language, const TRect& r) {
        m.Language = language;
        s.Sky();
        return golden::Cut(s.S(), r).Pixels;
    };
    const TRect cst{100, 100, 112, 112}, ast{300, 100, 312, 112};
    EXPECT_NE(shot(0, cst), shot(1, cst));
    EXPECT_EQ(shot(0, ast), shot(1, ast));
}

// The picture under the mouse: a deep-sky entry by its name, a body by its
// number, the Moon at the pattern of its phase; the caption only with the
// option on.
TEST(SkyLayers, HoverPicture) {
    BareSky s;
    TCorvela& m = s.M();
    s.Form->HoverX = 300;
    s.Form->HoverY = 200;
    m.DeepSkyNames[42].NameEN = "M42 ";
    struct Case {
        int hover;
        double phase;
        uint32_t centre;
    };
    const Case cases[] = {
        {42, 0, Flat(210, 0, 0)},
        {205, 0, Flat(230, 0, 0)},
        {202, 0, Flat(220, 0, 0)},
        {202, 2 * Pi, Flat(220, 0, 1)},
        {202, 2 * Pi * 10.4 / 59, Flat(220, 0, 10)},
        {202, 2 * Pi * 29.6 / 59, Flat(220, 0, 30)},
        {0, 0, 0},
        {150, 0, 0}, // no such entry
        {200, 0, 0},
        {211, 0, 0},
    };
    for (const Case& c : cases) {
        s.Form->HoverId = c.hover;
        m.MoonPhase = c.phase;
        s.Sky();
        EXPECT_EQ(s.S().pixel(300, 200), c.centre) << c.hover << " " << c.phase;
    }
    EXPECT_TRUE(s.Errors.empty());
    // The caption stands above the picture on the tooltip colour.
    const TRect above{280, 173, 320, 185};
    s.Form->HoverId = 42;
    s.Sky();
    EXPECT_EQ(s.CountNonBlack(above), 0);
    NebulaNames = true;
    s.Sky();
    EXPECT_GT(s.CountColour(ColorRefToXrgb(RGB(255, 255, 225)), above), 0);
    EXPECT_GT(s.CountColour(0, TRect{280, 173, 298, 185}), 0); // black letters
}

// The selected constellation's or asterism's lines and names take the
// highlight colours; an asterism has no boundary.
TEST(SkyLayers, HighlightColours) {
    BareSky s;
    TCorvela& m = s.M();
    s.AddStar(1, 100, 100, 200, 3);
    s.AddStar(2, 300, 100, 200, 3);
    m.ConstLines[1] = {1, 2, 3};
    m.AsterLines[1] = {1, 2, 3};
    m.Constellations[3].HasLabel = m.Asterisms[3].HasLabel = true;
    m.Constellations[3].NameCN = m.Asterisms[3].NameCN = "XX";
    m.Constellations[3].LabelX = 100;
    m.Constellations[3].LabelY = 200;
    m.Asterisms[3].LabelX = 300;
    m.Asterisms[3].LabelY = 200;
    s.Place(m.Boundaries[1], 500, 300);
    s.Place(m.Boundaries[2], 600, 300);
    s.Place(m.Boundaries[3], 600, 380);
    for (int i = 1; i <= 3; ++i) m.Boundaries[i].Group = 3;
    m.Boundaries[3].Mag = 1;
    const TRect line{150, 99, 250, 102}, cname{100, 200, 124, 212}, aname{300, 200, 324, 212},
        ring{500, 290, 610, 390};
    auto has = [&](const TRect& r, uint32_t colourRef) {
        return s.CountColour(ColorRefToXrgb(colourRef), r) > 0;
    };
    struct Case {
        int64_t flags;
        int selected;
        uint32_t line, cname, aname;
        bool ring;
    };
    const Case cases[] = {
        {dfConst | dfConstName, 0, RGB(150, 150, 0), RGB(255, 255, 255), 0, false},
        {dfConst | dfConstName, 3, RGB(150, 255, 255), RGB(150, 255, 255), 0, true},
        {dfOffice | dfOfficeName, 0, RGB(255, 150, 155), 0, RGB(255, 150, 50), false},
        {dfOffice | dfOfficeName, 203, RGB(255, 200, 100), 0, RGB(255, 200, 100), false},
        {0, 3, 0, 0, 0, true}, // the boundary alone, shown from the start
    };
    for (const Case& c : cases) {
        m.DisplayFlags = c.flags;
        m.SelectedId = c.selected;
        s.Sky();
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.selected);
        if (c.line) {
            EXPECT_TRUE(has(line, c.line));
        }
        if (c.cname) {
            EXPECT_TRUE(has(cname, c.cname));
        }
        if (c.aname) {
            EXPECT_TRUE(has(aname, c.aname));
        }
        if (!c.line) {
            EXPECT_EQ(s.CountNonBlack(line), 0);
        }
        EXPECT_EQ(has(ring, RGB(0, 150, 150)), c.ring);
    }
}
