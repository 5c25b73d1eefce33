/*
 * Tests AbsoluteTimidityConfig, which reads a Timidity configuration and returns its text with
 * instrument and source names resolved to quoted absolute paths, plus a count of instruments
 * found. The first test builds a temporary tree of patch files, makes a folder holding a decoy
 * patch current, and for each case writes main.cfg and more.cfg and compares the returned text and
 * count. The second checks that configurations Timidity would refuse raise ECorvelaError, and that
 * a pipe, folder or oversized file in place of main.cfg raises EInOutError.
 */
#include "TimidityConfig.h"

#include "HostileFiles.h"
#include "RunTime.h"
#include "TestFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "@" stands for the fixture's folder.
std::string At(std::string text, const fs::path& root) {
    // Each pass finds the first remaining '@' and puts the fixture folder in its place, so "dir
    // @/set" becomes that folder followed by "/set".
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root.string());
    return text;
}

void Write(const fs::path& file, const std::string& text) {
    // Parent folders are made first so that nested names such as "set/Tone/a.pat" can be written
    // into a fresh tree.
    fs::create_directories(file.parent_path());
    testsupport::WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

// An instrument set in "set" and "set2", the configuration in "etc", and in
// the current folder a file under an instrument's name.
TEST(TimidityConfig, EveryNameIsMadeAbsoluteAsTimidityWouldFindItOutsideTheCurrentFolder) {
    testsupport::TempFolder dir("pqt-timidity");
    const fs::path root = dir.path();
    for (const char* file : {"set/Tone/a.pat", "set/b.pat", "set/Tone/with gap.pat", "set2/a.pat",
                             "set2/b.pat", "etc/a.pat", "etc/own.pat", "work/only.pat"})
        Write(root / file, "GF1PATCH110");
    // The current folder is "work", which alone holds only.pat, so a name resolved from the
    // current folder would show up as "@/work/only.pat".
    testsupport::InFolder work(root / "work");
    struct Case {
        const char* what;
        const char* config; // etc/main.cfg
        const char* more;   // etc/more.cfg
        const char* want;
        // The expected count of names that resolved to existing patch files.
        int instruments;
    };
    // In the third case, set is searched before set2 because it was named later: b.pat is found in
    // set, a.pat only in set2 (set has just Tone/a.pat), and own.pat only in etc, so the count is
    // 3. A name found nowhere still gets etc's path but is not counted, as with only.pat.
    const Case cases[] = {
        {"along a folder, the rest of the line kept", "dir @/set\nbank 0\n0 Tone/a.pat amp=120\n",
         "", "bank 0\n0 \"@/set/Tone/a.pat\" amp=120\n", 1},
        {"the name with \".pat\" as Timidity tries it", "dir @/set\nbank 0\n1 b\n", "",
         "bank 0\n1 \"@/set/b.pat\"\n", 1},
        {"the latest folder first, the configuration's own last",
         "dir @/set2\ndir @/set\nbank 0\n2 b.pat\n3 a.pat\n4 own.pat\n", "",
         "bank 0\n2 \"@/set/b.pat\"\n3 \"@/set2/a.pat\"\n4 \"@/etc/own.pat\"\n", 3},
        {"a relative folder from the configuration's folder", "dir ../set\nbank 0\n4 Tone/a.pat\n",
         "", "bank 0\n4 \"@/etc/../set/Tone/a.pat\"\n", 1},
        {"never the current folder", "bank 0\n5 only.pat\n", "", "bank 0\n5 \"@/etc/only.pat\"\n",
         0},
        {"quoted names, absolute names and the default instrument",
         "dir @/set\ndrumset 0\n6 \"Tone/with gap.pat\" # a comment\n7 @/set/b.pat\ndefault "
         "Tone/a.pat\n",
         "",
         "drumset 0\n6 \"@/set/Tone/with gap.pat\" # a comment\n7 \"@/set/b.pat\"\ndefault "
         "\"@/set/Tone/a.pat\"\n",
         3},
        // Left for Timidity to take or refuse as it would have.
        {"other lines as they are",
         "# made by hand\r\nbank 0\n#extension opt -s\nmap x 0 1 0 2\n8 \"Tone/a.pat\n", "",
         "# made by hand\n\nbank 0\n#extension opt -s\nmap x 0 1 0 2\n8 \"Tone/a.pat\n", 0},
        // The sourced file's bank ends with it, as Timidity keeps one per file.
        {"a sourced file in its place, found along the folders",
         "dir @/set\nbank 0\nsource more.cfg\n9 b\n", "drumset 0\n35 b\n",
         "bank 0\ndrumset 0\n35 \"@/set/b.pat\"\nbank 0\n9 \"@/set/b.pat\"\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(root / "etc/main.cfg", At(c.config, root));
        // more.cfg is rewritten for every case, empty where the case sources nothing, so an
        // earlier case's contents never carry over.
        Write(root / "etc/more.cfg", c.more);
        const plat::TTimidityConfig config = plat::AbsoluteTimidityConfig(root / "etc/main.cfg");
        EXPECT_EQ(config.Text, At(c.want, root));
        EXPECT_EQ(config.Instruments, c.instruments);
    }
}

// Where Timidity would refuse the configuration, or a reader could wait.
TEST(TimidityConfig, ConfigurationsTimidityRefusesRaise) {
    testsupport::TempFolder dir("pqt-timidity");
    const fs::path etc = dir.path() / "etc";
    Write(etc / "b.pat", "GF1PATCH110");
    struct Case {
        const char* what;
        const char* config;
    };
    const Case cases[] = {
        {"a sourced file that is not there", "source none.cfg\n"},
        {"a file that sources itself", "source main.cfg\n"},
        {"an instrument before any bank", "0 b.pat\n"},
        {"a sourced pipe", "source pipe.cfg\n"},
    };
    // The pipe is planted once before the loop and serves only the case that sources it.
    testsupport::Plant(etc / "pipe.cfg", testsupport::THostile::Pipe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(etc / "main.cfg", c.config);
        EXPECT_THROW(plat::AbsoluteTimidityConfig(etc / "main.cfg"), ECorvelaError);
    }
    // The configuration itself under its name.
    for (auto kind : {testsupport::THostile::Pipe, testsupport::THostile::Folder,
                      testsupport::THostile::Sparse2GiB}) {
        SCOPED_TRACE(testsupport::KindName(kind));
        // main.cfg itself is replaced by each kind in turn.
        testsupport::Plant(etc / "main.cfg", kind);
        EXPECT_THROW(plat::AbsoluteTimidityConfig(etc / "main.cfg"), EInOutError);
    }
}
