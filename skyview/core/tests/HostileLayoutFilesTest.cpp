// The screen layout's files replaced by what is no file: the layout text
// and the three record files are refused at once with a message naming the
// file, never waited on or read without end, and the tables stay as they
// were; a record file that is no file is not replaced by the compile either.
// The readers run in a child process that the system stops should one of
// them wait or read without end.
#include "BoundedChild.h"
#include "HostileFiles.h"
#include "LayoutLines.h"
#include "TempFolder.h"
#include "UnitScene2.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::KindName;
using testsupport::Plant;
using testsupport::RefusedAsDue;
using testsupport::THostile;

const char* const kText = "资源文件/界面描述2.txt";
const char* const kTextCp936 =
    ".\\\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\\\xBD\xE7\xC3\xE6\xC3\xE8\xCA\xF6\x32.txt";

// The smallest layout the sky view runs on, compiled into the three record
// files.
void CompileSmallestLayout() {
    layouttest::WriteText(layouttest::Joined(layouttest::SmallestLayout()));
    SceneSections = {};
    CompileSceneText(kTextCp936);
}

} // namespace

TEST(HostileLayoutFiles, EachFileThatIsNoFileIsRefusedAndChangesNothing) {
    TempFolder folder;
    CompileSmallestLayout();
    ASSERT_EQ(SceneSections[2].Y, 432);
    const THostile kinds[] = {THostile::Pipe, THostile::EndlessDevice, THostile::Folder,
                              THostile::LinkToItself};
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        std::string failures;
        // Each in turn, the others as compiled.
        for (const char* name : {"Scene.dat", "Section.dat", "Active.dat"}) {
            const std::vector<uint8_t> good = testsupport::ReadBytes(name);
            for (THostile kind : kinds) {
                Plant(name, kind);
                SceneSections[1].Y = 99;
                failures += RefusedAsDue([] { LoadSceneFiles(); }, name, kind);
                if (SceneSections[1].Y != 99)
                    failures += std::string(name) + ": tables changed by " + KindName(kind) + "\n";
            }
            fs::remove(name);
            testsupport::WriteBytes(name, good);
        }

        // The text: refused before anything is compiled or written.
        for (THostile kind : kinds) {
            Plant(kText, kind);
            SceneSections[1].Y = 99;
            fs::remove("Scene.dat");
            failures += RefusedAsDue([] { CompileSceneText(kTextCp936); }, kText, kind);
            if (SceneSections[1].Y != 99 || fs::exists("Scene.dat"))
                failures += std::string("compiled from ") + KindName(kind) + "\n";
        }
        Plant(kText, THostile::Sparse2GiB);
        try {
            CompileSceneText(kTextCp936);
            failures += "a text of 2 GiB compiled\n";
        } catch (const EInOutError& e) {
            if (e.what() != rtl::msg::FileTooLarge(kText, size_t{1} << 20))
                failures += rtl::Cp936ToUtf8(e.what()) + "\n";
        }
        return failures;
    });
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// The compile writes the record files through links to their targets, but
// never puts a file in place of a pipe (nor of what a link leads to).
TEST(HostileLayoutFiles, TheCompileReplacesNoPipe) {
    TempFolder folder;
    CompileSmallestLayout();
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    for (const char* name : {"Section.dat", "Active.dat"}) {
        SCOPED_TRACE(name);
        fs::remove(name);
        fs::create_symlink("pipe", name);
        try {
            CompileSceneText(kTextCp936);
            ADD_FAILURE() << "saved";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.File(), name);
        }
        EXPECT_TRUE(fs::is_fifo("pipe"));
        EXPECT_TRUE(fs::is_symlink(name));
        fs::remove(name);
        CompileSceneText(kTextCp936);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 5); // the text's folder, pipe, 3
}
