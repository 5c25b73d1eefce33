// A working folder the user may not add files to, its files the user's own,
// as an install shared from a folder the user cannot write can be: the
// program starts there without a box.
#include "OrdinaryUserRun.h"
#include "SkyFormFixture.h"

#include "TextCodec.h"

#include <unistd.h>

using WorkingFolderRights = SkyFormTest;

// The start-up compiles the layout text and writes the three record files:
// written in place, read back, and nothing made beside them.
TEST_F(WorkingFolderRights, AStartInAFolderThatTakesNoNewFileWritesTheLayoutFiles) {
    RUN_AS_ORDINARY_USER();
    const char* const records[] = {"Scene.dat", "Section.dat", "Active.dat"};
    std::vector<std::vector<uint8_t>> compiled;
    for (const char* f : records) {
        compiled.push_back(testsupport::ReadBytes(f));
        testsupport::WriteBytes(f, {1}); // the next start must write them again
    }
    const std::vector<std::string> before = testsupport::Listing(dir_);
    testsupport::FolderMode shut(dir_, static_cast<fs::perms>(0555));
    ASSERT_NE(access(".", W_OK), 0) << "the folder must refuse new files";
    Restart();
    for (const std::string& e : Errors) ADD_FAILURE() << rtl::Cp936ToUtf8(e);
    for (size_t i = 0; i < std::size(records); ++i)
        EXPECT_EQ(testsupport::ReadBytes(records[i]), compiled[i]) << records[i];
    EXPECT_EQ(SceneSections[2].Y, 432);
    EXPECT_EQ(testsupport::Listing(dir_), before);
}
