// The user manual's text format, apart from any window: comment and heading
// lines, the contents list made from the headings, the tree that list
// describes, and the lines one section shows. All text is CP936.
//
// A line beginning with "-" is a comment. A line whose columns 1-4 read
// "LIST" in any case is a heading; its text is columns 8-107, and blanks or
// tabs before the text give its depth in the tree. Sections are numbered
// from 1 in file order; every other line belongs to the heading above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace help {

// The longest help file read, and so the longest contents file: a manual of
// text lines for a read-only memo, which a few megabytes hold many times.
constexpr size_t MaxFileSize = size_t{4} << 20;

// Lines end at LF, CR LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text);

bool IsCommentLine(std::string_view line);
bool IsHeadingLine(std::string_view line);

// Columns 8-107 of a heading line with blanks and control characters
// dropped at the end; leading blanks and tabs are kept. A character cut by
// either column limit is dropped whole, never half of it (a lone lead byte
// ending the line is left for the display to drop).
std::string HeadingText(std::string_view line);

// The contents file of a help text: the heading text of every heading
// line in file order, each line ended by CR LF.
std::string BuildContents(std::string_view help);

struct TContentsNode {
    int32_t Parent = -1; // index of the parent node, -1 at the top
    int32_t Level = 0;   // depth in the tree, 0 at the top
    std::string Text;    // the line without its leading blanks and tabs
};

// The tree of a contents file, nodes in file order (so node n is section
// n + 1). A line's leading blanks and tabs are its level. The first line is
// at the top; then a line at the level of the node before is its sibling,
// one deeper its child, a smaller level the sibling of the ancestor at that
// level. A line deeper than that ends the tree: the nodes before it are
// returned and *error is the platform's message (CP936) naming the level
// and the text.
std::vector<TContentsNode> ReadContents(std::string_view contents, std::string* error);

// What section K shows: its heading text trimmed at both ends, then each of
// its lines unchanged (comments left out), each followed by an empty line.
// Empty when there is no section K.
std::vector<std::string> SectionText(std::string_view help, int32_t K);

} // namespace help
