/*
 * Checks the string table behind GetResStr: every listed id must give text that decodes from Cp936
 * to the expected UTF-8 and also equals that text's own Cp936 encoding. A few entries are checked
 * by character count and by their exact bytes, and ids outside the table must give an empty
 * string.
 */
#include "UnitString.h"

#include "TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, EveryEntryHasItsText) {
    struct Entry {
        int32_t id;
        const char* utf8;
    } table[] = {
        {1, "年"},
        {2, "月"},
        {3, "日"},
        {5, "分"},
        {6, "东"},
        {7, "南"},
        {8, "西"},
        {9, "北"},
        {10, "经"},
        {11, "纬"},
        {12, "\u00B0"},
        {13, "俯角\uFF1A"},
        {14, "仰角\uFF1A"},
        {15, "正"},
        {16, "偏"},
        {17, "时间流动\uFF0C按"},
        {18, "本软件要求的最低分辨率为800*600\uFF0C请调整后重新运行\uFF01"},
        {19, "\uFF08"},
        {20, "\uFF09"},
        {21, "方向\uFF1A"},
        {22, "宋体"},
        {23, "星座"},
        {24, "找到"},
        {101, "本星座亮星名"},
        {102, "本星座连线"},
        {103, "本星座\u03B1\u03B2星名"},
        {104, "本星座星云名"},
        {105, "本星座边框"},
        {106, "地平线"},
        {107, "辅助线"},
        {108, "星名"},
        {109, "中/英文"},
        {110, "设置"},
        {111, "观星"},
        {112, "播放"},
        {113, "停止"},
        {114, "取消选择"},
    };
    for (const Entry& e : table) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(rtl::Cp936ToUtf8(GetResStr(e.id)), e.utf8);
        // Both directions are compared, so a codec that decodes correctly but encodes differently
        // still fails.
        EXPECT_EQ(GetResStr(e.id), rtl::Utf8ToCp936(e.utf8)); // the GB2312 bytes themselves
    }
}

TEST(StringTable, SpotChecks) {
    std::u32string msg = rtl::Cp936ToUcs4(GetResStr(18));
    // The count is of characters after decoding, not of bytes in the stored string.
    EXPECT_EQ(msg.size(), 29u);
    EXPECT_NE(msg.find(U"800*600"), std::u32string::npos);
    EXPECT_EQ(GetResStr(12), "\xA1\xE3"); // degree sign, not a superscript o
    EXPECT_EQ(rtl::Cp936ToUcs4(GetResStr(12)), U"\u00B0");
    EXPECT_EQ(GetResStr(109), "\xD6\xD0/\xD3\xA2\xCE\xC4"); // ASCII slash
}

TEST(StringTable, UnknownIdsAreEmpty) {
    // Covers a gap inside the table (4), ids just past each range, zero and a negative id.
    for (int32_t id : {0, 4, 25, 59, 100, 115, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetResStr(id), "");
    }
}

} // namespace
