/*
 * Tests the story packer at three levels. The parser and the wrap, byte and limit checks are
 * called directly on small Story values built with story and repeat. The built storypack
 * executable is run on generated sources through std::system, to show that a refused source leaves
 * no output. The StoryAll.dat in the folder named by CORVELA_RUN_DIR is split by readPackedLines
 * and checked for CR LF line ends, panel limits and constellation order against kNames. The tool
 * test needs the STORYPACK_EXE macro and a POSIX shell, and the PackedStories fixture stops in
 * SetUp when the variable or the file is absent.
 */
#include "StoryPack.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace storypack;

namespace {

// Returns s concatenated n times, and an empty string for zero or negative n, so tests can build
// texts of an exact length: repeat("星", 951) is 951 characters.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Builds a Story with a fixed abbreviation and source line, so checks that look only at the texts
// and the number can be driven from one call.
Story story(std::string zh, std::string en, int number = 1) {
    Story s;
    s.number = number;
    s.abbr = "And";
    s.chinese = std::move(zh);
    s.english = std::move(en);
    s.sourceLine = 1;
    return s;
}

// Both texts pass CheckStory, as the first case of AcceptsTextsAtTheLimits shows, so later cases
// change one side and keep the other good.
const std::string kGoodZh = "仙女座是秋夜的星座，α星与飞马座共用。";
const std::string kGoodEn = "Andromeda is an autumn constellation.";

// Constellation order of the catalogue (alphabetical by IAU abbreviation,
// case folded); Chinese names without the final character of "...座".
struct Name {
    const char* abbr;
    const char* zh;
    const char* en;
};
// The bound kStoryCount makes a list with too many entries fail to compile; index n - 1 holds
// constellation n, as FollowTheConstellationOrder reads it.
const Name kNames[kStoryCount] = {{"And", "仙女", "Andromeda"},
                                  {"Ant", "唧筒", "Antlia"},
                                  {"Aps", "天燕", "Apus"},
                                  {"Aql", "天鹰", "Aquila"},
                                  {"Aqr", "宝瓶", "Aquarius"},
                                  {"Ara", "天坛", "Ara"},
                                  {"Ari", "白羊", "Aries"},
                                  {"Aur", "御夫", "Auriga"},
                                  {"Boo", "牧夫", "Bootes"},
                                  {"Cae", "雕具", "Caelum"},
                                  {"Cam", "鹿豹", "Camelopardalis"},
                                  {"Cap", "摩羯", "Capricornus"},
                                  {"Car", "船底", "Carina"},
                                  {"Cas", "仙后", "Cassiopeia"},
                                  {"Cen", "半人马", "Centaurus"},
                                  {"Cep", "仙王", "Cepheus"},
                                  {"Cet", "鲸鱼", "Cetus"},
                                  {"Cha", "蝘蜓", "Chamaeleon"},
                                  {"Cir", "圆规", "Circinus"},
                                  {"CMa", "大犬", "Canis Major"},
                                  {"CMi", "小犬", "Canis Minor"},
                                  {"Cnc", "巨蟹", "Cancer"},
                                  {"Col", "天鸽", "Columba"},
                                  {"Com", "后发", "Coma Berenices"},
                                  {"CrA", "南冕", "Corona Australis"},
                                  {"CrB", "北冕", "Corona Borealis"},
                                  {"Crt", "巨爵", "Crater"},
                                  {"Cru", "南十字", "Crux"},
                                  {"Crv", "乌鸦", "Corvus"},
                                  {"CVn", "猎犬", "Canes Venatici"},
                                  {"Cyg", "天鹅", "Cygnus"},
                                  {"Del", "海豚", "Delphinus"},
                                  {"Dor", "剑鱼", "Dorado"},
                                  {"Dra", "天龙", "Draco"},
                                  {"Equ", "小马", "Equuleus"},
                                  {"Eri", "波江", "Eridanus"},
                                  {"For", "天炉", "Fornax"},
                                  {"Gem", "双子", "Gemini"},
                                  {"Gru", "天鹤", "Grus"},
                                  {"Her", "武仙", "Hercules"},
                                  {"Hor", "时钟", "Horologium"},
                                  {"Hya", "长蛇", "Hydra"},
                                  {"Hyi", "水蛇", "Hydrus"},
                                  {"Ind", "印第安", "Indus"},
                                  {"Lac", "蝎虎", "Lacerta"},
                                  {"Leo", "狮子", "Leo"},
                                  {"Lep", "天兔", "Lepus"},
                                  {"Lib", "天秤", "Libra"},
                                  {"LMi", "小狮", "Leo Minor"},
                                  {"Lup", "豺狼", "Lupus"},
                                  {"Lyn", "天猫", "Lynx"},
                                  {"Lyr", "天琴", "Lyra"},
                                  {"Men", "山案", "Mensa"},
                                  {"Mic", "显微镜", "Microscopium"},
                                  {"Mon", "麒麟", "Monoceros"},
                                  {"Mus", "苍蝇", "Musca"},
                                  {"Nor", "矩尺", "Norma"},
                                  {"Oct", "南极", "Octans"},
                                  {"Oph", "蛇夫", "Ophiuchus"},
                                  {"Ori", "猎户", "Orion"},
                                  {"Pav", "孔雀", "Pavo"},
                                  {"Peg", "飞马", "Pegasus"},
                                  {"Per", "英仙", "Perseus"},
                                  {"Phe", "凤凰", "Phoenix"},
                                  {"Pic", "绘架", "Pictor"},
                                  {"PsA", "南鱼", "Piscis Austrinus"},
                                  {"Psc", "双鱼", "Pisces"},
                                  {"Pup", "船尾", "Puppis"},
                                  {"Pyx", "罗盘", "Pyxis"},
                                  {"Ret", "网罟", "Reticulum"},
                                  {"Scl", "玉夫", "Sculptor"},
                                  {"Sco", "天蝎", "Scorpius"},
                                  {"Sct", "盾牌", "Scutum"},
                                  {"Ser", "巨蛇", "Serpens"},
                                  {"Sex", "六分仪", "Sextans"},
                                  {"Sge", "天箭", "Sagitta"},
                                  {"Sgr", "人马", "Sagittarius"},
                                  {"Tau", "金牛", "Taurus"},
                                  {"Tel", "望远镜", "Telescopium"},
                                  {"TrA", "南三角", "Triangulum Australe"},
                                  {"Tri", "三角", "Triangulum"},
                                  {"Tuc", "杜鹃", "Tucana"},
                                  {"UMa", "大熊", "Ursa Major"},
                                  {"UMi", "小熊", "Ursa Minor"},
                                  {"Vel", "船帆", "Vela"},
                                  {"Vir", "室女", "Virgo"},
                                  {"Vol", "飞鱼", "Volans"},
                                  {"Vul", "狐狸", "Vulpecula"}};

// Splits the packed bytes at each CR LF. Trailing bytes without a CR LF are reported as a test
// failure but still returned as a last line, so counts stay meaningful. Empty input gives no
// lines, and "a\r\nb" gives "a" and "b" with one failure.
std::vector<std::string> readPackedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "last line does not end with CR LF";
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Binary mode keeps CR LF pairs unchanged, so the line-end checks see the file's real bytes.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

// The panel's English wrap: a blank within reach ends the line (and stays on
// it), a word longer than the width is cut at width + 1 characters.
TEST(StoryWrap, FollowsThePanelRule) {
    struct Case {
        const char* text;
        int width;
        int lines;
    } cases[] = {
        {"", 3, 0},          {"a", 3, 1}, {"abc d", 3, 2}, {"abcdefgh", 3, 2}, // 4 + 4
        {"abcdefghi", 3, 3},                                                   // 4 + 4 + 1
        {"ab cd ef", 3, 3},                                                    // "ab " "cd " "ef"
        {"abcd", 3, 1},   // p + w reaches the end: one line
        {"ab  cd", 2, 2}, // "ab " then " cd" reaches the end
    };
    // Each failure prints the case's text and width, so the broken case can be told apart from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(WrappedLineCount(c.text, c.width), c.lines)
            << '"' << c.text << "\" w=" << c.width;
}

// Each text sits exactly on a limit. The 940 × 星 make 1,880 CP936 bytes and the ten double-byte
// signs after them add 20, giving 1,900. The English makes exactly 45 wrapped lines.
TEST(StoryCheck, AcceptsTextsAtTheLimits) {
    EXPECT_EQ(CheckStory(story(kGoodZh, kGoodEn)), "");
    // 950 characters are 1,900 bytes; full-width digits, Greek letters and
    // Chinese punctuation are all double-byte.
    EXPECT_EQ(CheckStory(story(repeat("星", 940) + "α（１２３）“”，。", kGoodEn)), "");
    // 45 lines of "word " exactly 40 wide (8 five-letter groups).
    std::string en = repeat(repeat("abcd ", 8), 44) + "end";
    // This guards the premise: if the wrap rule changed and the text no longer made exactly 45
    // lines, the CheckStory result below would say nothing about the line limit.
    ASSERT_EQ(WrappedLineCount(en, kEnglishWrapWidth), 45);
    EXPECT_EQ(CheckStory(story(kGoodZh, en)), "");
}

// Each case breaks one limit while the other text stays good, so the expected message fragment
// shows which check fired. For example, 仙女座Ａ和M31 is refused for the ASCII M31 even though the
// full-width Ａ is allowed.
TEST(StoryCheck, RefusesWhatThePanelCannotShow) {
    struct Case {
        const char* why;
        std::string zh;
        std::string en;
        const char* message;
    } cases[] = {
        {"ASCII letter", "仙女座Ａ和M31", kGoodEn, "double-byte"},
        {"ASCII blank", "仙女座 秋天", kGoodEn, "double-byte"},
        {"half-width comma", "仙女座,秋天", kGoodEn, "double-byte"},
        {"ASCII digit", "仙女座有3颗亮星", kGoodEn, "double-byte"},
        {"not in CP936", "仙女座\xF0\x9F\x8C\x8C", kGoodEn, "CP936"},
        {"951 characters", repeat("星", 951), kGoodEn, "1902 bytes"},
        {"no Chinese", "", kGoodEn, "no Chinese"},
        {"no English", kGoodZh, "", "no English"},
        {"accented letter", kGoodZh, "Bo\xC3\xB6tes", "ASCII"},
        {"tab", kGoodZh, "Bootes\tthe herdsman", "ASCII"},
        {"46 wrapped lines", kGoodZh, repeat(repeat("abcd ", 8), 45) + "end", "46 lines"},
    };
    // Only a fragment of the message must appear; for the 951-character case it is the CP936
    // length, 951 × 2 = 1902 bytes.
    for (const Case& c : cases) {
        std::string err = CheckStory(story(c.zh, c.en));
        EXPECT_NE(err.find(c.message), std::string::npos) << c.why << ": " << err;
    }
}

// Starts from a full valid set, and each variant below breaks the numbering in one way.
TEST(StoryCheck, NumberingMustRunOneToTheEnd) {
    std::vector<Story> all;
    for (int n = 1; n <= kStoryCount; ++n) all.push_back(story(kGoodZh, kGoodEn, n));
    EXPECT_TRUE(CheckStories(all).empty());

    auto gap = all;
    // Erasing index 9 drops story 10, a one-number gap expected to be reported as the range
    // 10..10.
    gap.erase(gap.begin() + 9);
    auto problems = CheckStories(gap);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("10..10 missing"), std::string::npos) << problems[0];

    auto shortSet = all;
    // Dropping story 88 leaves the set one short, expected as a single problem.
    shortSet.pop_back();
    EXPECT_EQ(CheckStories(shortSet).size(), 1u);

    auto swapped = all;
    // Exchanging stories 4 and 5 keeps every number present but breaks the ascending order.
    std::swap(swapped[3], swapped[4]);
    EXPECT_FALSE(CheckStories(swapped).empty());

    auto twice = all;
    // A second story 5 after story 88 both repeats a number and breaks the order.
    twice.push_back(story(kGoodZh, kGoodEn, 5));
    EXPECT_FALSE(CheckStories(twice).empty());

    auto outside = all;
    // 89 lies past kStoryCount.
    outside.push_back(story(kGoodZh, kGoodEn, 89));
    EXPECT_FALSE(CheckStories(outside).empty());

    auto bad = all;
    // Story 21 (index 20) gets an ASCII-only Chinese text; the single problem must name it, so
    // per-story messages carry the story number.
    bad[20].chinese = "ASCII";
    problems = CheckStories(bad);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("story 21"), std::string::npos) << problems[0];
}

// The source starts with a UTF-8 byte order mark and a comment line, mixes CR LF and LF line ends,
// has trailing blanks after Andromeda and gives story 2 its fields as en then zh. sourceLine 3 is
// the header of story 1, after the comment line and the blank line.
TEST(StoryParse, ReadsHeadersAndBothTexts) {
    auto stories =
        ParseStories("\xEF\xBB\xBF# comment\n\n## 1 And\r\nzh: 仙女座\r\nen: Andromeda  \n"
                     "## 2 Ant\nen: Antlia\nzh: 唧筒座\n");
    ASSERT_EQ(stories.size(), 2u);
    EXPECT_EQ(stories[0].number, 1);
    EXPECT_EQ(stories[0].abbr, "And");
    EXPECT_EQ(stories[0].chinese, "仙女座");
    EXPECT_EQ(stories[0].english, "Andromeda");
    EXPECT_EQ(stories[0].sourceLine, 3);
    EXPECT_EQ(stories[1].chinese, "唧筒座");
    EXPECT_EQ(stories[1].english, "Antlia");
}

// Each source has one fault, and each must throw std::runtime_error instead of yielding stories.
TEST(StoryParse, RefusesMalformedSources) {
    const char* bad[] = {
        "zh: 仙女座\n",                       // text before any header
        "## x And\nzh: 仙女座\n",             // no number
        "## 1\nzh: 仙女座\n",                 // no abbreviation
        "## 1 And\nzh: 仙女座\nzh: 又一段\n", // two Chinese texts
        "## 1 And\nfr: Andromede\n",          // unknown field
    };
    for (const char* text : bad) EXPECT_THROW(ParseStories(text), std::runtime_error) << text;
}

// Chinese goes through the CP936 conversion and English is compared unchanged, each followed by CR
// LF, story by story in vector order.
TEST(StoryPack, PacksTwoCp936LinesPerStoryWithCrLf) {
    std::vector<Story> two = {story("仙女座", "Andromeda", 1), story("唧筒座", "Antlia", 2)};
    EXPECT_EQ(Pack(two), rtl::Utf8ToCp936("仙女座") + "\r\nAndromeda\r\n" +
                             rtl::Utf8ToCp936("唧筒座") + "\r\nAntlia\r\n");
}

// The packer is the gate: a story past the limits must stop the build.
TEST(StoryPackTool, RefusesABadSourceAndWritesNothing) {
    testsupport::TempFolder folder("storypack");
    const std::filesystem::path& dir = folder.path();
    {
        // These streams live in the inner block so they are closed and flushed before the tool
        // reads the files.
        std::ofstream good(dir / "good.txt");
        std::ofstream bad(dir / "bad.txt");
        for (int n = 1; n <= kStoryCount; ++n) {
            good << "## " << n << " X\nzh: " << kGoodZh << "\nen: " << kGoodEn << "\n";
            // bad.txt differs from good.txt only in story 60, whose Chinese text holds an ASCII
            // blank and ASCII letters.
            bad << "## " << n << " X\nzh: " << (n == 60 ? "猎户座 Orion" : kGoodZh)
                << "\nen: " << kGoodEn << "\n";
        }
        std::ofstream(dir / "short.txt")
            << "## 1 And\nzh: " << kGoodZh << "\nen: " << kGoodEn << "\n";
    }
    // STORYPACK_EXE must be defined as the tool's path when this file is compiled. The paths are
    // single-quoted for the shell and stderr is discarded, which needs a POSIX shell.
    std::string tool = STORYPACK_EXE;
    auto run = [&](const char* src) {
        std::string cmd = "'" + tool + "' '" + (dir / src).string() + "' '" +
                          (dir / "out.dat").string() + "' 2>/dev/null";
        return std::system(cmd.c_str());
    };
    // All refusals run before the good source, so out.dat cannot be left over from a success; a
    // nonzero status with no file means nothing was written.
    EXPECT_NE(run("bad.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
    EXPECT_NE(run("short.txt"), 0); // 87 stories missing
    EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
    // absent.txt is never created, so reading it fails and the tool must still exit nonzero
    // without output.
    EXPECT_NE(run("absent.txt"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.dat"));
    // The good source must give two lines per story, 176 for 88 stories.
    EXPECT_EQ(run("good.txt"), 0);
    EXPECT_EQ(readPackedLines(readFile(dir / "out.dat")).size(), 2u * kStoryCount);
}

// The file the build put into the working folder.
class PackedStories : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp stops each fixture test before its body when the variable or the
    // file is missing, instead of checking an empty buffer.
    void SetUp() override {
        const char* run = std::getenv("CORVELA_RUN_DIR");
        ASSERT_NE(run, nullptr);
        std::filesystem::path file = std::filesystem::path(run) / "StoryAll.dat";
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        bytes = readFile(file);
        lines = readPackedLines(bytes);
    }
    // The raw file bytes, kept for the line-end scan; lines holds the same bytes split at CR LF.
    std::string bytes;
    std::vector<std::string> lines;
};

TEST_F(PackedStories, HasTwoLinesPerConstellationWithWindowsLineEnds) {
    ASSERT_EQ(lines.size(), 2u * kStoryCount);
    std::size_t crlf = 0;
    // Every LF must follow a CR and every CR must precede an LF. Counting CRs then checks that
    // there are exactly 176 line ends and none stray inside a text.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
        }
        if (bytes[i] == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at " << i;
            ++crlf;
        }
    }
    EXPECT_EQ(crlf, 2u * kStoryCount);
}

TEST_F(PackedStories, EveryTextKeepsThePanelLimits) {
    ASSERT_EQ(lines.size(), 2u * kStoryCount);
    for (int n = 1; n <= kStoryCount; ++n) {
        const std::string& zh = lines[2 * n - 2];
        const std::string& en = lines[2 * n - 1];
        // These are the double-byte and 1,900-byte limits that CheckStory applies before packing,
        // here read back from the built file.
        EXPECT_TRUE(IsDoubleByteOnly(zh)) << "story " << n;
        EXPECT_LE(zh.size(), kMaxChineseBytes) << "story " << n;
        // Round trip: every byte pair is a real CP936 character.
        std::string utf8 = rtl::Cp936ToUtf8(zh);
        // EF BF BD is U+FFFD in UTF-8, the usual substitute for an undecodable sequence. Its
        // absence, together with an exact re-encoding, shows every byte pair maps to a character.
        EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "story " << n;
        EXPECT_EQ(rtl::Utf8ToCp936(utf8), zh) << "story " << n;
        // Cut every 40 bytes, every line still starts on a character.
        for (std::size_t cut = 0; cut < zh.size(); cut += 40)
            EXPECT_TRUE(IsDoubleByteOnly(zh.substr(cut, 40))) << "story " << n << " cut " << cut;
        // English must be printable ASCII, 0x20 to 0x7E, which also rules out tabs, CR and LF
        // inside a text.
        for (unsigned char c : en) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "story " << n;
        EXPECT_LE(WrappedLineCount(en, kEnglishWrapWidth), kMaxEnglishLines) << "story " << n;
    }
}

TEST_F(PackedStories, FollowTheConstellationOrder) {
    ASSERT_EQ(lines.size(), 2u * kStoryCount);
    // Orion is constellation 60: its Chinese text is line 119.
    ASSERT_STREQ(kNames[59].abbr, "Ori");
    for (int n = 1; n <= kStoryCount; ++n) {
        const Name& name = kNames[n - 1];
        // Each Chinese line must contain the constellation's name, without 座, converted to CP936,
        // and each English line its English name, so a story packed in the wrong slot is caught.
        EXPECT_NE(lines[2 * n - 2].find(rtl::Utf8ToCp936(name.zh)), std::string::npos)
            << "story " << n << " (" << name.abbr << ") does not name " << name.zh;
        EXPECT_NE(lines[2 * n - 1].find(name.en), std::string::npos)
            << "story " << n << " (" << name.abbr << ") does not name " << name.en;
    }
}
