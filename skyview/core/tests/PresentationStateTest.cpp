#include "UnitPublic.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<std::string> Shown() {
    std::vector<std::string> lines;
    for (int i = 0; i < ActiveStory.LineCount; ++i) lines.push_back(ActiveStory.Lines[i].str());
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(StoryText, FixedByteWidth) {
    ActiveStory = {};
    ActiveStory.Shown = true;
    ActiveStory.PanelState = 2;
    ActiveStory.ScrollOffset = 7;
    ActiveStory.FirstLine = 3;

    // 168 bytes at 510 / 6 = 85 columns, made 84: three lines, the last empty.
    std::string text(168, 'a');
    text[84] = 'b';
    SetStoryText("Title", text, 0, 510, 6);
    Lines lines = Shown();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(84, 'a'));
    EXPECT_EQ(lines[1], "b" + std::string(83, 'a'));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(ActiveStory.FirstLine, 0);
    EXPECT_EQ(ActiveStory.Text, text);
    EXPECT_EQ(ActiveStory.Title, "Title");
    // The panel state is not touched.
    EXPECT_TRUE(ActiveStory.Shown);
    EXPECT_EQ(ActiveStory.PanelState, 2);
    EXPECT_EQ(ActiveStory.ScrollOffset, 7);

    // A cut inside a double-byte character stays where it falls.
    std::string odd = "x" + std::string(40, '\xB0');
    SetStoryText("", odd, 0, 240, 6);
    lines = Shown();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 40u);
    EXPECT_EQ(lines[1], "\xB0");

    // Empty text: one empty line. More than 50 lines: the first 50.
    SetStoryText("", "", 0, 240, 6);
    EXPECT_EQ(Shown(), Lines{""});
    SetStoryText("", std::string(40 * 60, 'z'), 0, 240, 6);
    EXPECT_EQ(ActiveStory.LineCount, 50);
}

TEST(StoryText, WordWrap) {
    struct Case {
        const char* text;
        int width;
        Lines lines;
    };
    const Case cases[] = {
        {"abc d", 18, {"abc ", "d"}},       // w = 3: the blank ends the line
        {"abcdefgh", 18, {"abcd", "efgh"}}, // no blank: hard cuts of w + 1
        {"a", 18, {"a"}},
        {"", 18, {}},
        {"one two three", 42, {"one two ", "three"}}, // w = 7
        {"ab  cd", 12, {"ab ", " cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetStoryText("T", c.text, 1, c.width, 6);
        EXPECT_EQ(Shown(), c.lines);
        EXPECT_EQ(ActiveStory.FirstLine, 0);
    }
    std::string many;
    for (int i = 0; i < 80; ++i) many += "word ";
    SetStoryText("", many, 1, 30, 6);
    EXPECT_EQ(ActiveStory.LineCount, 50);
    EXPECT_EQ(ActiveStory.Lines[49].str(), "word ");
}

TEST(StoryText, OtherModesAndDegenerateWidthsOnlySetTitleAndText) {
    SetStoryText("Old", "one two", 1, 240, 6);
    ActiveStory.LineCount = 2;
    for (auto [mode, width, chars] :
         {std::tuple{2, 240, 6}, std::tuple{0, 6, 6}, std::tuple{0, 240, 0}, std::tuple{1, 0, 6}}) {
        SetStoryText("New", "text", mode, width, chars);
        EXPECT_EQ(ActiveStory.Title, "New");
        EXPECT_EQ(ActiveStory.Text, "text");
        EXPECT_TRUE(ActiveStory.Lines[0].empty());
        EXPECT_EQ(ActiveStory.LineCount, 2);
    }
}

TEST(Tickers, FireEveryPeriodTicks) {
    TTicker t{true, 1, 1012, 0, 4};
    std::vector<int> fired;
    for (int tick = 1; tick <= 12; ++tick)
        if (TickTicker(t)) fired.push_back(tick);
    EXPECT_EQ(fired, (std::vector<int>{4, 8, 12}));
    EXPECT_EQ(t.Counter, 12); // never reset on firing
    // A broken period fires on every tick instead of dividing by zero.
    TTicker broken{true, 1, 1012, 0, 0};
    EXPECT_TRUE(TickTicker(broken));
    TTicker late{true, 1, 1, 2147483647, 1};
    EXPECT_TRUE(TickTicker(late)); // wraps
}

TEST(StepOverlay, RecordLayouts) {
    ByteWriter w;
    overlay::Write(w, TStepHighlight{});
    EXPECT_EQ(w.size(), 24u);
    overlay::Write(w, TStepMark{});
    EXPECT_EQ(w.size(), 24u + 532u);
    overlay::Write(w, TStepLine{});
    EXPECT_EQ(w.size(), 24u + 532u + 12u);
    TStepLabel label;
    label.Stars[19] = 0x01020304;
    label.Count = 3;
    label.Text = "Belt";
    ByteWriter lw;
    overlay::Write(lw, label);
    ASSERT_EQ(lw.size(), 340u);
    EXPECT_EQ(lw.data()[76], 0x04);
    EXPECT_EQ(lw.data()[80], 3);
    EXPECT_EQ(lw.data()[84], 4);
    EXPECT_EQ(lw.data()[85], 'B');
    TStepMark mark;
    mark.Star = 1713;
    mark.WithName = 1;
    mark.Text = "M";
    ByteWriter mw;
    overlay::Write(mw, mark);
    EXPECT_EQ(mw.data()[12], 1);
    EXPECT_EQ(mw.data()[20], 1);
    EXPECT_EQ(mw.data()[21], 'M');
    ByteReader r(mw.data());
    TStepMark back;
    overlay::Read(r, back);
    EXPECT_EQ(back.Star, 1713);
    EXPECT_EQ(back.Text, "M");
}

TEST(StepOverlay, IsStepHighlighted) {
    StepHighlightCount = 0;
    for (int kind = 1; kind <= 5; ++kind) EXPECT_FALSE(IsStepHighlighted(kind, 5));

    StepHighlights[0] = {205, 1, 1, 1, 1, 1}; // asterism 5
    StepHighlights[1] = {5, 0, 1, -1, 0, 1};  // constellation 5: lines only
    StepHighlights[2] = {5, 2, 0, 0, 0, 0};   // a later entry with the name
    StepHighlights[3] = {7, 1, 1, 1, 1, 1};   // beyond the count
    StepHighlightCount = 3;
    struct Case {
        int kind, id;
        bool on;
    };
    const Case cases[] = {
        {5, 5, true},    // entry 205 answers asterism 5
        {1, 205, true},  // ... and kind 1 for id 205, as its flags say
        {1, 5, true},    // lines of constellation 5
        {2, 5, false},   // Bayer 0
        {3, 5, true},    // name from the second entry with Id 5
        {4, 5, false},   // -1 counts as off
        {5, 205, false}, // no entry 405
        {1, 7, false},   // beyond the count
        {6, 5, false},   // unknown kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.id));
        EXPECT_EQ(IsStepHighlighted(c.kind, c.id), c.on);
    }
    // An entry with Id 5 never answers kind 5.
    StepHighlights[0] = {0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(IsStepHighlighted(5, 5));
    // A count beyond the table reads only the table.
    StepHighlightCount = 1000;
    EXPECT_FALSE(IsStepHighlighted(1, 12345));
    StepHighlightCount = -1;
    EXPECT_FALSE(IsStepHighlighted(1, 5));
    StepHighlightCount = 0;
}

TEST(StepOverlay, UnitStartShowsTheBoundary) {
    SelConstFlags = {};
    InitUnitPublic();
    EXPECT_EQ(SelConstFlags.ShowBoundary, 1);
    EXPECT_EQ(SelConstFlags.ShowName, 0);
    ActiveStory.Shown = true;
    HideStory();
    EXPECT_FALSE(ActiveStory.Shown);
    ActiveStory.Shown = true;
    ResetStatus();
    EXPECT_FALSE(ActiveStory.Shown);
}
