// The screen layout text: its columns, and the buttons the rest of the sky
// view relies on by number.
#include "LayoutText.h"
#include "Collections.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using namespace art;

namespace {

// The source folder is taken from CORVELA_SOURCE_DIR when it is set, and from the build-time
// CORVELA_TEST_SOURCE_DIR otherwise. The file is converted to CP936 because those are the bytes
// ParseLayoutText is handed here.
std::string LayoutGb() {
    const char* src = std::getenv("CORVELA_SOURCE_DIR");
    fs::path dir = src ? fs::path(src) : fs::path(CORVELA_TEST_SOURCE_DIR);
    return rtl::Utf8ToCp936(ReadText(dir / "resources/layout/界面描述2.txt"));
}

// A parse failure is recorded with the parser's message. An empty Layout is then returned, so the
// callers' size assertions stop the test rather than index past the end.
Layout TheLayout() {
    std::string err;
    auto l = ParseLayoutText(LayoutGb(), &err);
    EXPECT_TRUE(l.has_value()) << err;
    return l.value_or(Layout{});
}

} // namespace

TEST(LayoutText, EveryRecordLineReachesItsLastColumn) {
    std::string text = LayoutGb();
    // The text must convert back to UTF-8 as characters that CP936 can hold.
    ASSERT_TRUE(rtl::EncodableInCp936(rtl::Cp936ToUtf8(text)));
    size_t pos = 0;
    int sect = 0, butn = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        // The last line may lack a newline. Then end is npos, substr takes the rest, and pos jumps
        // to the end to close the loop.
        pos = end == std::string::npos ? text.size() : end + 1;
        // rfind(x, 0) == 0 tests for a prefix, and it is case-sensitive. The parser itself also
        // accepts lower-case keywords.
        if (line.rfind("SECT", 0) == 0) {
            ++sect;
            EXPECT_GE(line.size(), 53u) << line;
        } else if (line.rfind("BUTN", 0) == 0) {
            ++butn;
            // A button line needs 73 or 74 columns. As the next test shows, 72 columns leave out
            // the period and 73 hold a one-digit period.
            EXPECT_GE(line.size(), 73u) << line;
            EXPECT_LE(line.size(), 74u) << "nothing is read after column 74: " << line;
        } else if (!line.empty()) {
            // Everything else must be a comment or a skipped keyword.
            EXPECT_TRUE(line[0] == '-' || line.rfind("SCEN", 0) == 0) << line;
        }
    }
    EXPECT_EQ(sect, 2);
    // Buttons are looked up by fixed number up to 28, and the compiled tables have 30 slots.
    EXPECT_GE(butn, 28) << "the fixed numbers run to 28";
    EXPECT_LE(butn, 30) << "the tables hold 30 buttons";
}

TEST(LayoutText, ColumnRulesRefuseBrokenFields) {
    const std::string good =
        "BUTN      2   634     6    36    24     1    10   301 1 BtnHelp          0";
    // The sample line is exactly 74 columns, so substr(0, 72) removes both period columns.
    ASSERT_EQ(good.size(), 74u);
    struct Case {
        const char* what;
        std::string line;
        bool ok;
    };
    // The two number cases replace columns 13 to 17, the right-aligned "  634". This shows that a
    // field must end in its last column and hold only digits or blanks.
    const Case cases[] = {
        {"as written", good, true},
        {"lower-case keyword", "butn" + good.substr(4), true},
        {"72 columns: period missing", good.substr(0, 72), false},
        {"73 columns: one-digit period", good.substr(0, 72) + "5", true},
        {"number followed by a blank", good.substr(0, 12) + " 634 " + good.substr(17), false},
        {"letter in a number", good.substr(0, 12) + "  6x4" + good.substr(17), false},
    };
    for (const Case& c : cases) {
        std::string err;
        auto l = ParseLayoutText(c.line + "\n", &err);
        EXPECT_EQ(l.has_value(), c.ok) << c.what << ": " << err;
        // The button count is checked only when the line was expected to be accepted and was.
        if (l && c.ok) {
            EXPECT_EQ(l->buttons.size(), 1u) << c.what;
        }
    }
    // Comments and a leading blank hide a keyword.
    auto l = ParseLayoutText("-" + good + "\n " + good + "\n", nullptr);
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->buttons.empty());
}

TEST(LayoutText, SectionsAreTheSkyAndThePanel) {
    Layout l = TheLayout();
    ASSERT_GE(l.sections.size(), 2u);
    const LayoutSection& sky = l.sections[0];
    const LayoutSection& panel = l.sections[1];
    EXPECT_EQ(std::vector<int>({sky.scene, sky.x, sky.y, sky.width, sky.height}),
              std::vector<int>({1, 0, 0, 800, 432}));
    EXPECT_EQ(std::vector<int>({panel.scene, panel.x, panel.y, panel.width, panel.height}),
              std::vector<int>({1, 0, 432, 800, 168}));
    // The sky ends at y 432 and the panel starts there. This test, and the sky-pick test below,
    // take the lower zOrder as the one that wins.
    EXPECT_LT(panel.zOrder, sky.zOrder) << "the panel must win the shared row y 432";
}

TEST(LayoutText, FixedButtonsHaveTheirRoles) {
    Layout l = TheLayout();
    ASSERT_GE(l.buttons.size(), 28u);
    // Buttons are numbered from 1, so button n is at index n - 1. B returns a copy.
    auto B = [&](int n) { return l.buttons[n - 1]; };
    struct Want {
        int number, section, kind, command; // kind or command -1: any
    };
    const Want wants[] = {
        {6, 2, 2, 101}, {7, 2, 2, 102}, {9, 2, 2, 105},  {10, 2, 2, 104}, {17, 2, 6, 7},
        {18, 2, 6, 8},  {19, 1, 6, 9},  {20, 2, -1, -1}, {21, 2, -1, -1}, {25, 2, 5, 13},
        {26, 2, 5, 14}, {27, 2, 9, 21}, {28, 1, -1, -1},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE("button " + std::to_string(w.number));
        EXPECT_EQ(B(w.number).section, w.section);
        if (w.kind >= 0) {
            EXPECT_EQ(B(w.number).kind, w.kind);
        }
        if (w.command >= 0) {
            EXPECT_EQ(B(w.number).command, w.command);
        }
    }
    // The sky pick covers the whole sky and loses to every other sky button.
    EXPECT_EQ(std::vector<int>({B(19).x, B(19).y, B(19).width, B(19).height}),
              std::vector<int>({0, 0, 800, 432}));
    // Buttons with zOrder 9999 or more are left out, because the ticker check below treats that
    // value as never taking the mouse.
    for (int n = 1; n <= int(l.buttons.size()); ++n) {
        if (n != 19 && B(n).section == 1 && B(n).zOrder < 9999) {
            EXPECT_GT(B(19).zOrder, B(n).zOrder) << n;
        }
    }
    // The dial's click centre is the telescope pivot (+56, +39).
    EXPECT_EQ(B(18).width / 2, 56);
    EXPECT_EQ(B(18).height / 2, 39);
    // The scroll thumb leaves a track: bottom > top.
    int top = B(25).y + B(25).height, bottom = B(26).y - B(27).height;
    EXPECT_GT(bottom, top);
    // The ticker lies above the slid-down panel and never takes the mouse.
    EXPECT_LE(B(28).y + 48, 564);
    EXPECT_GE(B(28).zOrder, 9999);
}

// Kinds 1, 2, 4, 5 and 6 are the ones whose command is collected. Each listed command needs at
// least one such button.
TEST(LayoutText, EveryButtonOnlyCommandHasAButton) {
    Layout l = TheLayout();
    std::set<int> commands;
    for (const LayoutButton& b : l.buttons)
        if (b.kind == 1 || b.kind == 2 || b.kind == 4 || b.kind == 5 || b.kind == 6)
            commands.insert(b.command);
    for (int c : {301, 302, 303, 304, 103, 106, 107, 108, 109, 110, 111, 201, 202, 203, 204})
        EXPECT_TRUE(commands.count(c)) << "no button for command " << c;
}

TEST(LayoutText, PanelButtonsFitAndDoNotOverlap) {
    Layout l = TheLayout();
    std::vector<const LayoutButton*> shown;
    for (const LayoutButton& b : l.buttons) {
        // at() throws if a button names a section outside the parsed ones.
        const LayoutSection& s = l.sections.at(b.section - 1);
        // Sky buttons of kind 0 are left out of the bounds check. Every panel button, and every
        // sky button of another kind, must lie within its section.
        if (b.section == 2 || b.kind != 0) {
            EXPECT_GE(b.x, 0) << b.line;
            EXPECT_LE(b.x + b.width, s.width) << b.line;
            EXPECT_LE(b.y + b.height, s.height) << b.line;
        }
        // The thumb moves every frame and starts where the upper end stops.
        if (b.visible && b.kind != 9) shown.push_back(&b);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const LayoutButton &a = *shown[i], &b = *shown[j];
            if (a.section != b.section) continue;
            // The comparisons are strict, so a shared edge counts as overlap. For a.x 0 with width
            // 10 and b.x 10, 10 < 10 is false, and a one-pixel gap is needed.
            bool apart = a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y ||
                         b.y + b.height < a.y;
            EXPECT_TRUE(apart) << "lines " << a.line << " and " << b.line << " overlap";
        }
}
