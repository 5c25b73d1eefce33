/*
 * Checks the rtl text and file helpers against fixed tables: integer and float parsing with their
 * Chinese EConvertError messages, general float formatting, ties-to-even rounding held inside the
 * int64_t range, trimming and case-blind comparison, and the Chinese EInOutError messages of file
 * reading and atomic writing. Thrown what() texts are CP936, so each is turned into UTF-8 with
 * Cp936ToUtf8 before it is compared with the UTF-8 literals here.
 */
#include "RunTime.h"
#include "RecordIO.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <limits>

// The table pins the accepted form: leading blanks, one optional sign, then only digits that fit
// int32_t. A trailing blank, a lone sign, or 2147483648 (one past INT32_MAX) all throw.
TEST(RunTime, StrToIntAcceptsBlanksSignAndDigitsOnly) {
    // Rows with ok false leave value unused. The minimum is spelled -2147483647 - 1 because the
    // literal 2147483648 does not fit int before it is negated.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"42", true, 42},          {"  -7", true, -7},         {"+3", true, 3},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"", false, 0},            {"   ", false, 0},          {"12 ", false, 0},
        {"1a", false, 0},          {"-", false, 0},            {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the input in each failure, since every row in the loop reports the
        // same source line.
        SCOPED_TRACE(c.text);
        if (c.ok)
            EXPECT_EQ(rtl::StrToInt(c.text), c.value);
        else
            EXPECT_THROW(rtl::StrToInt(c.text), EConvertError);
    }
}

TEST(RunTime, ConversionErrorsQuoteTheTextInChinese) {
    // The lambda returns the message in UTF-8, or "no error" when nothing is thrown, so a missing
    // throw fails the comparison instead of passing silently.
    auto message = [](auto convert) {
        try {
            convert();
        } catch (const EConvertError& e) {
            return rtl::Cp936ToUtf8(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { rtl::StrToInt("x1"); }), "“x1”不是有效的整数值。");
    EXPECT_EQ(message([] { rtl::StrToFloat("abc"); }), "“abc”不是有效的浮点数值。");
    // The text is quoted as it was given, Chinese included.
    EXPECT_EQ(message([] { rtl::StrToInt(rtl::Utf8ToCp936("十二")); }), "“十二”不是有效的整数值。");
}

// Blanks on both sides are accepted here, unlike StrToInt's trailing blank. A comma decimal, hex
// form, a bare exponent or point, and "1e400", which overflows double, are all refused, the last
// as a non-finite result.
TEST(RunTime, StrToFloatTakesPointDecimalsAndRefusesNonFinite) {
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("39.9"), 39.9);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat(" -116.4 "), -116.4);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("1e3"), 1000);
    EXPECT_DOUBLE_EQ(rtl::StrToFloat(".5"), 0.5);
    for (const char* bad : {"", "abc", "1,5", "inf", "nan", "1e400", "0x10", "1e", "."}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rtl::StrToFloat(bad), EConvertError);
    }
}

// Up to 15 significant digits print plainly: 1/3 gives fifteen 3s and the 15-digit 123456789012345
// stays whole, while 1e15 needs a 16th digit and switches to E form. Small values stay plain down
// to 0.00001, but 2.5e-6 and 1.5e-7 use E form with no plus sign and no padded exponent.
TEST(RunTime, FloatToStrGeneralFormat) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0, "0"},          {39.9, "39.9"},       {-45, "-45"},      {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},           {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},    {1.5e-7, "1.5E-7"},   {0.00001, "0.00001"}, {2.5e-6, "2.5E-6"},
        {116.4, "116.4"},
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::FloatToStr(c.v), c.text) << c.v;
}

// Exact halves go to the even neighbour, so 2.5 gives 2 and -1.5 gives -2. Other fractions go to
// the nearest integer, so 2.6 gives 3.
TEST(RunTime, RoundTiesToEven) {
    EXPECT_EQ(rtl::Round(0.5), 0);
    EXPECT_EQ(rtl::Round(1.5), 2);
    EXPECT_EQ(rtl::Round(2.5), 2);
    EXPECT_EQ(rtl::Round(-0.5), 0);
    EXPECT_EQ(rtl::Round(-1.5), -2);
    EXPECT_EQ(rtl::Round(2.6), 3);
}

// Values beyond int64_t, infinities included, saturate to its ends, and NaN gives 0. Near 2^63
// doubles are 1024 apart, so 9223372036854774784 (2^63 - 1024) is the largest one that fits and
// converts exactly.
TEST(RunTime, RoundIsDefinedForEveryInput) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    const struct {
        double v;
        int64_t rounded;
    } cases[] = {
        {1e300, max},
        {-1e300, min},
        {std::numeric_limits<double>::infinity(), max},
        {-std::numeric_limits<double>::infinity(), min},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {9223372036854775808.0, max},                 // 2^63: one past the range
        {-9223372036854775808.0, min},                // -2^63: the range's own end
        {9223372036854774784.0, 9223372036854774784}, // the last double below 2^63
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::Round(c.v), c.rounded) << c.v;
}

// UpperCase changes ASCII letters only and leaves high bytes alone. CompareText ignores ASCII
// case, and a text that is a prefix of another sorts first.
TEST(RunTime, TrimAndCompareText) {
    EXPECT_EQ(rtl::Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(rtl::TrimLeft("  x "), "x ");
    EXPECT_EQ(rtl::TrimRight("  x "), "  x");
    EXPECT_EQ(rtl::UpperCase("m31\xC0\xE1"), "M31\xC0\xE1");
    EXPECT_EQ(rtl::CompareText("abc", "ABC"), 0);
    EXPECT_LT(rtl::CompareText("ab", "abc"), 0);
    // Unsigned bytes: a GB2312 lead byte sorts after every ASCII letter.
    EXPECT_LT(rtl::CompareText("Z", "\xB0\xA1"), 0);
    // Case is ignored, so the third byte decides: '0' in M009 against '1' in m010.
    EXPECT_LT(rtl::CompareText("M009", "m010"), 0);
}

// Each run gets its own folder, and 1 << 20 (1048576 bytes) is only a size cap far above these
// files. The missing name is Chinese, which shows the path is quoted whole in the message.
TEST(RunTime, FileErrorsNameTheFileInChinese) {
    testsupport::TempFolder folder("corvela-runtime");
    const std::filesystem::path missing = folder.path() / "缺少.dat";
    try {
        rtl::ReadWholeFile(missing, 1 << 20);
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(rtl::Cp936ToUtf8(e.what()), "找不到文件“" + missing.string() + "”。");
    }
    try {
        // Opening a folder may fail either at open or at the first read, so either message prefix
        // is accepted.
        rtl::ReadWholeFile(folder.path(), 1 << 20); // a folder: there, but not a file to read
        FAIL();
    } catch (const EInOutError& e) {
        const std::string text = rtl::Cp936ToUtf8(e.what());
        EXPECT_TRUE(text.starts_with("无法打开文件“") || text.starts_with("读取文件“")) << text;
    }
    try {
        // The parent folder does not exist and is not created, and the message names the target
        // path.
        rtl::WriteFileAtomic(folder.path() / "无此文件夹" / "b.dat", {1});
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(rtl::Cp936ToUtf8(e.what()),
                  "无法创建文件“" + (folder.path() / "无此文件夹" / "b.dat").string() + "”。");
    }
}
