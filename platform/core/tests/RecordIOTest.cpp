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

TEST(RecordIO, ShortStringTakesAnEmptyTextKeepingTheTail) {
    ShortString s("abc");
    s.assignKeepingTail(std::string_view{}); // no pointer behind it
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.raw.data()) + 1, 3), "abc");
    s.assign(std::string_view{});
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.raw[1], 0);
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

TEST(RecordIO, AtomicWriteKeepsPermissionsAndLinks) {
    namespace fs = std::filesystem;
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path dir = folder.path();

    // A replaced file keeps its permission bits.
    const fs::path kept = dir / "kept.dat";
    rtl::WriteFileAtomic(kept, {1});
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    rtl::WriteFileAtomic(kept, {2});
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A new file gets the usual bits: 0666 less the umask, not 0600.
    const mode_t mask = umask(022);
    rtl::WriteFileAtomic(dir / "new.dat", {1});
    umask(mask);
    EXPECT_EQ(fs::status(dir / "new.dat").permissions() & fs::perms::mask,
              static_cast<fs::perms>(0644));

    // Through a chain of links (relative and absolute) the target is
    // replaced and the links stay links.
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "data.dat";
    rtl::WriteFileAtomic(target, {1, 1});
    fs::create_symlink("real/data.dat", dir / "link1");
    fs::create_symlink(dir / "link1", dir / "link2");
    rtl::WriteFileAtomic(dir / "link2", {3, 4, 5});
    EXPECT_TRUE(fs::is_symlink(dir / "link1"));
    EXPECT_TRUE(fs::is_symlink(dir / "link2"));
    EXPECT_EQ(rtl::ReadWholeFile(target), (std::vector<uint8_t>{3, 4, 5}));
    // No temporary file is left beside the link or the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);

    // A link to a file not made yet: the file is made where the link points.
    fs::create_symlink("real/later.dat", dir / "dangling");
    rtl::WriteFileAtomic(dir / "dangling", {9});
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(rtl::ReadWholeFile(dir / "real" / "later.dat"), (std::vector<uint8_t>{9}));

    // Told to replace, a save puts a file in the link's place and leaves
    // what it pointed to alone.
    rtl::WriteFileAtomic(dir / "link1", {7}, rtl::TLinkRule::Replace);
    EXPECT_FALSE(fs::is_symlink(dir / "link1"));
    EXPECT_EQ(rtl::ReadWholeFile(dir / "link1"), (std::vector<uint8_t>{7}));
    EXPECT_EQ(rtl::ReadWholeFile(target), (std::vector<uint8_t>{3, 4, 5}));
}

TEST(RecordIO, AFailedWriteLeavesTheOldFile) {
    testsupport::TempFolder folder("corvela-recordio");
    const std::filesystem::path file = folder.path() / "a.dat";
    rtl::WriteFileAtomic(file, {1, 2, 3});
    {
        testsupport::FileSizeLimit limit(4);
        EXPECT_THROW(rtl::WriteFileAtomic(file, std::vector<uint8_t>(100, 7)), EInOutError);
    }
    EXPECT_EQ(rtl::ReadWholeFile(file), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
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
