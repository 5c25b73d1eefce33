#include "TempFolder.h"
#include "BoundedChild.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "TestFolder.h"
#include "TextCodec.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder standing in for $XDG_RUNTIME_DIR or $TMPDIR; both are put
// back afterwards (the fixture's folder is made under the old TMPDIR).
class TempFolder : public ::testing::Test {
protected:
    testsupport::ScopedEnv runtime_{"XDG_RUNTIME_DIR"};
    testsupport::ScopedEnv tmp_{"TMPDIR"};
    testsupport::TempFolder folder_{"tempfoldertest"};
    const fs::path base_ = folder_.path();
};

mode_t ModeOf(const std::string& p) {
    struct stat st {};
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

} // namespace

TEST_F(TempFolder, CreatedPrivateUnderRuntimeDirOrTmpWithTrailingSeparator) {
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    std::string a = rtl::PrivateTempFolder();
    EXPECT_EQ(a, base_.string() + "/corvela/");
    EXPECT_EQ(ModeOf(a), 0700u);
    EXPECT_EQ(rtl::PrivateTempFolder(), a); // the same folder the next time

    // Without a runtime folder (or with a relative one): a per-user name in
    // the temporary folder.
    for (const char* runtime : {static_cast<const char*>(nullptr), "relative/dir"}) {
        if (runtime)
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        setenv("TMPDIR", base_.c_str(), 1);
        std::string b = rtl::PrivateTempFolder();
        EXPECT_EQ(b, base_.string() + "/corvela-" + std::to_string(geteuid()) + "/");
        EXPECT_EQ(ModeOf(b), 0700u);
    }
}

TEST_F(TempFolder, ExistingFolderIsMadePrivateAgain) {
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    fs::create_directory(base_ / "corvela");
    chmod((base_ / "corvela").c_str(), 0777);
    EXPECT_EQ(ModeOf(rtl::PrivateTempFolder()), 0700u);
}

TEST_F(TempFolder, RefusesLinksFilesAndOtherUsersFolders) {
    setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
    fs::create_directory(base_ / "elsewhere");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "corvela");
    try {
        rtl::PrivateTempFolder();
        FAIL() << "a link was accepted";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("corvela"), std::string::npos) << e.what();
    }
    fs::remove(base_ / "corvela");
    {
        FILE* f = fopen((base_ / "corvela").c_str(), "w");
        fclose(f);
    }
    EXPECT_THROW(rtl::PrivateTempFolder(), EInOutError);
    fs::remove(base_ / "corvela");

    setenv("XDG_RUNTIME_DIR", (base_ / "missing" / "deeper").c_str(), 1);
    EXPECT_THROW(rtl::PrivateTempFolder(), EInOutError);

    if (geteuid() == 0) { // only root can hand a folder to someone else
        setenv("XDG_RUNTIME_DIR", base_.c_str(), 1);
        fs::create_directory(base_ / "corvela");
        ASSERT_EQ(chown((base_ / "corvela").c_str(), 12345, 12345), 0);
        try {
            rtl::PrivateTempFolder();
            FAIL() << "another user's folder was accepted";
        } catch (const EInOutError& e) {
            EXPECT_NE(rtl::Cp936ToUtf8(e.what()).find("属于其他用户"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(TempFolder, ReadOwnFileTakesOnlyThisUsersRegularFiles) {
    const fs::path own = base_ / "own.txt";
    testsupport::WriteBytes(own, {'a', '\r', '\n', 0xB0, 0xEF});
    EXPECT_EQ(rtl::ReadOwnFile(own, 1 << 20), (std::vector<uint8_t>{'a', '\r', '\n', 0xB0, 0xEF}));
    // Longer than the reader takes: refused unread.
    try {
        rtl::ReadOwnFile(own, 4);
        ADD_FAILURE() << "read past the limit";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.what(), rtl::msg::FileTooLarge(own, 4));
    }

    // A link is refused even when it leads to a file of ours; so are a pipe
    // (without waiting for a writer), a folder and a missing name, each
    // with the platform's message naming it.
    fs::create_symlink(own, base_ / "link.txt");
    ASSERT_EQ(mkfifo((base_ / "pipe.txt").c_str(), 0600), 0);
    fs::create_directory(base_ / "folder.txt");
    for (const char* name : {"link.txt", "pipe.txt", "folder.txt", "missing.txt"}) {
        try {
            rtl::ReadOwnFile(base_ / name, 1 << 20);
            ADD_FAILURE() << name << " was read";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.what(), rtl::msg::CannotOpenFile(base_ / name)) << name;
        }
    }

    if (geteuid() == 0) { // only root can hand a file to someone else
        ASSERT_EQ(chown(own.c_str(), 12345, 12345), 0);
        EXPECT_THROW(rtl::ReadOwnFile(own, 1 << 20), EInOutError);
    }
}

// One of the user's own files that the user may not read says so.
TEST_F(TempFolder, ReadOwnFileSaysWhenTheFileMayNotBeRead) {
    const fs::path locked = base_ / "locked.txt";
    testsupport::WriteBytes(locked, {'a'});
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(base_.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup), 0);
        ASSERT_EQ(chown(locked.c_str(), testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup),
                  0);
    }
    const testsupport::ChildResult r = testsupport::RunBounded(
        [&]() -> std::string {
            if (access(base_.c_str(), X_OK) != 0) return "skip: the folder is out of reach";
            try {
                rtl::ReadOwnFile(locked, 1 << 20);
                return "read";
            } catch (const EInOutError& e) {
                const std::string told = "无法打开文件“" + locked.string() + "”：没有读取的权限。";
                if (rtl::Cp936ToUtf8(e.what()) != told) return rtl::Cp936ToUtf8(e.what());
            }
            return "";
        },
        {.AsOrdinaryUser = true});
    if (r.Skipped()) GTEST_SKIP() << r.Failure;
    EXPECT_TRUE(r.Passed) << r.Failure;
}
