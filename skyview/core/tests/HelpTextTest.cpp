// The manual's format without a window: headings cut to whole characters,
// the contents file, the level rules of the tree and a section's lines.
#include "HelpText.h"
#include "PlatformText.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

TEST(HelpText, HeadingColumnsNeverKeepHalfACharacter) {
    const std::string zhong = "\xD6\xD0"; // 中
    const std::string wen = "\xCE\xC4";   // 文
    const std::string x99(99, 'x');
    struct Case {
        const char* what;
        std::string line;
        std::string text;
    } cases[] = {
        {"blanks before the text kept, after it dropped", "LIST    \t ab \t\x01", " \t ab"},
        {"exactly 100 bytes", "LIST   " + x99 + "y", x99 + "y"},
        {"longer: cut after 100 bytes", "LIST   " + x99 + "yz", x99 + "y"},
        {"cut inside a character drops it whole", "LIST   " + x99 + zhong, x99},
        {"column 8 inside a character drops it", "LIST  " + zhong + wen, wen},
        {"shorter than column 8", "LIST", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(help::HeadingText(c.line), c.text) << c.what;
}

TEST(HelpText, ContentsListTheHeadingsWithTheirDepth) {
    const std::string helpText = "before\r\n"
                                 "LIST   one  \r\n"
                                 "text\r\n"
                                 "-LIST   a comment\r\n"
                                 "list    two\n"
                                 "LIST   \tthree\r"
                                 "LIS    no\r\n"
                                 " LIST  no\r\n";
    EXPECT_EQ(help::BuildContents(helpText), "one\r\n two\r\n\tthree\r\n");
    EXPECT_EQ(help::BuildContents("no headings\r\n"), "");
}

struct Node {
    int32_t Parent, Level;
    std::string Text;
    bool operator==(const Node&) const = default;
    friend void PrintTo(const Node& n, std::ostream* os) {
        *os << "{" << n.Parent << ", " << n.Level << ", \"" << n.Text << "\"}";
    }
};

std::vector<Node> Tree(const std::string& contents, std::string* error) {
    std::vector<Node> out;
    for (const help::TContentsNode& n : help::ReadContents(contents, error))
        out.push_back({n.Parent, n.Level, n.Text});
    return out;
}

TEST(HelpText, TreeFollowsTheLevelRules) {
    std::string error;
    // The first line is at the top whatever its level; a sibling, a child,
    // a grandchild, then back up two levels.
    EXPECT_EQ(Tree("  a\r\n b\r\n\tc\r\n \td\r\ne\r\n f\r\n", &error),
              (std::vector<Node>{
                  {-1, 0, "a"}, {0, 1, "b"}, {0, 1, "c"}, {2, 2, "d"}, {-1, 0, "e"}, {4, 1, "f"}}));
    EXPECT_EQ(error, "");
    // More than one level deeper: the tree ends there, with what came before.
    EXPECT_EQ(Tree("a\r\n b\r\n   c\r\nd\r\n", &error),
              (std::vector<Node>{{-1, 0, "a"}, {0, 1, "b"}}));
    EXPECT_EQ(error, rtl::msg::Gb("项目“c”的级别（3）无效。"));
    EXPECT_TRUE(Tree("", &error).empty());
    EXPECT_EQ(error, "");
}

TEST(HelpText, SectionShowsTitleAndLinesEachFollowedByAnEmptyLine) {
    const std::string helpText = "never shown\r\n"
                                 "LIST   \t first \r\n"
                                 "a\r\n"
                                 "\r\n"
                                 "-hidden\r\n"
                                 "  indented\r\n"
                                 "list    second\r\n"
                                 "b\r\n";
    EXPECT_EQ(help::SectionText(helpText, 1),
              (std::vector<std::string>{"first", "", "a", "", "", "", "  indented", ""}));
    EXPECT_EQ(help::SectionText(helpText, 2), (std::vector<std::string>{"second", "", "b", ""}));
    EXPECT_TRUE(help::SectionText(helpText, 3).empty());
    EXPECT_TRUE(help::SectionText(helpText, 0).empty());
}

} // namespace
