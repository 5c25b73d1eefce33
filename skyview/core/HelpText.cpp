/*
 * Parses the CP936 user manual without any window. SplitLines cuts the text into line views, and
 * every other routine walks those views. A line is a comment (leading "-"), a heading (leading
 * "LIST") or body text. BuildContents writes one line per heading, which ReadContents turns into a
 * parent-indexed tree. SectionText counts headings in the same order, skipping comments, so tree
 * node n matches section n + 1.
 */
#include "HelpText.h"

#include "PlatformText.h"
#include "TextCodec.h"

#include <cctype>

namespace help {

namespace {

constexpr size_t kHeadingFirst = 7;  // column 8, counted from 0
constexpr size_t kHeadingLast = 107; // one past column 107

// The cast to unsigned keeps CP936 bytes of 0x80 and above from being read as blanks.
bool IsBlankOrControl(char c) {
    return static_cast<uint8_t>(c) <= ' ';
}

std::string_view TrimEnd(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimEnd(s);
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    return s;
}

} // namespace

// The views point into text, so text must outlive them. For example, "a\r\nb\n" gives "a" and "b",
// with no empty last line, while "a\n\nb" keeps the empty middle line.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line with no line end is still kept.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool IsCommentLine(std::string_view line) {
    return !line.empty() && line[0] == '-';
}

bool IsHeadingLine(std::string_view line) {
    if (line.size() < 4) return false;
    static constexpr char kKey[] = "LIST";
    for (size_t i = 0; i < 4; ++i)
        if (std::toupper(static_cast<unsigned char>(line[i])) != kKey[i]) return false;
    return true;
}

std::string HeadingText(std::string_view line) {
    if (line.size() <= kHeadingFirst) return {};
    // Character boundaries count from column 1: a character across column
    // 107 and 108, or across columns 7 and 8, is dropped whole.
    std::string_view upTo = rtl::Cp936Prefix(line, kHeadingLast);
    size_t from = rtl::Cp936Prefix(line, kHeadingFirst).size();
    // If the 7-byte prefix stops short, for example at 6 bytes, a two-byte character straddles
    // columns 7 and 8, and adding 2 skips past it to byte 8.
    if (from < kHeadingFirst) from += 2;
    // A heading with nothing after column 7, once cut, yields an empty text.
    if (from >= upTo.size()) return {};
    return std::string(TrimEnd(upTo.substr(from)));
}

std::string BuildContents(std::string_view help) {
    std::string out;
    for (std::string_view line : SplitLines(help)) {
        if (IsCommentLine(line) || !IsHeadingLine(line)) continue;
        out += HeadingText(line);
        out += "\r\n";
    }
    return out;
}

// Every line becomes a node, including empty ones, and a line's level counts its leading blanks or
// tabs one each.
std::vector<TContentsNode> ReadContents(std::string_view contents, std::string* error) {
    std::vector<TContentsNode> nodes;
    for (std::string_view line : SplitLines(contents)) {
        int32_t level = 0;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
            ++level;
        }
        TContentsNode node;
        node.Text = std::string(line);
        if (!nodes.empty()) {
            const int32_t last = static_cast<int32_t>(nodes.size()) - 1;
            const int32_t before = nodes[last].Level;
            // A child is only ever one level below its parent, so the levels along any ancestor
            // chain run 0, 1, 2 with no gaps.
            if (level == before) {
                node.Parent = nodes[last].Parent;
            } else if (level == before + 1) {
                node.Parent = last;
            } else if (level < before) {
                // Because of those contiguous levels, this walk stops at the ancestor exactly at
                // `level` before reaching the top. For example, with levels 0, 1, 2 and then 0,
                // the walk goes from node 2 to 1 to 0, and the new node gets parent -1.
                int32_t a = last;
                while (nodes[a].Level > level) a = nodes[a].Parent;
                node.Parent = nodes[a].Parent;
            } else {
                if (error) *error = rtl::msg::InvalidTreeLevel(level, node.Text);
                return nodes;
            }
        }
        // The level is taken from the parent, so the first line is at level 0 whatever its indent.
        node.Level = node.Parent < 0 ? 0 : nodes[node.Parent].Level + 1;
        nodes.push_back(std::move(node));
    }
    // On success *error is cleared, so a non-empty error always means the tree stopped early.
    if (error) error->clear();
    return nodes;
}

// With K of 0 or less, the first heading already exceeds K and the loop breaks, returning an empty
// list. Lines before the first heading never belong to any section.
std::vector<std::string> SectionText(std::string_view help, int32_t K) {
    std::vector<std::string> lines;
    int32_t n = 0;
    bool inside = false;
    for (std::string_view line : SplitLines(help)) {
        if (IsCommentLine(line)) continue;
        if (IsHeadingLine(line)) {
            ++n;
            // The heading after section K ends the search, which skips the rest of the file.
            if (n > K) break;
            if (n == K) {
                lines.emplace_back(Trim(HeadingText(line)));
                lines.emplace_back();
                inside = true;
            }
            continue;
        }
        if (inside) {
            lines.emplace_back(line);
            lines.emplace_back();
        }
    }
    return lines;
}

} // namespace help
