/*
 * Runs CheckHelpSource and PackHelp on small inline sources, and CheckHelpSource on the manual
 * shipped in the source tree. Each broken source is expected to produce exactly one message, which
 * shows that one fault does not cascade.
 */
#include "HelpPack.h"
#include "RecordIO.h"
#include "TextCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// The headings have their text in column 8. The second has one more blank, which puts it one level
// down, so this source passes the tree check.
const char* const kGood = "-- a comment\n"
                          "LIST   总论\n"
                          "第一节的正文。\n"
                          "LIST    细节\n"
                          "第二节。\n";

TEST(HelpPack, ConvertsToGb2312WithCrLfAndKeepsComments) {
    EXPECT_TRUE(helppack::CheckHelpSource(kGood).empty());
    std::string packed = helppack::PackHelp(std::string(kGood));
    EXPECT_EQ(packed, rtl::Utf8ToCp936("-- a comment\r\nLIST   总论\r\n第一节的正文。\r\n"
                                       "LIST    细节\r\n第二节。\r\n"));
    // A source with CR LF gives the same file.
    EXPECT_EQ(helppack::PackHelp("LIST   a\r\nb\r\n"), helppack::PackHelp("LIST   a\nb\n"));
}

TEST(HelpPack, RefusesWhatTheViewerWouldShowWrong) {
    const std::string hundred(100, 'x');
    struct Case {
        const char* what;
        std::string source;
        const char* message; // part of the one expected message
    } cases[] = {
        {"not in GB2312", "LIST   a\nLIST    b\n\U0001F600\n", "line 3: has characters"},
        {"text before the first heading", "intro\nLIST   a\nLIST    b\n",
         "line 1: comes before the first heading"},
        {"heading text not in column 8", "LIST   a\nLISTb\nLIST    c\n", "line 2: heading text"},
        {"empty heading", "LIST   a\nLIST   \t \nLIST    c\n", "line 2: heading has no text"},
        {"heading of 101 bytes", "LIST   a\nLIST    " + hundred + "\n",
         "line 2: heading text is longer"},
        {"two levels down at once", "LIST   a\nLIST     b\n", "级别（2）无效"},
        {"one level only", "LIST   a\nLIST   b\n", "only one level"},
        {"no heading at all", "", "no heading"},
    };
    for (const Case& c : cases) {
        auto problems = helppack::CheckHelpSource(c.source);
        // Exactly one message is expected. The tree check runs only when the line checks pass, so
        // a line fault never adds a tree message.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find(c.message), std::string::npos) << c.what << ": " << problems[0];
    }
    // A heading of exactly 100 bytes is kept whole.
    EXPECT_TRUE(helppack::CheckHelpSource("LIST   a\nLIST   " + hundred + "\nLIST    b\n").empty());
}

// The shipped manual: every section reachable from its tree, the tree of
// more than one level, and no heading cut by the viewer.
TEST(HelpPack, ShippedManualPassesItsOwnChecks) {
    // This is an assertion because, unlike the layout tests, there is no fallback source folder.
    const char* source = std::getenv("CORVELA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    auto bytes = rtl::ReadWholeFile(std::filesystem::path(source) / "data/help/帮助.txt", 1 << 20);
    std::string text(bytes.begin(), bytes.end());
    auto problems = helppack::CheckHelpSource(text);
    // The streamed message is only built when the expectation fails, so front() is reached only
    // when at least one problem exists.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

} // namespace
