// The sky model's files replaced by what is no file: a pipe nobody writes
// to, a link to a device without end, a folder, a link to itself, or a
// sparse file of 2 GiB. Each reader refuses what is no file at once, with a
// message naming it, reads no more than its format holds, and each save
// leaves alone what it may not replace. The readers run in a child process
// that the system stops should one of them wait or read without end.
#include "HostileFiles.h"
#include "BoundedChild.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "StarTestSupport.h"
#include "TextCodec.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::KindName;
using testsupport::Plant;
using testsupport::RefusedAsDue;
using testsupport::THostile;

class HostileFiles : public StarFolderTest {
protected:
    void SetUp() override {
        StarFolderTest::SetUp();
        CityCount = 0;
        SubtitleSpeed = 0;
    }
    void TearDown() override {
        CityCount = 0;
        SubtitleSpeed = 0;
        StarFolderTest::TearDown();
    }
};

} // namespace

// The start-up's readers: the city list, the options, the catalogue. A
// refusal leaves what they fill as it was; a long file gives only what the
// format holds.
TEST_F(HostileFiles, StartUpReadersRefuseWhatIsNoFile) {
    const THostile kinds[] = {THostile::Pipe, THostile::EndlessDevice, THostile::Folder,
                              THostile::LinkToItself, THostile::Sparse2GiB};
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        std::string failures;
        TCorvela& m = Sky();
        for (THostile kind : kinds) {
            Plant("CityInfo.dat", kind);
            CityCount = 0;
            failures += RefusedAsDue([] { LoadCityList("CityInfo.dat"); }, "CityInfo.dat", kind);
            if (CityCount != (kind == THostile::Sparse2GiB ? MaxCities : 0))
                failures += std::string("cities from ") + KindName(kind) + "\n";

            Plant("Config.dat", kind);
            SubtitleSpeed = 7;
            failures +=
                RefusedAsDue([] { LoadConfig(TConfigLayout::MainProgram); }, "Config.dat", kind);
            if (SubtitleSpeed != (kind == THostile::Sparse2GiB ? 0 : 7))
                failures += std::string("options from ") + KindName(kind) + "\n";

            Plant("StarData.dat", kind);
            m.Stars[1].Lon = 0.5;
            std::vector<std::string> faults;
            failures += RefusedAsDue([&] { faults = m.LoadStarData(); }, "StarData.dat", kind);
            if (m.Stars[1].Lon != (kind == THostile::Sparse2GiB ? 0 : 0.5))
                failures += std::string("stars from ") + KindName(kind) + "\n";
            // Zeros make no catalogue.
            if (faults.empty() != (kind != THostile::Sparse2GiB))
                failures += std::string("catalogue faults of ") + KindName(kind) + "\n";
        }
        return failures;
    });
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// A story that cannot be read keeps the panel's texts, and the start-up's
// check of the file says why; a huge file is read only as far as the
// stories of the catalogue can reach.
TEST_F(HostileFiles, StoriesComeOnlyFromAFileAndOnlyAsFarAsTheyReach) {
    const testsupport::ChildResult r = testsupport::RunBounded([&]() -> std::string {
        std::string failures;
        TCorvela& m = Sky();
        for (THostile kind :
             {THostile::Pipe, THostile::EndlessDevice, THostile::Folder, THostile::LinkToItself}) {
            Plant("StoryAll.dat", kind);
            m.StoryCN = "old";
            m.StoryEN = "old";
            m.LoadStory(5);
            if (m.StoryCN != "old" || m.StoryEN != "old")
                failures += std::string("story from ") + KindName(kind) + "\n";
            failures += RefusedAsDue([&] { (void)m.StoryFileFaults(); }, "StoryAll.dat", kind);
        }
        Plant("StoryAll.dat", THostile::Sparse2GiB);
        m.LoadStory(5);
        // The check at start-up reads as far as the stories do.
        m.Constellations[5].NameCN = ShortString("c5");
        if (m.StoryFileFaults().empty()) failures += "a file of zeros holds the stories\n";
        if (m.StoryCN.size() > (size_t{1} << 20) || !m.StoryEN.empty())
            failures += "a story of " + std::to_string(m.StoryCN.size()) + " bytes\n";
        return failures;
    });
    EXPECT_TRUE(r.Passed) << r.Failure;
}

// The saves of the options and of the city list, as an ordinary user: a
// write-protected file, a link to itself and an options file too long to
// copy stay as they are, and the refusal names the file.
TEST_F(HostileFiles, SavesLeaveWhatTheyMayNotReplace) {
    fs::permissions(dir_, fs::perms::all); // reached and written by the ordinary user
    const bool root = geteuid() == 0;
    const std::vector<uint8_t> kept(600, 7);
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* file;
        std::function<void()> save;
        std::string message;
    };
    auto protect = [&](const char* name) {
        testsupport::WriteBytes(name, kept);
        if (root) {
            ASSERT_EQ(chown(name, testsupport::kOrdinaryUser, testsupport::kOrdinaryGroup), 0);
        }
        fs::permissions(name, static_cast<fs::perms>(0444));
    };
    auto saveConfig = [] { SaveConfig(TConfigLayout::MainProgram); };
    auto saveCities = [] { SaveCityList("CityInfo.dat"); };
    const Case cases[] = {
        {"write-protected options", [&] { protect("Config.dat"); }, "Config.dat", saveConfig,
         rtl::msg::CannotWriteFile("Config.dat")},
        {"write-protected cities", [&] { protect("CityInfo.dat"); }, "CityInfo.dat", saveCities,
         rtl::msg::CannotWriteFile("CityInfo.dat")},
        {"options linked to themselves", [] { Plant("Config.dat", THostile::LinkToItself); },
         "Config.dat", saveConfig,
         rtl::msg::CannotOpenFile("Config.dat", rtl::msg::LinkLoopReason())},
        {"cities linked to themselves", [] { Plant("CityInfo.dat", THostile::LinkToItself); },
         "CityInfo.dat", saveCities,
         rtl::msg::CannotOpenFile("CityInfo.dat", rtl::msg::LinkLoopReason())},
        {"options of 2 GiB", [] { Plant("Config.dat", THostile::Sparse2GiB); }, "Config.dat",
         saveConfig, rtl::msg::FileTooLarge("Config.dat", size_t{1} << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        struct stat before {};
        ASSERT_EQ(lstat(c.file, &before), 0);
        const testsupport::ChildResult r = testsupport::RunBounded(
            [&]() -> std::string {
                if (access(".", W_OK | X_OK) != 0) return "skip: the folder is out of reach";
                try {
                    c.save();
                } catch (const EInOutError& e) {
                    return e.what() == c.message ? "" : rtl::Cp936ToUtf8(e.what());
                }
                return "saved";
            },
            {.AsOrdinaryUser = true});
        if (r.Skipped()) GTEST_SKIP() << r.Failure;
        EXPECT_TRUE(r.Passed) << r.Failure;
        struct stat after {};
        ASSERT_EQ(lstat(c.file, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        std::error_code ec;
        fs::remove(c.file, ec);
    }
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 0);
}
