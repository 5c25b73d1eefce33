#include "RecordIO.h"
#include "RunTime.h"
#include "TestFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(RecordIO, FieldsAreLittleEndian) {
    ByteWriter w;
    w.field(int32_t{0x01020304});
    w.field(uint16_t{0xA0B0});
    w.field(1.0);
    const auto& d = w.data();
    ASSERT_EQ(d.size(), 14u);
    EXPECT_EQ(d[0], 0x04);
    EXPECT_EQ(d[3], 0x01);
    EXPECT_EQ(d[4], 0xB0);
    EXPECT_EQ(d[13], 0x3F); // top byte of 1.0

    ByteReader r(d);
    int32_t i = 0;
    uint16_t u = 0;
    double x = 0;
    EXPECT_EQ(r.field(i), 4u);
    EXPECT_EQ(r.field(u), 2u);
    EXPECT_EQ(r.field(x), 8u);
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(u, 0xA0B0);
    EXPECT_EQ(x, 1.0);
    EXPECT_TRUE(r.atEnd());
}

TEST(RecordIO, ShortReadTakesWhatIsLeft) {
    const uint8_t bytes[] = {0x11, 0x22};
    ByteReader r(bytes, sizeof bytes);
    int32_t v = 0x7F000000;
    EXPECT_EQ(r.field(v), 2u);
    EXPECT_EQ(v, 0x7F002211); // low bytes replaced, the rest kept
    EXPECT_EQ(r.field(v), 0u);
    EXPECT_EQ(v, 0x7F002211);

    ByteReader r2(bytes, sizeof bytes);
    int32_t w = 5;
    EXPECT_FALSE(r2.fullField(w));
    EXPECT_EQ(w, 5);
}

TEST(RecordIO, ShortStringKeepsAllBytesAndCutsAt255) {
    ShortString s(std::string(300, 'x'));
    EXPECT_EQ(s.size(), 255u);
    ByteWriter w;
    w.field(ShortString("\xCC\xEC"));
    ASSERT_EQ(w.size(), 256u);
    EXPECT_EQ(w.data()[0], 2);
    ByteReader r(w.data());
    ShortString back;
    EXPECT_EQ(r.field(back), 256u);
    EXPECT_EQ(back.view(), "\xCC\xEC");
}

TEST(RecordIO, ExtendedRoundTrip) {
    for (long double v : {0.0L, 1.0L, -2.5L, 3.14159265358979323846L, 1e-300L, 6.02e23L}) {
        ByteWriter w;
        w.extended(v);
        ASSERT_EQ(w.size(), 10u);
        ByteReader r(w.data());
        long double back = 0;
        r.extended(back);
        EXPECT_EQ(back, v);
    }
}

TEST(RecordIO, AtomicWriteReplacesAndReportsFailure) {
    testsupport::TempFolder folder("corvela-recordio");
    const std::filesystem::path& dir = folder.path();
    std::filesystem::path file = dir / "a.dat";
    rtl::WriteFileAtomic(file, {1, 2, 3});
    rtl::WriteFileAtomic(file, {4, 5});
    EXPECT_EQ(rtl::ReadWholeFile(file), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_THROW(rtl::WriteFileAtomic(dir / "missing" / "b.dat", {1}), EInOutError);
    EXPECT_THROW(rtl::ReadWholeFile(dir / "none.dat"), EInOutError);
}

TEST(RecordIO, PartsOfAFile) {
    testsupport::TempFolder folder("corvela-recordio");
    std::filesystem::path file = folder.path() / "a.dat";
    rtl::WriteFileAtomic(file, {1, 2, 3, 4, 5});
    struct Case {
        uint64_t offset;
        size_t limit;
        std::vector<uint8_t> got;
    } cases[] = {
        {0, 2, {1, 2}},
        {3, 100, {4, 5}},
        {5, 1, {}},
        {99, 1, {}},
        {uint64_t{1} << 63, 1, {}},
        // A limit far beyond the file asks for no more memory than it has.
        {1, size_t{1} << 40, {2, 3, 4, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rtl::ReadFileRange(file, c.offset, c.limit), c.got) << c.offset;
    EXPECT_EQ(rtl::ReadFileStart(file, 3), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_THROW(rtl::ReadFileRange(folder.path() / "none.dat", 0, 1), EInOutError);
}
