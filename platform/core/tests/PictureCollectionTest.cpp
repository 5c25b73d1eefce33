#include "PictureCollection.h"
#include "RecordIO.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

constexpr uint32_t kKey = RGB(255, 0, 255); // transparent colour of the fixtures
constexpr uint32_t kKeyPx = ColorRefToXrgb(kKey);

// 4x2 picture, two 2x2 patterns side by side:
//   pattern 0: A B     pattern 1: key E
//              C D                F   G
TRxfImage TwoPatterns() {
    TRxfImage img;
    img.Width = 4;
    img.Height = 2;
    img.Pixels = {0x110000, 0x220000, kKeyPx, 0x550000, 0x330000, 0x440000, 0x660000, 0x770000};
    return img;
}

TPictureCollection Load(const TRxfWriter& w) {
    TPictureCollection c;
    c.LoadFromBytes(w.Bytes(), "test.rxf");
    return c;
}

std::string ErrorOf(const std::vector<uint8_t>& bytes) {
    TPictureCollection c;
    try {
        c.LoadFromBytes(bytes, "bad.rxf");
    } catch (const EPictureCollectionError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(PictureCollection, RoundTripKeepsItemsPixelsAndAlphaAsKey) {
    TRxfWriter w;
    w.Add("StarShine", TwoPatterns(), 2, 2, kKey);
    TRxfImage rgba;
    rgba.Width = 3;
    rgba.Height = 1;
    rgba.HasAlpha = true;
    rgba.Pixels = {0xFF102030, 0x00ABCDEF, 0x80405060};  // opaque, clear, half
    w.Add("\xD4\xC2\xC1\xC1", rgba, 0, 0, RGB(0, 0, 0)); // 月亮
    auto c = Load(w);

    ASSERT_EQ(c.Count(), 2);
    const auto& a = c.Items(0);
    EXPECT_EQ(a.Name(), "StarShine");
    EXPECT_EQ(a.Width(), 4);
    EXPECT_EQ(a.PatternWidth(), 2);
    EXPECT_EQ(a.PatternHeight(), 2);
    EXPECT_EQ(a.PatternCount(), 2);
    EXPECT_EQ(a.TransparentColor(), kKey);
    const auto src = TwoPatterns().Pixels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(a.Pixel(x, y), src[y * 4 + x]) << x << "," << y;

    const auto& b = c.Items(1);
    EXPECT_EQ(b.PatternWidth(), 3); // no pattern size: the whole picture
    EXPECT_EQ(b.PatternCount(), 1);
    EXPECT_EQ(b.Pixel(0, 0), 0x102030u);
    EXPECT_EQ(b.Pixel(1, 0), ColorRefToXrgb(b.TransparentColor())); // alpha 0 -> key
    EXPECT_EQ(b.Pixel(2, 0), 0x405060u);                            // drawn opaque

    // Through a file as well.
    testsupport::TempFolder folder("rxftest");
    const std::filesystem::path& dir = folder.path();
    w.SaveToFile(dir / "x.rxf");
    TPictureCollection f;
    f.LoadFromFile(dir / "x.rxf");
    EXPECT_EQ(f.Count(), 2);
}

TEST(PictureCollection, FindIgnoresAsciiCaseAndNamesTheMissingPicture) {
    TRxfWriter w;
    w.Add("CloudImg", TwoPatterns(), 0, 0, kKey);
    w.Add("Sun2", TwoPatterns(), 2, 2, kKey);
    auto c = Load(w);
    EXPECT_EQ(&c.Find("cloudimg"), &c.Items(0));
    EXPECT_EQ(&c.Find("SUN2"), &c.Items(1));
    EXPECT_EQ(c.IndexOf("Sun"), -1); // a prefix is not a match
    try {
        c.Find("StarBall");
        FAIL() << "no error";
    } catch (const EPictureCollectionError& e) {
        EXPECT_EQ(rtl::Cp936ToUtf8(e.what()), "找不到图片“StarBall”。");
    }
}

TEST(PictureCollection, DamagedFilesRaiseOneClearError) {
    TRxfWriter w;
    w.Add("Ground", TwoPatterns(), 2, 2, kKey);
    const std::vector<uint8_t> good = w.Bytes();
    ASSERT_EQ(ErrorOf(good), "no error");

    // Offsets inside the one-item file: count at 8, name length at 12, name
    // 13..18, pattern w 19, h 23, colour 27, PNG length 31, PNG from 35.
    auto patched = [&](size_t at, uint32_t v) {
        auto b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto setByte = [&](size_t at, uint8_t v) {
        auto b = good;
        b.at(at) = v;
        return b;
    };
    auto pngByte = [&](size_t k, uint8_t v) { return setByte(35 + k, v); };
    // A PNG header with valid checksums claiming 100000 x 100000 pixels.
    auto huge = cut(35 + 33);
    const uint8_t idat[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    huge.insert(huge.end(), idat, idat + 12);
    auto be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    be32(35 + 16, 100000);
    be32(35 + 20, 100000);
    be32(35 + 29, static_cast<uint32_t>(crc32(0, huge.data() + 35 + 12, 17)));
    for (int i = 0; i < 4; ++i) huge[31 + i] = static_cast<uint8_t>(45 >> (8 * i));
    auto extra = good;
    extra.push_back(0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expect; // UTF-8
    } cases[] = {
        {"empty file", {}, "不是图片集"},
        {"wrong magic", setByte(0, 'Z'), "不是图片集"},
        {"other version", patched(4, 2), "格式版本 2 未知"},
        {"huge count", patched(8, 0xFFFFFFFF), "文件在第 2 项之前结束，应有 4294967295 项"},
        {"count above items", patched(8, 2), "第 2 项之前结束"},
        {"file cut", cut(15), "第 1 项的名称不完整"},
        {"name past end", setByte(12, 255), "第 1 项的名称不完整"},
        // A name that is no text is not quoted.
        {"control byte in name", setByte(14, 0x01), "：第 1 项的名称有误"},
        {"PNG length past end", patched(31, 0x7FFFFFFF), "（“Ground”）的图片数据不完整"},
        {"PNG data cut", cut(good.size() - 20), "（“Ground”）的图片数据不完整"},
        {"PNG signature broken", pngByte(1, 'X'), "（“Ground”）的PNG 数据有误"},
        {"PNG header checksum", pngByte(16, 0x7F), "（“Ground”）的PNG 数据有误"},
        {"PNG of 100000 x 100000", huge, "PNG 图片过大（100000x100000 像素）"},
        {"pattern wider than picture", patched(19, 5), "的图案大于图片"},
        {"colour top byte", patched(27, 0x01000000), "的透明色有误"},
        {"trailing bytes", extra, "最后一项之后还有多余的数据"},
    };
    for (const auto& c : cases) {
        const std::string e = rtl::Cp936ToUtf8(ErrorOf(c.bytes));
        EXPECT_TRUE(e.starts_with("文件“bad.rxf”已损坏：")) << c.what << ": " << e;
        EXPECT_NE(e.find(c.expect), std::string::npos) << c.what << ": " << e;
    }
}

// An item whose length is one byte off makes the reader take the picture's
// bytes for the next item's name and header: the message stays printable
// text and quotes none of them.
TEST(PictureCollection, AnItemLengthOffByOneQuotesNoPictureBytes) {
    TRxfWriter w;
    w.Add("Ground", TwoPatterns(), 2, 2, kKey);
    w.Add("Panel", TwoPatterns(), 0, 0, kKey);
    w.Add("Tree", TwoPatterns(), 0, 0, kKey);
    const std::vector<uint8_t> good = w.Bytes();
    for (int delta : {1, -1}) {
        SCOPED_TRACE(delta);
        std::vector<uint8_t> b = good;
        b[31] = static_cast<uint8_t>(b[31] + delta); // item 1's PNG length, low byte
        const std::string e = ErrorOf(b);
        EXPECT_EQ(rtl::PrintableCp936(e), e) << rtl::Cp936ToUtf8(e);
        const std::string text = rtl::Cp936ToUtf8(e);
        EXPECT_TRUE(text.starts_with("文件“bad.rxf”已损坏：第 ")) << text;
        for (const char* chunk : {"IHDR", "IDAT", "IEND"})
            EXPECT_EQ(text.find(chunk), std::string::npos) << text;
    }
}

TEST(PictureCollection, ADamagedItemCostsOnlyThatItem) {
    TRxfWriter w;
    w.Add("Panel", TwoPatterns(), 0, 0, kKey);
    w.Add("Stick", TwoPatterns(), 0, 0, kKey);
    w.Add("Arrow", TwoPatterns(), 0, 0, kKey);
    w.Add("Glass", TwoPatterns(), 0, 0, kKey);
    auto bytes = w.Bytes();
    // The items are the same size (names of five letters): break the PNG of
    // the second and the pattern size of the fourth.
    const size_t itemSize = (bytes.size() - 12) / 4;
    auto itemAt = [&](size_t k) { return 12 + k * itemSize; };
    bytes[itemAt(1) + 1 + 5 + 16 + 1] ^= 0xFF; // "Stick": PNG signature
    bytes[itemAt(3) + 1 + 5] = 9;              // "Glass": pattern width 9
    TPictureCollection c;
    std::string error;
    try {
        c.LoadFromBytes(bytes, "LoadImg.rxf");
    } catch (const EPictureCollectionError& e) {
        error = rtl::Cp936ToUtf8(e.what());
    }
    EXPECT_EQ(c.Count(), 2);
    EXPECT_GE(c.IndexOf("Panel"), 0);
    EXPECT_GE(c.IndexOf("Arrow"), 0);
    EXPECT_TRUE(c.LoadFailed());
    // One message, naming the file and both items.
    EXPECT_TRUE(error.starts_with("文件“LoadImg.rxf”已损坏：第 2 项（“Stick”）的PNG 数据有误"))
        << error;
    EXPECT_NE(error.find("；第 4 项（“Glass”）的图案大于图片。"), std::string::npos) << error;

    // A file cut inside an item keeps the items before it.
    bytes = w.Bytes();
    bytes.resize(itemAt(2) + 10);
    EXPECT_THROW(c.LoadFromBytes(bytes, "LoadImg.rxf"), EPictureCollectionError);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_GE(c.IndexOf("Stick"), 0);

    // A good load clears the mark; a missing file empties the collection.
    c.LoadFromBytes(w.Bytes(), "LoadImg.rxf");
    EXPECT_FALSE(c.LoadFailed());
    EXPECT_EQ(c.Count(), 4);
    EXPECT_THROW(c.LoadFromFile("/nonexistent/dir/LoadImg.rxf"), EInOutError);
    EXPECT_EQ(c.Count(), 0);
    EXPECT_TRUE(c.LoadFailed());
}

TEST(PictureCollection, WriterRefusesBadItems) {
    TRxfWriter w;
    EXPECT_THROW(w.Add("", TwoPatterns(), 0, 0, kKey), EPictureCollectionError);
    EXPECT_THROW(w.Add(std::string(256, 'a'), TwoPatterns(), 0, 0, kKey), EPictureCollectionError);
    EXPECT_THROW(w.Add("a\nb", TwoPatterns(), 0, 0, kKey), EPictureCollectionError);
    EXPECT_THROW(w.Add("a", TwoPatterns(), 5, 0, kKey), EPictureCollectionError);
    EXPECT_THROW(w.Add("a", TwoPatterns(), 0, 0, 0x01000000), EPictureCollectionError);
    TRxfImage wrongSize = TwoPatterns();
    wrongSize.Pixels.pop_back();
    EXPECT_THROW(w.Add("a", wrongSize, 0, 0, kKey), EPictureCollectionError);
    EXPECT_EQ(w.Count(), 0);
}

TEST(PictureCollection, PlainDrawLeavesOutKeyClipsAndIgnoresBadPatterns) {
    TRxfWriter w;
    w.Add("p", TwoPatterns(), 2, 2, kKey);
    auto c = Load(w);
    const auto& p = c.Find("p");
    Surface s(4, 3);
    s.fill(0x000009);

    p.Draw(s, 1, 1, 1);                  // key, E / F, G
    EXPECT_EQ(s.pixel(1, 1), 0x000009u); // key left out
    EXPECT_EQ(s.pixel(2, 1), 0x550000u);
    EXPECT_EQ(s.pixel(1, 2), 0x660000u);
    EXPECT_EQ(s.pixel(2, 2), 0x770000u);
    EXPECT_EQ(s.pixel(3, 1), 0x000009u);

    p.Draw(s, 3, -1, 0); // only C lands, at (3, 0)
    EXPECT_EQ(s.pixel(3, 0), 0x330000u);

    Surface before = s;
    for (int bad : {-1, 2, 1000}) p.Draw(s, 0, 0, bad);
    p.Draw(s, -2, 0, 0);
    p.Draw(s, 4, 0, 0);
    p.Draw(s, 0x7FFFFFFF, 0x7FFFFFFF, 0);
    EXPECT_EQ(std::vector<uint32_t>(s.pixels(), s.pixels() + 12),
              std::vector<uint32_t>(before.pixels(), before.pixels() + 12));
}

TEST(PictureCollection, AdditiveDrawStretchesScalesAndSaturates) {
    TRxfImage img;
    img.Width = 2;
    img.Height = 1;
    img.Pixels = {0x804020, 0x00FF00};
    TRxfWriter w;
    w.Add("CloudImg", img, 0, 0, RGB(0, 0, 255));
    auto c = Load(w);
    const auto& p = c.Find("CloudImg");

    Surface s(5, 2);
    s.fill(0x10F010);
    p.DrawAdd(s, TRect{0, 0, 4, 2}, 0, 200); // each source pixel covers 2x2
    uint32_t a = 0x74FF29; // 0x10 + 0x80*200/255, 0xF0 + 50 saturated, 0x10 + 0x20*200/255
    uint32_t b = 0x10FF10; // green saturates
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(s.pixel(0, y), a);
        EXPECT_EQ(s.pixel(1, y), a);
        EXPECT_EQ(s.pixel(2, y), b);
        EXPECT_EQ(s.pixel(3, y), b);
        EXPECT_EQ(s.pixel(4, y), 0x10F010u); // right edge excluded
    }

    Surface t(3, 1);
    t.fill(0x000000);
    p.DrawAdd(t, TRect{-1, 0, 1, 1}, 0, 255); // clipped: only the right half
    EXPECT_EQ(t.pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(t.pixel(1, 0), 0u);
    p.DrawAdd(t, TRect{0, 0, 3, 1}, 1, 255); // no pattern 1
    p.DrawAdd(t, TRect{2, 0, 2, 1}, 0, 255); // empty rectangle
    EXPECT_EQ(t.pixel(2, 0), 0u);
}

TEST(PictureCollection, AdditiveDrawLeavesOutTransparentColour) {
    TRxfImage img;
    img.Width = 1;
    img.Height = 1;
    img.Pixels = {0x0000FF};
    TRxfWriter w;
    w.Add("k", img, 0, 0, RGB(0, 0, 255));
    auto c = Load(w);
    Surface s(1, 1);
    s.fill(0x010101);
    c.Find("k").DrawAdd(s, TRect{0, 0, 1, 1}, 0, 255);
    EXPECT_EQ(s.pixel(0, 0), 0x010101u);
}

TEST(PictureCollection, RotatedDrawTurnsClockwiseAboutTheCentre) {
    // 4x4 picture with a distinct colour per pixel, key at (3, 3).
    TRxfImage img;
    img.Width = 4;
    img.Height = 4;
    for (int i = 0; i < 16; ++i) img.Pixels.push_back(0x010000u * (i + 1));
    img.Pixels[15] = kKeyPx;
    TRxfWriter w;
    w.Add("Comp", img, 0, 0, kKey);
    auto c = Load(w);
    const auto& p = c.Find("Comp");
    auto src = [&](int x, int y) { return img.Pixels[y * 4 + x]; };

    // Picture pixel (x, y) lands, for each quarter turn, at these places
    // relative to the top-left of the 4x4 box centred on (10, 10).
    struct Turn {
        int angle;
        int (*fx)(int, int);
        int (*fy)(int, int);
    } turns[] = {
        {0, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {64, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }},
        {128, [](int x, int) { return 3 - x; }, [](int, int y) { return 3 - y; }},
        {-64, [](int, int y) { return y; }, [](int x, int) { return 3 - x; }},
        {256 + 64, [](int, int y) { return 3 - y; }, [](int x, int) { return x; }},
    };
    for (const auto& t : turns) {
        Surface s(20, 20);
        s.fill(0x000001);
        p.DrawRotate(s, 10, 10, 4, 4, 0, t.angle);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                uint32_t want = src(x, y) == kKeyPx ? 0x000001u : src(x, y);
                EXPECT_EQ(s.pixel(8 + t.fx(x, y), 8 + t.fy(x, y)), want)
                    << "angle " << t.angle << " pixel " << x << "," << y;
            }
        int touched = 0;
        for (int i = 0; i < 400; ++i) touched += s.pixels()[i] != 0x000001u;
        EXPECT_EQ(touched, 15) << "angle " << t.angle; // nothing outside the box
    }

    // Scaled to 8x8 at angle 0: each pixel becomes a 2x2 block.
    Surface s(20, 20);
    p.DrawRotate(s, 10, 10, 8, 8, 0, 0);
    EXPECT_EQ(s.pixel(6, 6), src(0, 0));
    EXPECT_EQ(s.pixel(7, 7), src(0, 0));
    EXPECT_EQ(s.pixel(8, 6), src(1, 0));
    EXPECT_EQ(s.pixel(13, 11), src(3, 2));
    EXPECT_EQ(s.pixel(13, 13), 0u); // the key pixel (3, 3)

    // An eighth of a turn keeps the centre pixel colours near the centre and
    // stays inside the turned box; a bad pattern draws nothing.
    Surface r(20, 20);
    p.DrawRotate(r, 10, 10, 4, 4, 0, 32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (r.pixel(x, y)) {
                EXPECT_LE(std::abs(x + 0.5 - 10) + std::abs(y + 0.5 - 10), 2.9);
            }
    Surface e(20, 20);
    p.DrawRotate(e, 10, 10, 4, 4, 1, 0);
    p.DrawRotate(e, 10, 10, 0, 4, 0, 0);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(e.pixels()[i], 0u);
}

TEST(PictureCollection, CorruptedBytesLoadOrRaiseNeverCrash) {
    TRxfWriter w;
    w.Add("Tree", TwoPatterns(), 2, 2, kKey);
    w.Add("Needle", TwoPatterns(), 0, 0, kKey);
    const auto good = w.Bytes();
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        auto b = good;
        for (uint32_t k = 0, n = 1 + next(4); k < n; ++k)
            b[next(static_cast<uint32_t>(b.size()))] = static_cast<uint8_t>(next(256));
        if (round % 3 == 0) b.resize(next(static_cast<uint32_t>(b.size())));
        TPictureCollection c;
        try {
            c.LoadFromBytes(b, "fuzz.rxf");
        } catch (const EPictureCollectionError&) {
        }
        // Whatever loaded is drawable.
        Surface s(8, 8);
        for (int i = 0; i < c.Count(); ++i) {
            const auto& item = c.Items(i);
            item.Draw(s, 1, 1, 0);
            item.DrawAdd(s, TRect{0, 0, 8, 8}, 1, 255);
            item.DrawRotate(s, 4, 4, 8, 8, 0, 77);
        }
    }
}
