/*
 * Reads a story source of "## <number> <abbreviation>" headers, each followed by a "zh: " and an
 * "en: " line, into Story records, checks them against what the programs can show, and packs
 * stories 1..kStoryCount into one CP936 text. ParseStories enforces only the line syntax, while
 * CheckStories and CheckStory enforce numbering, encoding, size and wrap limits. Pack checks
 * nothing: it converts each Chinese text with Utf8ToCp936 and writes a Chinese line and an English
 * line per number, each ended by CRLF. It therefore relies on the stories having passed
 * CheckStories first.
 */
#include "StoryPack.h"

#include "TextCodec.h"

#include <map>
#include <stdexcept>

namespace storypack {

// Pack writes these two texts for any number from 1 to kStoryCount that no parsed story carries.
const char* const kPlaceholderChinese = "本星座的故事尚未写成。";
const char* const kPlaceholderEnglish = "The story of this constellation is not written yet.";

namespace {

// Drops trailing CR, blanks and tabs, so a CRLF source and stray trailing spaces parse the same as
// clean LF lines.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string where(int line) {
    return "line " + std::to_string(line) + ": ";
}

} // namespace

// Lines are counted from 1, blank lines included, so error messages and sourceLine point at the
// file's own lines. A leading UTF-8 byte order mark is skipped before counting.
std::vector<Story> ParseStories(std::string_view text) {
    std::vector<Story> out;
    int lineNo = 0;
    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trimRight(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (line.empty()) continue;
        if (line.substr(0, 3) == "## ") {
            std::string_view rest = line.substr(3);
            std::size_t sp = rest.find(' ');
            std::string num(rest.substr(0, sp));
            Story s;
            s.sourceLine = lineNo;
            try {
                std::size_t used = 0;
                // The used count rejects a number such as "12a", and catching logic_error covers
                // both invalid_argument and out_of_range. For "## 12" there is no space, so num is
                // the whole "12", the number parses, and the missing abbreviation is reported
                // next.
                s.number = std::stoi(num, &used);
                if (used != num.size()) throw std::invalid_argument(num);
            } catch (const std::logic_error&) {
                throw std::runtime_error(where(lineNo) +
                                         "header needs a story number: " + std::string(line));
            }
            if (sp == std::string_view::npos || rest.substr(sp + 1).empty())
                throw std::runtime_error(where(lineNo) + "header needs an abbreviation");
            s.abbr = std::string(rest.substr(sp + 1));
            out.push_back(std::move(s));
            continue;
        }
        // Any other line that starts with '#' is a comment.
        if (line[0] == '#') continue;
        bool zh = line.substr(0, 4) == "zh: ";
        bool en = line.substr(0, 4) == "en: ";
        if (!zh && !en)
            throw std::runtime_error(where(lineNo) + "expected \"zh: \", \"en: \" or a header");
        if (out.empty()) throw std::runtime_error(where(lineNo) + "text before the first header");
        // Text always goes to the most recent header; a second zh or en line for the same story is
        // refused rather than overwriting the first.
        std::string& field = zh ? out.back().chinese : out.back().english;
        if (!field.empty())
            throw std::runtime_error(where(lineNo) + "story " + std::to_string(out.back().number) +
                                     " has two " + (zh ? "Chinese" : "English") + " texts");
        field = std::string(line.substr(4));
    }
    return out;
}

int WrappedLineCount(std::string_view text, int width) {
    const long L = static_cast<long>(text.size());
    const long w = width;
    long p = 1;
    int n = 0;
    while (p <= L) {
        long last;
        if (p + w >= L) {
            last = L;
        } else {
            last = p + w;
            for (long q = p + w; q >= p + 1; --q)
                if (text[q - 1] == ' ') {
                    last = q;
                    break;
                }
        }
        ++n;
        p = last + 1;
    }
    return n;
}

// Accepts only byte pairs whose lead is 0x81–0xFE and whose trail is 0x40–0xFE other than 0x7F. An
// odd length, or any single byte such as an ASCII letter, digit or blank, fails.
bool IsDoubleByteOnly(std::string_view gb) {
    if (gb.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < gb.size(); i += 2) {
        auto lead = static_cast<unsigned char>(gb[i]);
        auto trail = static_cast<unsigned char>(gb[i + 1]);
        if (lead < 0x81 || lead > 0xFE) return false;
        if (trail < 0x40 || trail == 0x7F || trail > 0xFE) return false;
    }
    return true;
}

// Returns the first problem found, or an empty string when there is none. Encodability is tested
// before Utf8ToCp936 runs, and the byte limit applies to the converted CP936 text, not to the
// UTF-8.
std::string CheckStory(const Story& s) {
    std::string name = "story " + std::to_string(s.number) + " (" + s.abbr + ", line " +
                       std::to_string(s.sourceLine) + "): ";
    if (s.chinese.empty()) return name + "no Chinese text";
    if (s.english.empty()) return name + "no English text";
    if (!rtl::EncodableInCp936(s.chinese))
        return name + "Chinese text has a character CP936 cannot hold";
    std::string gb = rtl::Utf8ToCp936(s.chinese);
    if (!IsDoubleByteOnly(gb))
        return name + "Chinese text must be double-byte characters only "
                      "(full-width punctuation and digits, no ASCII, no blanks)";
    if (gb.size() > kMaxChineseBytes)
        return name + "Chinese text is " + std::to_string(gb.size()) + " bytes, at most " +
               std::to_string(kMaxChineseBytes);
    for (unsigned char c : s.english)
        if (c < 0x20 || c > 0x7E) return name + "English text must be plain printable ASCII";
    int lines = WrappedLineCount(s.english, kEnglishWrapWidth);
    if (lines > kMaxEnglishLines)
        return name + "English text wraps to " + std::to_string(lines) + " lines of " +
               std::to_string(kEnglishWrapWidth) + ", at most " + std::to_string(kMaxEnglishLines);
    return {};
}

// expected is one past the highest number accepted so far. Out-of-range and repeated numbers are
// reported and skipped, while a lower unseen number is reported as out of order but still checked.
// With fillMissing false, numbers 1, 2, 5 report "stories 3..4 missing" and expected becomes 6;
// with it true, gaps are left to Pack.
std::vector<std::string> CheckStories(const std::vector<Story>& stories, bool fillMissing) {
    std::vector<std::string> problems;
    int expected = 1;
    std::map<int, int> seen;
    for (const Story& s : stories) {
        if (s.number < 1 || s.number > kStoryCount) {
            problems.push_back("story number " + std::to_string(s.number) + " out of 1.." +
                               std::to_string(kStoryCount) + " at line " +
                               std::to_string(s.sourceLine));
            continue;
        }
        if (seen.count(s.number)) {
            problems.push_back("story " + std::to_string(s.number) + " given twice, at lines " +
                               std::to_string(seen[s.number]) + " and " +
                               std::to_string(s.sourceLine));
            continue;
        }
        if (s.number < expected)
            problems.push_back("story " + std::to_string(s.number) + " out of order at line " +
                               std::to_string(s.sourceLine));
        else if (s.number > expected && !fillMissing)
            problems.push_back("stories " + std::to_string(expected) + ".." +
                               std::to_string(s.number - 1) + " missing before line " +
                               std::to_string(s.sourceLine));
        seen[s.number] = s.sourceLine;
        if (s.number >= expected) expected = s.number + 1;
        std::string err = CheckStory(s);
        if (!err.empty()) problems.push_back(err);
    }
    if (expected <= kStoryCount && !fillMissing)
        problems.push_back("stories " + std::to_string(expected) + ".." +
                           std::to_string(kStoryCount) + " missing at the end");
    return problems;
}

// A later story with the same number replaces the earlier one in the map, and numbers outside
// 1..kStoryCount are never looked up, so they are not written.
std::string Pack(const std::vector<Story>& stories) {
    std::map<int, const Story*> byNumber;
    for (const Story& s : stories) byNumber[s.number] = &s;
    std::string out;
    for (int n = 1; n <= kStoryCount; ++n) {
        auto it = byNumber.find(n);
        bool have = it != byNumber.end();
        out += rtl::Utf8ToCp936(have ? it->second->chinese : kPlaceholderChinese);
        out += "\r\n";
        out += have ? it->second->english : kPlaceholderEnglish;
        out += "\r\n";
    }
    return out;
}

} // namespace storypack
