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

TEST(FilePath, MapsBackslashPathsToUtf8Names) {
    // .\资源文件\界面描述2.txt in CP936
    std::string gb = ".\\" + rtl::Utf8ToCp936("资源文件") + "\\" + rtl::Utf8ToCp936("界面描述2.txt");
    EXPECT_EQ(rtl::MapFileName(gb).string(), "资源文件/界面描述2.txt");
    EXPECT_EQ(rtl::MapFileName("StarData.dat").string(), "StarData.dat");
}
