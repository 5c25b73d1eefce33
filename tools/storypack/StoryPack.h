// Packs the constellation stories (UTF-8 source) into StoryAll.dat: one
// CP936 Chinese line and one ASCII English line per constellation, CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace storypack {

inline constexpr int kStoryCount = 88;
// The story panel cuts Chinese text every 40 or 84 bytes and shows at most
// 50 lines; English is word-wrapped at 40 characters.
inline constexpr std::size_t kMaxChineseBytes = 1900;
inline constexpr int kEnglishWrapWidth = 40;
inline constexpr int kMaxEnglishLines = 45;

struct Story {
    int number = 0;
    std::string abbr;
    std::string chinese; // UTF-8
    std::string english;
    int sourceLine = 0;
};

// Reads the source format:
//   ## <number> <abbreviation>
//   zh: <Chinese paragraph on one line>
//   en: <English paragraph on one line>
// Blank lines and lines starting with "#" (other than headers) are ignored.
// Throws std::runtime_error naming the line on malformed input.
std::vector<Story> ParseStories(std::string_view text);

// Number of display lines the story panel's English word wrap gives for
// the text at the given width (same rule as the panel: break after the last
// blank within reach, hard cut of width + 1 characters without one).
int WrappedLineCount(std::string_view text, int width);

// True when the CP936 bytes are whole two-byte characters only.
bool IsDoubleByteOnly(std::string_view cp936);

// Empty when the story keeps every limit, else a message saying which.
std::string CheckStory(const Story& story);

// Checks numbering (1..kStoryCount, in order, none twice) and every story;
// returns all problems found, empty when the set can be packed. When
// fillMissing is set, absent numbers are not a problem (Pack fills them).
std::vector<std::string> CheckStories(const std::vector<Story>& stories, bool fillMissing);

// The placeholder texts used for absent stories when filling is allowed.
extern const char* const kPlaceholderChinese; // UTF-8
extern const char* const kPlaceholderEnglish;

// The bytes of StoryAll.dat. Call only on a set CheckStories accepts.
std::string Pack(const std::vector<Story>& stories);

} // namespace storypack
