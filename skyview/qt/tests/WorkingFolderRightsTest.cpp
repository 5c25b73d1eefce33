// A working folder the user may not add files to, as an install shared from
// a folder the user cannot write is: with files the user's own, the start
// writes its records in place; with files the user may not write either, it
// needs to write nothing. Either way the program starts without a box.
#include "OrdinaryUserRun.h"
#include "SkyFormFixture.h"

#include "TextCodec.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kRecords[] = {"Scene.dat", "Section.dat", "Active.dat"};

std::vector<std::vector<uint8_t>> RecordBytes() {
    std::vector<std::vector<uint8_t>> bytes;
    for (const char* f : kRecords) bytes.push_back(testsupport::ReadBytes(f));
    return bytes;
}

} // namespace

class WorkingFolderRights : public SkyFormTest {
protected:
    // The folder the fixture's start compiled the layout in, `change` made
    // to its files, shut as a shared install is: the folder takes no new
    // file and the record files are not the ordinary user's to write (root's
    // of mode 0644, or 0444 when the tests run as an ordinary user). The
    // test then runs again as the ordinary user, who starts there
    // (SharedInstall names the folder).
    void ShareAndRunAsOrdinaryUser(const std::function<void()>& change) {
        change();
        for (const char* f : kRecords)
            fs::permissions(f, static_cast<fs::perms>(geteuid() == 0 ? 0644 : 0444));
        testsupport::FolderMode shut(dir_, static_cast<fs::perms>(0555));
        testsupport::ScopedEnv named(kSharedInstall, dir_.string());
        RUN_AS_ORDINARY_USER();
    }
    static fs::path SharedInstall() { return std::getenv(kSharedInstall); }

private:
    static constexpr const char* kSharedInstall = "CORVELA_TEST_SHARED_INSTALL";
};

// The start-up compiles the layout text and writes the three record files:
// written in place, read back, and nothing made beside them.
TEST_F(WorkingFolderRights, AStartInAFolderThatTakesNoNewFileWritesTheLayoutFiles) {
    RUN_AS_ORDINARY_USER();
    const std::vector<std::vector<uint8_t>> compiled = RecordBytes();
    // The next start must write them again.
    for (const char* f : kRecords) testsupport::WriteBytes(f, {1});
    const std::vector<std::string> before = testsupport::Listing(dir_);
    testsupport::FolderMode shut(dir_, static_cast<fs::perms>(0555));
    ASSERT_NE(access(".", W_OK), 0) << "the folder must refuse new files";
    Restart();
    for (const std::string& e : Errors) ADD_FAILURE() << rtl::Cp936ToUtf8(e);
    EXPECT_EQ(RecordBytes(), compiled);
    EXPECT_EQ(SceneSections[2].Y, 432);
    EXPECT_EQ(testsupport::Listing(dir_), before);
}

// A shared install whose record files hold what its layout text compiles to
// starts without a box: nothing needs writing.
TEST_F(WorkingFolderRights, AReadOnlySharedInstallWhoseRecordsMatchStartsWithoutABox) {
    if (!testsupport::InOrdinaryUserRun()) return ShareAndRunAsOrdinaryUser([] {});
    testsupport::InFolder shared(SharedInstall());
    ASSERT_NE(access("Scene.dat", W_OK), 0) << "the records must refuse the user";
    const std::vector<std::vector<uint8_t>> before = RecordBytes();
    const std::vector<std::string> listing = testsupport::Listing(".");
    Restart();
    for (const std::string& e : Errors) ADD_FAILURE() << rtl::Cp936ToUtf8(e);
    EXPECT_EQ(RecordBytes(), before);
    EXPECT_EQ(testsupport::Listing("."), listing);
    EXPECT_EQ(SceneSections[2].Y, 432);
    EXPECT_EQ(SceneButtons[3].Command, 303);
}

// One whose Active.dat holds other records still says that it cannot be
// written, and those records serve.
TEST_F(WorkingFolderRights, AReadOnlySharedInstallWithOtherRecordsSaysSo) {
    if (!testsupport::InOrdinaryUserRun())
        return ShareAndRunAsOrdinaryUser([] {
            std::vector<uint8_t> b = testsupport::ReadBytes("Active.dat");
            b.at(4) ^= 1; // button 1 one pixel off
            testsupport::WriteBytes("Active.dat", b);
        });
    testsupport::InFolder shared(SharedInstall());
    const std::vector<std::vector<uint8_t>> before = RecordBytes();
    const std::vector<std::string> listing = testsupport::Listing(".");
    Restart();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(rtl::Cp936ToUtf8(Errors[0]).starts_with("无法写入文件“Active.dat”"))
        << rtl::Cp936ToUtf8(Errors[0]);
    EXPECT_EQ(RecordBytes(), before);
    EXPECT_EQ(testsupport::Listing("."), listing);
    EXPECT_EQ(SceneButtons[1].X, 634 ^ 1);
    EXPECT_EQ(SceneButtons[3].Command, 303);
}
