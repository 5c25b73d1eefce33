#include "FilePath.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodec, RoundTripsGb2312) {
    const std::string gb = "\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF"; // 天文节目
    EXPECT_EQ(rtl::Cp936ToUtf8(gb), "天文节目");
    EXPECT_EQ(rtl::Utf8ToCp936("天文节目"), gb);
    EXPECT_EQ(rtl::Cp936ToUtf8("M31 abc"), "M31 abc");
}

TEST(TextCodec, GbkCharactersOutsideGb2312AreKept) {
    // 蝘 is GBK, not GB2312: the system's text is CP936.
    EXPECT_TRUE(rtl::EncodableInCp936("蝘蜓"));
    EXPECT_EQ(rtl::Cp936ToUtf8(rtl::Utf8ToCp936("蝘蜓")), "蝘蜓");
    EXPECT_FALSE(rtl::EncodableInCp936("𫓧"));
    EXPECT_EQ(rtl::Utf8ToCp936("a𫓧b"), "a?b");
}

TEST(TextCodec, LoneLeadByteAtEndIsDropped) {
    EXPECT_EQ(rtl::Cp936ToUtf8("\xCC\xEC\xCE"), "天");
    EXPECT_EQ(rtl::Cp936ToUcs4("\xCC\xEC" "a\xCE"), U"天a");
}

TEST(TextCodec, InvalidBytesBecomeReplacementCharacters) {
    std::string out = rtl::Cp936ToUtf8(std::string("\xFF" "a", 2));
    EXPECT_EQ(out, "\xEF\xBF\xBD" "a");
}

TEST(TextCodec, PrefixNeverEndsInsideADoubleByteCharacter) {
    const std::string han = rtl::Utf8ToCp936("天文");
    const struct {
        std::string text;
        size_t max;
        std::string prefix;
    } cases[] = {
        {"abc", 5, "abc"},                      // short texts stay whole
        {"a" + han, 2, "a"},                    // 天 would be cut in half
        {"a" + han, 3, "a" + han.substr(0, 2)}, // 天 fits exactly
        {han + "xyz", 5, han + "x"},
        {han + "xyz", 3, han.substr(0, 2)},
        {"\x80\xFF" + han, 3, "\x80\xFF"}, // single bytes, not lead bytes
        {han, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::Cp936Prefix(c.text, c.max), c.prefix) << c.text << " " << c.max;
    // 255 bytes of one ASCII letter then Chinese: the cut is at 255 or 254.
    std::string mixed = "a";
    for (int i = 0; i < 200; ++i) mixed += han;
    EXPECT_EQ(rtl::Cp936Prefix(mixed, 255).size(), 255u);
    EXPECT_EQ(rtl::Cp936Prefix(mixed.substr(1), 255).size(), 254u);
}

TEST(FilePath, MapsBackslashPathsToUtf8Names) {
    // .\资源文件\界面描述2.txt in CP936
    std::string gb = ".\\" + rtl::Utf8ToCp936("资源文件") + "\\" + rtl::Utf8ToCp936("界面描述2.txt");
    EXPECT_EQ(rtl::MapFileName(gb).string(), "资源文件/界面描述2.txt");
    EXPECT_EQ(rtl::MapFileName("StarData.dat").string(), "StarData.dat");
}

// Text from a damaged file made fit for a message: control characters and
// bytes that are no CP936 character become '?', characters stay whole.
TEST(TextCodec, PrintableTextKeepsCharactersAndMarksTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"M31 \xCC\xEC\xCE\xC4", "M31 \xCC\xEC\xCE\xC4"}, // 天文 kept
        {std::string("a\0b\r\n\x1F\x7F", 7), "a?b????"},  // control characters
        {"\xFFx\x80", "?x\x80"},                          // 0xFF is none, 0x80 is €
        {"\xCC", "?"},                                    // a lone lead byte
        {"\xCC\x0A\xCC\xEC", "??\xCC\xEC"},               // a lead byte cut off
        // Picture bytes: 0x89 'P' happens to be a character.
        {std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), "\x89PNG????????IHDR"},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::PrintableCp936(c.in), c.out) << c.in;
}
