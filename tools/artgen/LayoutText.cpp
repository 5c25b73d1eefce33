/*
 * Parses a fixed-column layout text into sections and buttons. ParseLayoutText walks the text line
 * by line and keeps only lines whose first four characters read SECT or BUTN in any case. It cuts
 * each kept line into eight integer fields, a flag column and a name through Columns, and checks
 * every integer with ParseLayoutInteger. Any bad field stops the parse, returns no layout and
 * reports the line.
 */
#include "LayoutText.h"

#include <cctype>

namespace art {

// Accepts optional leading spaces, one sign and then only digits to the end of the field: " -12"
// gives -12, while "12 ", "-" and "" give no value. Magnitudes above 2147483647 are refused,
// negative ones included.
std::optional<int> ParseLayoutInteger(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    if (i >= field.size()) return std::nullopt;
    long value = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return std::nullopt;
        value = value * 10 + (field[i] - '0');
        if (value > 2147483647L) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

namespace {

// Columns count from 1, ranges inclusive; a field cut short by the end of
// the line is what is left of it.
std::string_view Columns(std::string_view line, size_t first, size_t last) {
    // A line shorter than the first column yields an empty field, which ParseLayoutInteger
    // rejects; substr clamps the length, so "abc" at columns 2-10 gives "bc".
    if (line.size() < first) return {};
    size_t len = last - first + 1;
    return line.substr(first - 1, len);
}

std::string TrimText(std::string_view s) {
    // Every byte at or below space counts as blank, control characters included.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

} // namespace

std::optional<Layout> ParseLayoutText(std::string_view text, std::string* error) {
    Layout layout;
    int lineNo = 0;
    size_t pos = 0;
    // lineNo counts every physical line, skipped ones included, so error messages and
    // LayoutButton::line match the text's own line numbers; a last line without a newline is still
    // read.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and lines starting with '-' or a space are skipped before the key is read.
        if (line.empty() || line[0] == '-' || line[0] == ' ') continue;
        std::string key;
        for (size_t i = 0; i < 4 && i < line.size(); ++i)
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        if (key != "SECT" && key != "BUTN") continue;

        const size_t ranges[8][2] = {{8, 11},  {13, 17}, {19, 23}, {25, 29},
                                     {31, 35}, {38, 41}, {44, 47}, {50, 53}};
        int v[9] = {};
        for (int f = 0; f < 8; ++f) {
            auto n = ParseLayoutInteger(Columns(line, ranges[f][0], ranges[f][1]));
            if (!n) {
                if (error)
                    *error = "line " + std::to_string(lineNo) + ": columns " +
                             std::to_string(ranges[f][0]) + "-" + std::to_string(ranges[f][1]) +
                             " hold no integer";
                return std::nullopt;
            }
            v[f] = *n;
        }
        // The flag is set only when column 55 holds exactly "1"; the name comes from columns 57-71
        // with blanks trimmed.
        bool flag = Columns(line, 55, 55) == "1";
        std::string name = TrimText(Columns(line, 57, 71));
        if (key == "SECT") {
            LayoutSection s{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], flag, name};
            layout.sections.push_back(s);
        } else {
            // Buttons carry a ninth integer in columns 73-74; section lines ignore those columns.
            auto rp = ParseLayoutInteger(Columns(line, 73, 74));
            if (!rp) {
                if (error)
                    *error = "line " + std::to_string(lineNo) + ": columns 73-74 hold no integer";
                return std::nullopt;
            }
            LayoutButton b;
            b.section = v[0];
            b.x = v[1];
            b.y = v[2];
            b.width = v[3];
            b.height = v[4];
            b.kind = v[5];
            b.zOrder = v[6];
            b.command = v[7];
            b.visible = flag;
            b.imageName = name;
            b.repeatPeriod = *rp;
            b.line = lineNo;
            layout.buttons.push_back(b);
        }
    }
    return layout;
}

} // namespace art
