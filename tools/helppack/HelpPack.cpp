/*
 * Checks and packs the UTF-8 manual source for the help viewer. CheckHelpSource first tests each
 * line on its own: it must convert to CP936, must not come before the first heading, and a heading
 * must have its text in column 8, no longer than 100 bytes, and not blank. Only when every line
 * passes does it build the contents tree through help::BuildContents and help::ReadContents, and
 * it asks that tree for more than one level. PackHelp does no checking: it converts each line to
 * CP936 and ends it with CR LF.
 */
#include "HelpPack.h"

#include "HelpText.h"
#include "TextCodec.h"

#include <algorithm>

namespace helppack {

namespace {

// Index 7 is column 8. Columns 5 to 7 of a heading line must be blanks.
constexpr size_t kHeadingTextFirst = 7; // column 8, from 0
constexpr size_t kHeadingTextMax = 100; // bytes the viewer keeps

std::string Line(int n, const std::string& what) {
    return "line " + std::to_string(n) + ": " + what;
}

} // namespace

std::vector<std::string> CheckHelpSource(std::string_view utf8) {
    std::vector<std::string> problems;
    int lineNo = 0;
    bool seenHeading = false;
    for (std::string_view line : help::SplitLines(utf8)) {
        ++lineNo;
        // A line that cannot be converted gets this one message and no further checks, since the
        // heading tests below work on the CP936 bytes.
        if (!rtl::EncodableInCp936(line)) {
            problems.push_back(Line(lineNo, "has characters GB2312 cannot hold"));
            continue;
        }
        const std::string gb = rtl::Utf8ToCp936(line);
        if (help::IsCommentLine(gb)) continue;
        if (!help::IsHeadingLine(gb)) {
            if (!seenHeading) problems.push_back(Line(lineNo, "comes before the first heading"));
            continue;
        }
        seenHeading = true;
        // Worked cases: "LISTb" is 5 bytes, under 7, so it is refused. In "LIST   a" the first
        // non-blank from index 4 is at 7, so it is accepted. In "LIST    b" it is at 8, which is
        // also accepted. Length counts bytes from index 7, so a line of 107 bytes passes and one
        // of 108 fails. A tab at index 7 passes the column test and is then caught as "no text".
        if (gb.size() < kHeadingTextFirst ||
            gb.find_first_not_of(' ', 4) < std::min(gb.size(), kHeadingTextFirst))
            problems.push_back(Line(lineNo, "heading text must start in column 8"));
        else if (gb.size() - kHeadingTextFirst > kHeadingTextMax)
            problems.push_back(Line(lineNo, "heading text is longer than 100 bytes"));
        else if (gb.find_first_not_of(" \t", kHeadingTextFirst) == std::string::npos)
            problems.push_back(Line(lineNo, "heading has no text"));
    }
    if (!seenHeading) problems.push_back("the manual has no heading");
    // The contents tree is built only from a source whose lines all passed, so its errors never
    // repeat a per-line message.
    if (!problems.empty()) return problems;

    std::string error;
    // ReadContents reports in CP936. The error is converted back to UTF-8 for the caller.
    auto nodes = help::ReadContents(help::BuildContents(rtl::Utf8ToCp936(utf8)), &error);
    if (!error.empty()) {
        problems.push_back("contents: " + rtl::Cp936ToUtf8(error));
    } else if (std::none_of(nodes.begin(), nodes.end(),
                            [](const help::TContentsNode& n) { return n.Level > 0; })) {
        problems.push_back("contents: the headings have only one level");
    }
    return problems;
}

std::string PackHelp(std::string_view utf8) {
    std::string out;
    // The lines come without their ends, so LF and CR LF sources pack to the same bytes.
    for (std::string_view line : help::SplitLines(utf8)) {
        out += rtl::Utf8ToCp936(line);
        out += "\r\n";
    }
    return out;
}

} // namespace helppack
