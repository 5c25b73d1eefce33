// The status line's text and the story panel: scroll thumb and ticker rows.
#include "GoldenImage.h"
#include "SkyDrawFixture.h"
#include "UnitCity.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace skyfix;

namespace {

constexpr double Pi = std::numbers::pi;

struct StatusCase {
    const char* what;
    double latitude, longitude, altitude, azimuth; // degrees
    int year, month, state, unit;
    int city;
    // StatusFor converts its result to UTF-8 so it can be compared with these literals.
    const char* expected; // UTF-8
};

// The day is fixed at the 15th and the time at midnight. Only the case's fields vary, and a new
// TFormSky builds the text each time.
std::string StatusFor(const StatusCase& c) {
    TCorvela& m = *SkyModel;
    m.Year = c.year;
    m.Month = c.month;
    m.Day = 15;
    m.Hour = 0;
    m.Minute = 0;
    m.City = c.city;
    m.Latitude = Rad(c.latitude);
    m.Longitude = Rad(c.longitude);
    m.ViewAltitude = Rad(c.altitude);
    m.ViewAzimuth = Rad(c.azimuth);
    StatusStack[0].State = c.state;
    TimeStepUnit = c.unit;
    TimeStepAmount = 1;
    TFormSky f;
    std::string s;
    f.BuildStatusText(s);
    // BuildStatusText writes CP936 bytes.
    return rtl::Cp936ToUtf8(s);
}

} // namespace

TEST(StatusLine, Texts) {
    InitUnitAstro();
    InitUnitStar();
    StatusStack[0].Text = Gb("时间流动，按");
    // One city is stored at index 1. The cases use index 0 and index 2 to show that no city name
    // appears for either.
    CityCount = 1;
    Cities[1].City = Gb("北京");
    // The southern case shows -33.86 as 33.9 and an altitude of -0.2 rad (about -11.46 degrees) as
    // 11 in the below-horizon form. The year 123456 shows as its last five digits. A longitude of
    // 315 east appears as 45 west.
    const StatusCase cases[] = {
        {"example", 40, 116.4, 40, 0, 2002, 12, 1, 1, 0,
         "2002年12月15日 00:00 （北纬40°东经116.4°） 仰角：40° 方向：正南 时间流动，按1分"},
        {"city, days", 40, 116.4, 40, 0, 2002, 12, 1, 2, 1,
         "2002年12月15日 00:00 北京（北纬40°东经116.4°） 仰角：40° 方向：正南 时间流动，按1日"},
        {"years", 40, 116.4, 40, 0, 2002, 12, 1, 3, 0,
         "2002年12月15日 00:00 （北纬40°东经116.4°） 仰角：40° 方向：正南 时间流动，按1年"},
        {"unknown unit, city beyond the list", 40, 116.4, 40, 0, 2002, 12, 1, 4, 2,
         "2002年12月15日 00:00 （北纬40°东经116.4°） 仰角：40° 方向：正南 时间流动，按1"},
        {"go-to: no step", 40, 116.4, 40, 0, 2002, 12, 2, 1, 0,
         "2002年12月15日 00:00 （北纬40°东经116.4°） 仰角：40° 方向：正南 时间流动，按"},
        {"south of the equator, west", -33.86, -45, -0.2 * 180 / Pi, 45, 123456, 3, 2, 1, 0,
         "23456年03月15日 00:00 （南纬33.9°西经45°） 俯角：11° 方向：东偏南45° 时间流动，按"},
        {"an angle past 180 east", 0, 315, 0, 44, -500, 3, 2, 1, 0,
         "-500年03月15日 00:00 （北纬0°西经45°） 仰角：0° 方向：南偏东44° 时间流动，按"},
    };
    for (const StatusCase& c : cases) EXPECT_EQ(StatusFor(c), c.expected) << c.what;

    // The view direction alone.
    const std::pair<double, const char*> directions[] = {
        {0, "方向：正南"},         {44, "方向：南偏东44°"},  {45, "方向：东偏南45°"},
        {90, "方向：正东"},        {100, "方向：东偏北10°"}, {180, "方向：正北"},
        {269, "方向：西偏北1°"},   {270, "方向：正西"},      {350, "方向：南偏西10°"},
        {359.7, "方向：南偏西0°"}, {-30, "方向：南偏西30°"},
    };
    for (auto [azimuth, expected] : directions) {
        // State 2 leaves out the step amount, so only the direction text matters here.
        StatusCase c{"", 40, 116.4, 40, azimuth, 2002, 12, 2, 1, 0, ""};
        const std::string s = StatusFor(c);
        const size_t at = s.find("方向：");
        ASSERT_NE(at, std::string::npos);
        // The direction is cut from its key up to the next space. 359.7 comes out as 0 in the
        // south-west form, and -30 is read as 330.
        EXPECT_EQ(s.substr(at, s.find(' ', at) - at), expected) << azimuth;
    }
}

// The scroll thumb runs down the track as the first shown line moves; with
// five lines or fewer it is put below the screen.
TEST(StoryPanel, ScrollThumb) {
    auto v = MakeSkyView();
    const TButtonRecord& top = SceneButtons[25];
    const TButtonRecord& bottom = SceneButtons[26];
    const TButtonRecord& thumb = SceneButtons[27];
    // These are the thumb's highest and lowest Y positions: just below the top button, and one
    // thumb height above the bottom button.
    const int first = top.Y + top.Height, last = bottom.Y - thumb.Height;
    struct Case {
        int lines, firstLine, y;
    };
    // Each position follows first plus (last - first) times FirstLine over lines minus 1, capped
    // at last. With 11 lines from 9, that is 9/10 of the way.
    const Case cases[] = {{6, 0, first},
                          {6, 5, last},
                          {6, 3, first + (last - first) * 3 / 5},
                          {11, 9, first + (last - first) * 9 / 10},
                          {6, 9, last}, // past the end: held at the bottom
                          {5, 0, 1000},
                          {0, 0, 1000}};
    for (const Case& c : cases) {
        // 84 characters per line less one gives exactly the asked-for line count at width 510.
        // Empty text still makes one line, hence the max below.
        std::string text(84 * c.lines - (c.lines ? 1 : 0), 'a');
        SetStoryText("T", text, 0, 510, 6);
        ASSERT_EQ(ActiveStory.LineCount, std::max(c.lines, 1));
        ActiveStory.Shown = true;
        ActiveStory.PanelState = 1;
        ActiveStory.FirstLine = c.firstLine;
        // LineCount is set to 0 afterwards, since SetStoryText never yields fewer than one line.
        if (c.lines == 0) ActiveStory.LineCount = 0;
        v->Form->DrawStoryPanel();
        EXPECT_EQ(thumb.Y, c.y) << c.lines << " lines from " << c.firstLine;
    }
    // Hidden story: the thumb stays where it was.
    ActiveStory.Shown = false;
    // Writing through SceneButtons changes the same element the const reference thumb reads.
    SceneButtons[27].Y = 77;
    v->Form->DrawStoryPanel();
    EXPECT_EQ(thumb.Y, 77);
}

// With the panel down the ticker shows three rows from FirstLine + 1, the
// text starting over at its end; a text shorter than the extra rows leaves
// them empty.
TEST(StoryPanel, TickerRows) {
    auto v = MakeSkyView();
    UseSubtitles = true;
    SceneSections[2].Y = 564;
    const TButtonRecord& area = SceneButtons[28];
    const int tx = area.X, ty = area.Y;
    const TRect clip{tx + 100, ty + 8, tx + 650, ty + 48};
    auto ticker = [&](int lines, int firstLine, int offset) {
        std::string text;
        // Each entry is 84 characters, the per-line count the scroll-thumb text relies on.
        for (int i = 1; i <= lines; ++i) text += "L" + std::to_string(i) + std::string(82, ' ');
        SetStoryText("T", text, 0, 510, 6);
        ActiveStory.LineCount = lines;
        ActiveStory.Shown = true;
        ActiveStory.PanelState = 2;
        ActiveStory.FirstLine = firstLine;
        ActiveStory.ScrollOffset = offset;
        // The surface is cleared so pixels from the previous call stay out of the cut.
        v->Form->BackSurface.fill(0);
        v->Form->DrawStoryPanel();
        return golden::Cut(v->Form->BackSurface, clip).Pixels;
    };
    auto expected = [&](std::vector<std::string> rows, int offset) {
        Surface s(800, 600);
        Canvas c(s);
        c.Brush.SetStyle(bsClear);
        c.Font.Color = RGB(255, 204, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            c.TextRect(clip, tx + 100, ty + 16 * static_cast<int>(i + 1) - offset, rows[i]);
        return golden::Cut(s, clip).Pixels;
    };
    // FirstLine 7 starts the rows at the eighth line, then wraps to the first and second.
    EXPECT_EQ(ticker(8, 7, 0), expected({"L8", "L1", "L2"}, 0));
    EXPECT_EQ(ticker(8, 2, 9), expected({"L3", "L4", "L5"}, 9));
    EXPECT_EQ(ticker(2, 1, 0), expected({"L2", "L1", "L2"}, 0));
    EXPECT_EQ(ticker(1, 0, 0), expected({"L1"}, 0));
    // Without subtitles only "StoryBack" is drawn.
    UseSubtitles = false;
    EXPECT_EQ(ticker(8, 7, 0), expected({}, 0));
}
