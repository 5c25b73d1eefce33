#include "RecordIO.h"
#include "BoundedChild.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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
    EXPECT_EQ(rtl::ReadWholeFile(file, 1 << 20), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    EXPECT_THROW(rtl::WriteFileAtomic(dir / "missing" / "b.dat", {1}), EInOutError);
    EXPECT_THROW(rtl::ReadWholeFile(dir / "none.dat", 1 << 20), EInOutError);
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
    EXPECT_EQ(rtl::ReadWholeFile(target, 1 << 20), (std::vector<uint8_t>{3, 4, 5}));
    // No temporary file is left beside the link or the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1);

    // A link to a file not made yet: the file is made where the link points.
    fs::create_symlink("real/later.dat", dir / "dangling");
    rtl::WriteFileAtomic(dir / "dangling", {9});
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(rtl::ReadWholeFile(dir / "real" / "later.dat", 1 << 20), (std::vector<uint8_t>{9}));

    // Told to replace, a save puts a file in the link's place and leaves
    // what it pointed to alone.
    rtl::WriteFileAtomic(dir / "link1", {7}, rtl::TLinkRule::Replace);
    EXPECT_FALSE(fs::is_symlink(dir / "link1"));
    EXPECT_EQ(rtl::ReadWholeFile(dir / "link1", 1 << 20), (std::vector<uint8_t>{7}));
    EXPECT_EQ(rtl::ReadWholeFile(target, 1 << 20), (std::vector<uint8_t>{3, 4, 5}));
}

TEST(RecordIO, AFailedWriteLeavesTheOldFile) {
    testsupport::TempFolder folder("corvela-recordio");
    const std::filesystem::path file = folder.path() / "a.dat";
    rtl::WriteFileAtomic(file, {1, 2, 3});
    {
        testsupport::FileSizeLimit limit(4);
        try {
            rtl::WriteFileAtomic(file, std::vector<uint8_t>(100, 7));
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), rtl::msg::WriteError(file));
        }
    }
    EXPECT_EQ(rtl::ReadWholeFile(file, 1 << 20), (std::vector<uint8_t>{1, 2, 3}));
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

namespace {

namespace fs = std::filesystem;

// What stands in a folder in place of files: a pipe nobody writes to, a
// link to a device that never ends, a folder, links that loop, a link that
// leads nowhere.
void PlantHostileEntries(const fs::path& dir) {
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", dir / "link-to-pipe");
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_directory(dir / "folder");
    fs::create_symlink("self", dir / "self");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    fs::create_symlink("nothing", dir / "dangling");
}

// The message a reader gives for each of them.
std::string ReadRefusal(const fs::path& dir, const std::string& name) {
    const fs::path file = dir / name;
    if (name == "folder") return rtl::msg::CannotOpenFile(file, rtl::msg::NotAFileReason(true));
    if (name == "self" || name.starts_with("loop"))
        return rtl::msg::CannotOpenFile(file, rtl::msg::LinkLoopReason());
    if (name == "dangling") return rtl::msg::FileNotFound(file);
    return rtl::msg::CannotOpenFile(file, rtl::msg::NotAFileReason(false));
}

const char* const kHostile[] = {"pipe", "link-to-pipe", "zero",    "folder",
                                "self", "loop-a",       "dangling"};

// Everything below a folder, links marked "@" and folders "/": a save that
// left a temporary file or replaced a link shows here.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const fs::file_type type = e.symlink_status().type();
        std::string n = e.path().lexically_relative(dir).string();
        n += type == fs::file_type::symlink ? "@" : type == fs::file_type::regular ? "" : "/";
        names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st;
}

} // namespace

// Nothing but a regular file is read: the others are refused at once, each
// with its own message naming it, by every reader.
TEST(RecordIO, ReadersTakeOnlyRegularFilesAndNeverWait) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path dir = folder.path();
    PlantHostileEntries(dir);
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        using Reader = std::function<void(const fs::path&)>;
        const Reader readers[] = {
            [](const fs::path& f) { rtl::ReadWholeFile(f, 1 << 20); },
            [](const fs::path& f) { rtl::ReadFileStart(f, 1 << 20); },
            [](const fs::path& f) { rtl::ReadFileRange(f, 4096, 1 << 20); },
        };
        std::string failures;
        for (const char* name : kHostile) {
            for (size_t k = 0; k < std::size(readers); ++k) {
                try {
                    readers[k](dir / name);
                    failures += std::string(name) + ": read by reader " + std::to_string(k) + "\n";
                } catch (const EInOutError& e) {
                    if (e.what() != ReadRefusal(dir, name) || e.File() != dir / name)
                        failures += std::string(name) + ": " + rtl::Cp936ToUtf8(e.what()) + "\n";
                }
            }
        }
        return failures;
    });
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// A file longer than a reader's limit: the whole-file reader refuses it
// unread, the others read only the part asked for. The file is sparse: 2 GiB
// of length that take no disk.
TEST(RecordIO, AFileBeyondTheLimitIsNotReadWhole) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path file = folder.path() / "huge.txt";
    testsupport::WriteBytes(file, {'a', 'b'});
    fs::resize_file(file, uint64_t{2} << 30);
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        try {
            rtl::ReadWholeFile(file, 1 << 20);
            return "read whole";
        } catch (const EInOutError& e) {
            if (e.what() != rtl::msg::FileTooLarge(file, 1 << 20))
                return rtl::Cp936ToUtf8(e.what());
        }
        if (rtl::ReadFileStart(file, 3) != std::vector<uint8_t>{'a', 'b', 0}) return "start";
        if (rtl::ReadFileRange(file, (uint64_t{2} << 30) - 1, 1 << 20).size() != 1) return "end";
        return "";
    });
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// A save never replaces what it may not: a write-protected file (to an
// ordinary user), anything links lead to that is not a regular file, or a
// loop of links. Each refusal names the file in its own words and writes
// nothing; a folder that refuses a file not there yet is "cannot create".
TEST(RecordIO, ASaveSaysWhyItCannotReplaceAFileAndWritesNothing) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path dir = folder.path();
    // The ordinary user must reach and write the folder, and own its files.
    fs::permissions(dir, fs::perms::all);
    const bool root = geteuid() == 0;
    auto own = [&](const fs::path& p) {
        if (root) {
            ASSERT_EQ(lchown(p.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup),
                      0);
        }
    };
    const fs::path guarded = dir / "guarded.dat";
    testsupport::WriteBytes(guarded, {1, 2, 3});
    own(guarded);
    fs::permissions(guarded, static_cast<fs::perms>(0444));
    const fs::path open = dir / "open.dat";
    testsupport::WriteBytes(open, {1});
    own(open);
    fs::create_directory(dir / "shut");
    own(dir / "shut");
    fs::permissions(dir / "shut", static_cast<fs::perms>(0555));
    PlantHostileEntries(dir);
    fs::create_symlink("self", dir / "to-self");

    struct Case {
        const char* name;
        std::string message;
    };
    const Case cases[] = {
        {"guarded.dat", rtl::msg::CannotWriteFile(dir / "guarded.dat")},
        {"shut/new.dat", rtl::msg::CannotCreateFile(dir / "shut/new.dat")},
        {"self", rtl::msg::CannotOpenFile(dir / "self", rtl::msg::LinkLoopReason())},
        {"loop-a", rtl::msg::CannotOpenFile(dir / "loop-a", rtl::msg::LinkLoopReason())},
        {"to-self", rtl::msg::CannotOpenFile(dir / "to-self", rtl::msg::LinkLoopReason())},
        {"pipe", rtl::msg::CannotOpenFile(dir / "pipe", rtl::msg::NotAFileReason(false))},
        {"link-to-pipe",
         rtl::msg::CannotOpenFile(dir / "link-to-pipe", rtl::msg::NotAFileReason(false))},
        {"folder", rtl::msg::CannotOpenFile(dir / "folder", rtl::msg::NotAFileReason(true))},
    };
    const std::vector<std::string> before = Listing(dir);
    const testsupport::ChildResult r = testsupport::RunBounded(
        [&]() -> std::string {
            if (access(dir.c_str(), W_OK | X_OK) != 0) return "skip: the folder is out of reach";
            std::string failures;
            for (const Case& c : cases) {
                try {
                    rtl::WriteFileAtomic(dir / c.name, {9, 9});
                    failures += std::string(c.name) + ": written\n";
                } catch (const EInOutError& e) {
                    if (e.what() != c.message)
                        failures += std::string(c.name) + ": " + rtl::Cp936ToUtf8(e.what()) + "\n";
                }
            }
            // The same user may save a file that is not protected.
            rtl::WriteFileAtomic(open, {2});
            return failures;
        },
        {.AsOrdinaryUser = true});
    if (r.Skipped()) {
        fs::permissions(dir / "shut", fs::perms::owner_all);
        GTEST_SKIP() << r.Failure;
    }
    EXPECT_TRUE(r.Passed) << r.Failure;
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(testsupport::ReadBytes(guarded), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(fs::status(guarded).permissions() & fs::perms::mask, static_cast<fs::perms>(0444));
    EXPECT_EQ(testsupport::ReadBytes(open), (std::vector<uint8_t>{2}));
    fs::permissions(dir / "shut", fs::perms::owner_all);
}

// Where the folder refuses the temporary file (a folder shut to new files)
// or the rename over the file (a shared sticky folder, the file another
// user's), a file the user may write is written in place: the same file,
// its owner and permission bits kept, nothing left beside it.
TEST(RecordIO, ASaveWritesTheFileInPlaceWhereItsFolderRefusesTheReplace) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path dir = folder.path();
    fs::permissions(dir, fs::perms::all);
    const bool root = geteuid() == 0;
    auto make = [&](const fs::path& p, uid_t owner, mode_t mode) {
        testsupport::WriteBytes(p, {1, 2, 3});
        if (root) {
            ASSERT_EQ(lchown(p.c_str(), owner, owner), 0);
        }
        ASSERT_EQ(chmod(p.c_str(), mode), 0);
    };
    std::vector<fs::path> files;
    fs::create_directory(dir / "shut");
    make(dir / "shut/kept.dat", testsupport::kOrdinaryUser, 0640);
    files.push_back(dir / "shut/kept.dat");
    if (root) {
        ASSERT_EQ(
            chown((dir / "shut").c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup),
            0);
        // Only root can give a file to a third user.
        constexpr uid_t otherUser = 65533;
        fs::create_directory(dir / "shared");
        ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
        make(dir / "shared/theirs.dat", otherUser, 0666);
        files.push_back(dir / "shared/theirs.dat");
    }
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0555), 0);
    std::vector<struct stat> old;
    for (const fs::path& f : files) old.push_back(StatOf(f));
    const std::vector<std::string> before = Listing(dir);

    const testsupport::ChildResult r = testsupport::RunBounded(
        [&]() -> std::string {
            if (access(dir.c_str(), W_OK | X_OK) != 0) return "skip: the folder is out of reach";
            std::string failures;
            for (const fs::path& f : files) {
                try {
                    rtl::WriteFileAtomic(f, {9, 9});
                } catch (const EInOutError& e) {
                    failures += f.string() + ": " + rtl::Cp936ToUtf8(e.what()) + "\n";
                }
            }
            return failures;
        },
        {.AsOrdinaryUser = true});
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0755), 0);
    if (r.Skipped()) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
    EXPECT_EQ(Listing(dir), before);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(testsupport::ReadBytes(files[i]), (std::vector<uint8_t>{9, 9}));
        const struct stat now = StatOf(files[i]);
        EXPECT_EQ(now.st_ino, old[i].st_ino);
        EXPECT_EQ(now.st_uid, old[i].st_uid);
        EXPECT_EQ(now.st_mode, old[i].st_mode);
    }
    if (!root)
        SKIP_PERMISSION_TEST("the shared sticky folder needs root: only root gives a file to a "
                             "third user (the shut folder's case ran)");
}

namespace {

// Old bytes that no new byte equals.
std::vector<uint8_t> OldBytes(size_t n) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i % 200);
    return b;
}

// Saves in place under a file-size limit, and what each must come to: the
// new file, the old one whole with the plain failed save, or the message
// that the file may now be damaged.
enum class Outcome { Saved, OldWhole, MayBeDamaged };
struct LimitCase {
    const char* name;
    size_t oldSize, newSize;
    rlim_t limit;
    Outcome outcome;
};
const LimitCase kLimitCases[] = {
    {"fits.dat", 28, 100, 1000, Outcome::Saved},
    {"grows.dat", 28, 100, 50, Outcome::OldWhole},
    {"empty.dat", 0, 10, 5, Outcome::OldWhole},
    // A file already longer than the limit: its room is there, but the
    // write stops at the limit with the file half new.
    {"shrinks.dat", 100, 50, 10, Outcome::MayBeDamaged},
    {"same.dat", 3, 3, 1, Outcome::MayBeDamaged},
};

void MakeLimitCaseFiles(const fs::path& dir, bool forOrdinaryUser) {
    for (const LimitCase& c : kLimitCases) {
        const fs::path f = dir / c.name;
        testsupport::WriteBytes(f, OldBytes(c.oldSize));
        if (forOrdinaryUser) {
            ASSERT_EQ(lchown(f.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup),
                      0);
        }
    }
}

// In a child: each save with its limit, the signal of the limit left as a
// program has it at start (a save must not depend on the caller ignoring
// it). "" when each came to what it must.
std::string SaveLimitCases(const fs::path& dir) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit unlimited{};
    getrlimit(RLIMIT_FSIZE, &unlimited);
    std::string failures;
    for (const LimitCase& c : kLimitCases) {
        const fs::path f = dir / c.name;
        const std::vector<uint8_t> now(c.newSize, 0xEE);
        rlimit limit = unlimited;
        limit.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string told;
        try {
            rtl::WriteFileAtomic(f, now);
        } catch (const EInOutError& e) {
            told = e.what();
        }
        setrlimit(RLIMIT_FSIZE, &unlimited);
        const std::string want = c.outcome == Outcome::Saved ? std::string()
                                 : c.outcome == Outcome::OldWhole
                                     ? rtl::msg::WriteError(f)
                                     : rtl::msg::WriteErrorMayBeDamaged(f);
        if (told != want) failures += std::string(c.name) + ": " + rtl::Cp936ToUtf8(told) + "\n";
        const std::vector<uint8_t> on = testsupport::ReadBytes(f);
        if (c.outcome == Outcome::Saved && on != now)
            failures += std::string(c.name) + ": not saved\n";
        if (c.outcome == Outcome::OldWhole && on != OldBytes(c.oldSize))
            failures += std::string(c.name) + ": the old file was changed\n";
    }
    return failures;
}

} // namespace

// An in-place save that fails tells whether the old file is whole: where the
// new bytes cannot get their room (a file-size limit here) the file is left
// byte for byte as it was and the save has simply failed; where the write
// fails after old bytes were overwritten, the message says the file may now
// be damaged. A file-size limit never ends the program.
TEST(RecordIO, AnInPlaceSaveThatFailsSaysWhetherTheOldFileIsWhole) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path dir = folder.path();
    fs::permissions(dir, fs::perms::all);
    fs::create_directory(dir / "shut");
    MakeLimitCaseFiles(dir / "shut", geteuid() == 0);
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0555), 0);
    const std::vector<std::string> before = Listing(dir);
    const testsupport::ChildResult r = testsupport::RunBounded(
        [&]() -> std::string {
            if (access(dir.c_str(), W_OK | X_OK) != 0) return "skip: the folder is out of reach";
            return SaveLimitCases(dir / "shut");
        },
        {.AsOrdinaryUser = true});
    ASSERT_EQ(chmod((dir / "shut").c_str(), 0755), 0);
    if (r.Skipped()) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
    EXPECT_EQ(Listing(dir), before);
}

namespace {

// A file system of its own mounted at `at` that only this process and its
// children see: a mount namespace of its own, in a user namespace of its own
// where the tests run unprivileged. For a child of RunBounded only. "" when
// it is there, else why not.
std::string MountOwnDisk(const fs::path& at, const char* type, const char* options) {
    if (geteuid() != 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no namespace of its own: ") + std::strerror(errno);
        auto put = [](const char* file, const std::string& text) {
            const int fd = open(file, O_WRONLY | O_CLOEXEC);
            const bool ok =
                fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) close(fd);
            return ok;
        };
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "no user of its own in the namespace";
    } else if (unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount namespace of its own: ") + std::strerror(errno);
    }
    // Nothing mounted here reaches the system's mount table.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private: ") + std::strerror(errno);
    if (mount("corvela-test", at.c_str(), type, MS_NOSUID | MS_NODEV, options) != 0)
        return std::string("no ") + type + " can be mounted: " + std::strerror(errno);
    return {};
}

// A machine that mounts no file system for a test, or whose ramfs keeps
// room, is no fault of the save: such a skip stays a skip where the
// permission tests must run.
bool NoDiskOfItsOwn(const testsupport::ChildResult& r) {
    return !r.Passed && r.Failure.starts_with("skip:");
}

// What root may do in spite of permission bits is given up: a folder shut
// to new files is then shut to this process too.
std::string ShutFolder(const fs::path& dir) {
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (chmod(dir.c_str(), 0555) != 0 || syscall(SYS_capset, &head, data) != 0)
        return "the folder cannot be shut";
    if (access(dir.c_str(), W_OK) == 0) return "the folder still takes new files";
    return {};
}

// Fills the file system that holds `file` to the last byte.
void FillDisk(const fs::path& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::vector<uint8_t> block(4096, 0x55);
    for (size_t n : {block.size(), size_t{1}})
        while (fd >= 0 && write(fd, block.data(), n) > 0) {
        }
    if (fd >= 0) close(fd);
}

} // namespace

// A file system that keeps no room in advance (ramfs): the room the file
// grows by is written first, and the saves under a limit come to the same.
TEST(RecordIO, AnInPlaceSaveWithoutRoomKeptInAdvanceLeavesTheOldFileWhole) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path disk = folder.path();
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        const std::string why = MountOwnDisk(disk, "ramfs", "mode=0755");
        if (!why.empty()) return "skip: " + why;
        const fs::path shut = disk / "shut";
        fs::create_directory(shut);
        MakeLimitCaseFiles(shut, false);
        const int fd = open((shut / "fits.dat").c_str(), O_WRONLY | O_CLOEXEC);
        const bool reserves = fd >= 0 && fallocate(fd, 0, 0, 1) == 0;
        if (fd >= 0) close(fd);
        if (reserves) return "skip: ramfs keeps room in advance here";
        if (const std::string e = ShutFolder(shut); !e.empty()) return e;
        return SaveLimitCases(shut);
    });
    if (NoDiskOfItsOwn(r)) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// On a full disk a save in place that needs more room fails before the old
// file is touched: it stays byte for byte as it was. One that needs no more
// room than the old file has is saved.
TEST(RecordIO, AnInPlaceSaveOnAFullDiskLeavesTheOldFileWhole) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path disk = folder.path();
    // 53 city records, as the list of a user's own.
    constexpr size_t record = 536, records = 53;
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        const std::string why = MountOwnDisk(disk, "tmpfs", "size=64k,mode=0755");
        if (!why.empty()) return "skip: " + why;
        const fs::path shut = disk / "shut";
        const fs::path file = shut / "CityInfo.dat";
        fs::create_directory(shut);
        const std::vector<uint8_t> old = OldBytes(records * record);
        testsupport::WriteBytes(file, old);
        if (testsupport::ReadBytes(file) != old) return "the old file could not be made";
        FillDisk(disk / "filler");
        if (const std::string e = ShutFolder(shut); !e.empty()) return e;
        std::string failures;
        try {
            rtl::WriteFileAtomic(file, std::vector<uint8_t>((records + 1) * record, 0xEE));
            failures += "written on a full disk\n";
        } catch (const EInOutError& e) {
            if (e.what() != rtl::msg::WriteError(file))
                failures += "grown: " + rtl::Cp936ToUtf8(e.what()) + "\n";
        }
        if (testsupport::ReadBytes(file) != old) failures += "the old file was changed\n";
        // Room the file already has serves the same length and a shorter one.
        for (size_t n : {records, records - 1}) {
            const std::vector<uint8_t> now(n * record, static_cast<uint8_t>(n));
            try {
                rtl::WriteFileAtomic(file, now);
            } catch (const EInOutError& e) {
                failures += std::to_string(n) + " records: " + rtl::Cp936ToUtf8(e.what()) + "\n";
            }
            if (testsupport::ReadBytes(file) != now)
                failures += std::to_string(n) + " records: not saved\n";
        }
        if (testsupport::Listing(shut) != std::vector<std::string>{"CityInfo.dat"})
            failures += "something was left beside the file\n";
        return failures;
    });
    if (NoDiskOfItsOwn(r)) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// A file the user may not read: every reader says so, naming the file.
TEST(RecordIO, AFileThatMayNotBeReadSaysWhy) {
    testsupport::TempFolder folder("corvela-recordio");
    fs::permissions(folder.path(), fs::perms::all);
    const fs::path file = folder.path() / "locked.dat";
    testsupport::WriteBytes(file, {1, 2, 3});
    ASSERT_EQ(chmod(file.c_str(), 0), 0);
    const testsupport::ChildResult r = testsupport::RunBounded(
        [&]() -> std::string {
            if (access(folder.path().c_str(), X_OK) != 0) return "skip: the folder is out of reach";
            using Reader = std::function<void(const fs::path&)>;
            const Reader readers[] = {
                [](const fs::path& f) { rtl::ReadWholeFile(f, 1 << 20); },
                [](const fs::path& f) { rtl::ReadFileStart(f, 1 << 20); },
                [](const fs::path& f) { rtl::ReadFileRange(f, 1, 1 << 20); },
            };
            const std::string told =
                rtl::Utf8ToCp936("无法打开文件“" + file.string() + "”：没有读取的权限。");
            std::string failures;
            for (size_t k = 0; k < std::size(readers); ++k) {
                try {
                    readers[k](file);
                    failures += "read by reader " + std::to_string(k) + "\n";
                } catch (const EInOutError& e) {
                    if (e.what() != told || e.File() != file)
                        failures += rtl::Cp936ToUtf8(e.what()) + "\n";
                }
            }
            return failures;
        },
        {.AsOrdinaryUser = true});
    if (r.Skipped()) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// An open for writing refused for another reason than rights, here a
// program running from the file, is no "read-only" file: the save says
// only that the file could not be written, and writes nothing.
TEST(RecordIO, AFileBusyForAnotherReasonIsNotCalledReadOnly) {
    testsupport::TempFolder folder("corvela-recordio");
    const fs::path busy = folder.path() / "busy";
    std::error_code ec;
    for (const char* sleep : {"/bin/sleep", "/usr/bin/sleep"})
        if (fs::copy_file(sleep, busy, ec)) break;
    if (!fs::exists(busy)) GTEST_SKIP() << "no sleep program to run";
    ASSERT_EQ(chmod(busy.c_str(), 0755), 0);
    const std::vector<uint8_t> program = testsupport::ReadBytes(busy);
    char arg0[] = "busy", arg1[] = "60";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, busy.c_str(), nullptr, nullptr, argv, environ) != 0)
        GTEST_SKIP() << "the temporary folder runs no program";
    const int probe = open(busy.c_str(), O_WRONLY);
    const int e = errno;
    if (probe >= 0) close(probe);
    if (probe < 0 && e == ETXTBSY) {
        try {
            rtl::WriteFileAtomic(busy, {1});
            ADD_FAILURE() << "written";
        } catch (const EInOutError& err) {
            EXPECT_EQ(err.what(), rtl::msg::WriteError(busy)) << rtl::Cp936ToUtf8(err.what());
        }
        EXPECT_EQ(testsupport::ReadBytes(busy), program);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (probe >= 0 || e != ETXTBSY) GTEST_SKIP() << "this system lets a running program be written";
}
