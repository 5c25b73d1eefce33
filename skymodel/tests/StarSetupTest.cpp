// Unit start-up, the fixed tables, StarData.dat and StoryAll.dat.
#include "StarTestSupport.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "RecordIO.h"
#include "RunTime.h"
#include "TextCodec.h"

#include <sys/stat.h>

namespace {

constexpr double Pi = std::numbers::pi;
double Deg(double d) {
    return d * Pi / 180;
}

using StarSetup = StarFolderTest;

// ---------------------------------------------------------------------------
// A generated StarData.dat: every record carries its block and record number
// so that a field read from the wrong offset shows. Fillers are 0xEE.

void PutPoint(ByteWriter& w, int block, int n) {
    w.field(block + n * 1e-4);
    w.field(-n * 1e-4);
    w.field(int32_t(n));
    w.field(int32_t(block * 10000 + n));
    w.field(7.0);
    w.field(8.0);
    w.field(9.0);
    w.field(uint8_t(1));
    w.bytes("\xEE\xEE\xEE", 3);
    w.field(int32_t(-n));
    w.field(char('a' + n % 26));
    w.bytes("\xEE\xEE\xEE\xEE\xEE\xEE\xEE", 7);
}

void PutLine(ByteWriter& w, int block, int n) {
    w.field(int32_t(n));
    w.field(int32_t(n + block));
    w.field(int32_t(block));
}

std::string Tag(const char* what, int block, int n) {
    return std::string(what) + std::to_string(block) + "-" + std::to_string(n);
}

void PutGroup(ByteWriter& w, int block, int n) {
    w.field(int32_t(n));
    w.field(uint8_t(1));
    w.field(ShortString(Tag("cn", block, n)));
    w.field(ShortString(Tag("en", block, n)));
    w.field(ShortString(Tag("t3", block, n)));
    w.field(ShortString(Tag("mk", block, n)));
    w.bytes("\xEE\xEE\xEE", 3);
    w.field(n * 0.01);
    w.field(block * 0.1);
    w.field(1.5);
    w.field(2.5);
    w.field(int32_t(77));
    w.bytes("\xEE\xEE\xEE\xEE", 4);
}

void PutName(ByteWriter& w, int block, int n) {
    w.field(int32_t(n));
    w.field(ShortString(Tag("nc", block, n)));
    w.field(ShortString(Tag("ne", block, n)));
    w.field(int32_t(block));
}

std::string StarDataImage() {
    ByteWriter w;
    for (int n = 1; n <= 4000; ++n) PutPoint(w, 1, n);
    for (int n = 1; n <= 1000; ++n) PutLine(w, 2, n);
    for (int n = 1; n <= 100; ++n) PutGroup(w, 3, n);
    for (int n = 1; n <= 100; ++n) PutName(w, 4, n);
    for (int n = 1; n <= 1600; ++n) PutPoint(w, 5, n);
    for (int n = 1; n <= 100; ++n) PutPoint(w, 6, n);
    for (int n = 1; n <= 100; ++n) PutName(w, 7, n);
    for (int n = 1; n <= 1000; ++n) PutLine(w, 8, n);
    for (int n = 1; n <= 400; ++n) PutGroup(w, 9, n);
    return std::string(w.data().begin(), w.data().end());
}

void ExpectPoint(const TSkyPoint& p, int block, int n) {
    EXPECT_EQ(p.Lon, block + n * 1e-4) << block << "/" << n;
    EXPECT_EQ(p.Lat, -n * 1e-4) << block << "/" << n;
    EXPECT_EQ(p.Mag, n);
    EXPECT_EQ(p.Group, block * 10000 + n);
    EXPECT_EQ(p.Z, 9.0);
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.Kind, -n);
    EXPECT_EQ(p.Letter, char('a' + n % 26));
}

void ExpectLine(const TLineRecord& l, int block, int n) {
    EXPECT_EQ(l.StarA, n) << block << "/" << n;
    EXPECT_EQ(l.StarB, n + block);
    EXPECT_EQ(l.Group, block);
}

void ExpectGroup(const TGroupRecord& g, int block, int n) {
    EXPECT_EQ(g.Spare, n) << block << "/" << n;
    EXPECT_EQ(g.NameCN.str(), Tag("cn", block, n));
    EXPECT_EQ(g.NameEN.str(), Tag("en", block, n));
    EXPECT_EQ(g.Text3.str(), Tag("t3", block, n));
    EXPECT_EQ(g.MarkNameEN.str(), Tag("mk", block, n));
    EXPECT_EQ(g.RA, n * 0.01);
    EXPECT_EQ(g.Dec, block * 0.1);
    EXPECT_EQ(g.LabelCount, 77);
}

void ExpectName(const TNameRecord& r, int block, int n) {
    EXPECT_EQ(r.Star, n) << block << "/" << n;
    EXPECT_EQ(r.NameCN.str(), Tag("nc", block, n));
    EXPECT_EQ(r.NameEN.str(), Tag("ne", block, n));
    EXPECT_EQ(r.Kind, block);
}

bool IsZero(const TSkyPoint& p) {
    return p.Lon == 0 && p.Lat == 0 && p.Mag == 0 && p.Group == 0 && p.Letter == 0;
}

} // namespace

TEST_F(StarSetup, StartUpSetsTheDefaults) {
    const TCorvela& m = Sky();
    EXPECT_EQ(m.Year, 2002);
    EXPECT_EQ(m.Month, 12);
    EXPECT_EQ(m.Day, 15);
    EXPECT_EQ(m.Hour, 0);
    EXPECT_DOUBLE_EQ(m.Latitude, 0.6981317007977318);
    EXPECT_DOUBLE_EQ(m.Longitude, -2.0943951023931957);
    EXPECT_DOUBLE_EQ(m.ViewAltitude, Deg(40));
    EXPECT_EQ(m.ViewAzimuth, 0);
    EXPECT_EQ(m.Zoom, 400);
    EXPECT_EQ(m.StarLimit, 100);
    EXPECT_EQ(m.Mode3, 0x10000);
    EXPECT_DOUBLE_EQ(m.TargetRA, 1.0471975511965979);
    EXPECT_DOUBLE_EQ(m.TargetDec, 0.5235987755982989);
    EXPECT_EQ(m.TimeZone, 0);
    EXPECT_EQ(m.City, 0);
    EXPECT_EQ(m.DisplayFlags, 0);
    EXPECT_EQ(m.Mode1 | m.Mode2 | m.Mode4, 0);
    EXPECT_EQ(m.StarCount, 0);
    EXPECT_FALSE(m.GroundOn || m.AutoTrack || m.NamesOn || m.LinesOn);
    EXPECT_EQ(m.ViewWidth, 0);
    EXPECT_EQ(TimeStepUnit, 1);
    EXPECT_EQ(TimeStepAmount, 1);
    // The catalogue tables stay empty until StarData.dat is read.
    EXPECT_TRUE(IsZero(m.Stars[1]) && IsZero(m.Stars[4000]) && IsZero(m.Boundaries[1600]));
    EXPECT_TRUE(m.Constellations[1].NameCN.empty() && m.Asterisms[400].NameEN.empty());
    EXPECT_TRUE(m.DeepSkyNames[1].NameEN.empty());
}

TEST_F(StarSetup, FixedTables) {
    const TCorvela& m = Sky();
    EXPECT_NEAR(m.Horizon[72].Lon, 2 * Pi, 1e-15);
    EXPECT_NEAR(m.Horizon[18].Lon, Pi / 2, 1e-15);
    EXPECT_EQ(m.Horizon[36].Lat, 0);
    // Grid: parallels north, parallels south, meridian great circles.
    EXPECT_NEAR(m.Grid[1][72].Lon, 2 * Pi, 1e-15);
    EXPECT_EQ(m.Grid[1][72].Lat, 0);
    EXPECT_NEAR(m.Grid[9][1].Lat, Deg(80), 1e-15);
    EXPECT_NEAR(m.Grid[10][1].Lat, Deg(-10), 1e-15);
    EXPECT_NEAR(m.Grid[17][5].Lat, Deg(-80), 1e-15);
    EXPECT_EQ(m.Grid[18][18].Lon, 0);
    EXPECT_NEAR(m.Grid[18][18].Lat, Pi / 2, 1e-15);
    EXPECT_NEAR(m.Grid[41][1].Lon, Deg(-345), 1e-14);
    EXPECT_NEAR(m.Grid[41][72].Lat, 2 * Pi, 1e-15);
    EXPECT_NEAR(m.Ecliptic[1].Lon, Deg(5), 1e-15);
    EXPECT_NEAR(m.GalacticEquator[72].Lon, 2 * Pi, 1e-15);

    struct Label {
        int n;
        const char* text;
        double lon, lat;
    };
    const Label labels[] = {
        {5, "10", 0, 10},       {12, "80", 0, 80},     {13, "-10", 0, -10},  {21, "0h", 0, 45},
        {44, "23h", 345, 45},   {45, "0h", 0, -5},     {68, "23h", 345, -5}, {92, "23h", 345, -45},
        {93, "10", 90, 10},     {108, "-80", 90, -80}, {109, "10", 180, 10}, {125, "10", -90, 10},
        {140, "-80", -90, -80},
    };
    for (const Label& l : labels) {
        EXPECT_EQ(m.LabelText[l.n].NameCN.str(), l.text) << l.n;
        EXPECT_EQ(m.LabelText[l.n].NameEN.str(), l.text) << l.n;
        EXPECT_NEAR(m.LabelPos[l.n].Lon, Deg(l.lon), 1e-14) << l.n;
        EXPECT_NEAR(m.LabelPos[l.n].Lat, Deg(l.lat), 1e-14) << l.n;
    }
    for (int n : {1, 4, 141, 160}) {
        EXPECT_TRUE(m.LabelText[n].NameCN.empty()) << n;
        EXPECT_TRUE(IsZero(m.LabelPos[n])) << n;
    }
}

TEST_F(StarSetup, SceneryStandsOnTheHorizon) {
    const int boardPoint[8] = {72, 9, 18, 27, 36, 45, 54, 63};
    const int boardKind[8] = {3, 1, 0, 2, 7, 5, 6, 4};
    std::set<int> points, kinds;
    for (int run = 0; run < 20; ++run) {
        TCorvela m;
        star::SeedRandom(1000 + run);
        m.InitSky();
        for (int t = 1; t <= 50; ++t) {
            const TSkyPoint& tree = m.Scenery[t];
            ASSERT_EQ(tree.Lat, std::floor(tree.Lat));
            ASSERT_GE(tree.Lat, 1);
            ASSERT_LE(tree.Lat, 72);
            ASSERT_GE(tree.Kind, 0);
            ASSERT_LE(tree.Kind, 10);
            EXPECT_EQ(tree.Mag, 0);
            points.insert(int(tree.Lat));
            kinds.insert(tree.Kind);
        }
        for (int b = 0; b < 8; ++b) {
            EXPECT_EQ(m.Scenery[51 + b].Lat, boardPoint[b]);
            EXPECT_EQ(m.Scenery[51 + b].Kind, boardKind[b]);
            EXPECT_EQ(m.Scenery[51 + b].Mag, 1);
        }
    }
    // A thousand draws reach both ends of each range.
    EXPECT_TRUE(points.count(1) && points.count(72));
    EXPECT_EQ(kinds.size(), 11u);

    // The same seed gives the same layout; another seed another one.
    TCorvela a, b, c;
    star::SeedRandom(42);
    a.InitSky();
    star::SeedRandom(42);
    b.InitSky();
    star::SeedRandom(43);
    c.InitSky();
    bool same = true, differs = false;
    for (int t = 1; t <= 50; ++t) {
        same =
            same && a.Scenery[t].Lat == b.Scenery[t].Lat && a.Scenery[t].Kind == b.Scenery[t].Kind;
        differs = differs || a.Scenery[t].Lat != c.Scenery[t].Lat;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
}

TEST_F(StarSetup, StarDataBlocksAtTheirOffsets) {
    const std::string image = StarDataImage();
    ASSERT_EQ(image.size(), 1028800u);
    WriteFile("StarData.dat", image + std::string(100, '\x55')); // the tail is ignored
    TCorvela& m = Sky();
    m.LoadStarData();
    EXPECT_EQ(m.StarCount, 3144);
    ExpectPoint(m.Stars[1], 1, 1);
    ExpectPoint(m.Stars[4000], 1, 4000);
    ExpectLine(m.ConstLines[1], 2, 1);
    ExpectLine(m.ConstLines[1000], 2, 1000);
    ExpectGroup(m.Constellations[1], 3, 1);
    ExpectGroup(m.Constellations[100], 3, 100);
    ExpectName(m.StarNames[1], 4, 1);
    ExpectName(m.StarNames[100], 4, 100);
    ExpectPoint(m.Boundaries[1], 5, 1);
    ExpectPoint(m.Boundaries[1600], 5, 1600);
    ExpectPoint(m.DeepSky[1], 6, 1);
    ExpectPoint(m.DeepSky[100], 6, 100);
    ExpectName(m.DeepSkyNames[1], 7, 1);
    ExpectName(m.DeepSkyNames[100], 7, 100);
    ExpectLine(m.AsterLines[1], 8, 1);
    ExpectLine(m.AsterLines[1000], 8, 1000);
    ExpectGroup(m.Asterisms[1], 9, 1);
    ExpectGroup(m.Asterisms[400], 9, 400);
    // The unused entry 0 of every table stays empty.
    EXPECT_TRUE(IsZero(m.Stars[0]) && IsZero(m.DeepSky[0]));
    EXPECT_EQ(m.AsterLines[0].StarA, 0);
}

// The writer puts every field where the reader takes it, and the tables
// where the file has them.
TEST_F(StarSetup, StarDataWrittenIsStarDataRead) {
    WriteFile("StarData.dat", StarDataImage());
    Sky().LoadStarData();
    const std::vector<uint8_t> encoded = star::EncodeStarData(Sky());
    ASSERT_EQ(encoded.size(), star::StarDataSize);

    auto again = std::make_unique<TCorvela>();
    WriteFile("StarData.dat", std::string(encoded.begin(), encoded.end()));
    again->LoadStarData();
    const TCorvela& m = *again;
    ExpectPoint(m.Stars[4000], 1, 4000);
    ExpectLine(m.ConstLines[1000], 2, 1000);
    ExpectGroup(m.Constellations[100], 3, 100);
    ExpectName(m.StarNames[1], 4, 1);
    ExpectPoint(m.Boundaries[1600], 5, 1600);
    ExpectPoint(m.DeepSky[1], 6, 1);
    ExpectName(m.DeepSkyNames[100], 7, 100);
    ExpectLine(m.AsterLines[1], 8, 1);
    ExpectGroup(m.Asterisms[400], 9, 400);
    EXPECT_EQ(m.Stars[7].X, 7.0); // work fields are carried too
    EXPECT_TRUE(m.Constellations[5].HasLabel);

    const size_t offsets[] = {0, 256000, 268000, 375200, 427200, 529600, 536000, 588000, 600000};
    const std::vector<star::TStarDataBlock> blocks = star::StarDataBlocks();
    ASSERT_EQ(blocks.size(), std::size(offsets));
    for (size_t b = 0; b < blocks.size(); ++b) EXPECT_EQ(blocks[b].Offset, offsets[b]) << b;
    EXPECT_EQ(blocks.back().Offset + blocks.back().RecordSize * blocks.back().Records,
              star::StarDataSize);
}

TEST_F(StarSetup, StarDataOfOnlyTheStarBlock) {
    WriteFile("StarData.dat", StarDataImage().substr(0, 256000));
    TCorvela& m = Sky();
    m.LoadStarData();
    EXPECT_EQ(m.StarCount, 3144);
    ExpectPoint(m.Stars[4000], 1, 4000);
    EXPECT_EQ(m.ConstLines[1].StarA, 0);
    EXPECT_TRUE(m.Constellations[1].NameCN.empty());
    EXPECT_TRUE(IsZero(m.Boundaries[1]));
    EXPECT_TRUE(IsZero(m.DeepSky[1]));
    EXPECT_EQ(m.AsterLines[1].Group, 0);
    EXPECT_TRUE(m.Asterisms[1].NameEN.empty());
}

TEST_F(StarSetup, ShortStarDataFillsAsFarAsItReaches) {
    // The file ends inside the name of constellation 3: that record's first
    // fields are filled, the rest of it and of every later table stay zero.
    const size_t cut = 268000 + 2 * 1072 + 4 + 1 + 1 + 3;
    WriteFile("StarData.dat", StarDataImage().substr(0, cut));
    TCorvela& m = Sky();
    m.LoadStarData();
    ExpectLine(m.ConstLines[1000], 2, 1000);
    ExpectGroup(m.Constellations[2], 3, 2);
    const TGroupRecord& g = m.Constellations[3];
    EXPECT_EQ(g.Spare, 3);
    EXPECT_TRUE(g.HasLabel);
    EXPECT_EQ(g.NameCN.raw[0], Tag("cn", 3, 3).size());
    EXPECT_EQ(g.NameCN.raw[1], 'c');
    EXPECT_EQ(g.NameCN.raw[4], 0); // past the end of the file
    EXPECT_TRUE(g.NameEN.empty());
    EXPECT_EQ(g.RA, 0);
    EXPECT_TRUE(m.Constellations[4].NameCN.empty());
    EXPECT_EQ(m.StarNames[1].Star, 0);

    // Even an empty file counts as found.
    WriteFile("StarData.dat", "");
    TCorvela fresh;
    fresh.LoadStarData();
    EXPECT_EQ(fresh.StarCount, 3144);
    EXPECT_TRUE(IsZero(fresh.Stars[1]));
}

// A file that cannot hold the catalogue is damaged: shorter than the nine
// tables, or without a single star among those in use. It is read as far as
// it reaches all the same; a tail after the tables is ignored.
TEST_F(StarSetup, StarDataThatIsNoWholeCatalogueIsDamaged) {
    const std::string image = StarDataImage();
    std::string noStars = image;
    std::fill_n(noStars.begin(), 3144 * 64, '\0');
    std::string lastStarOnly = noStars;
    lastStarOnly[3143 * 64 + 16] = 1; // star 3144 of magnitude 0.1
    struct Case {
        const char* what;
        std::string file;
        const char* fault; // UTF-8; empty for none
    };
    const Case cases[] = {
        {"whole", image, ""},
        {"with a tail", image + std::string(100, '\x55'), ""},
        {"only the last star in use", lastStarOnly, ""},
        {"empty", "", "只有 0 字节，应有 1028800 字节"},
        {"the star table only", image.substr(0, 256000), "只有 256000 字节，应有 1028800 字节"},
        {"one byte short", image.substr(0, 1028799), "只有 1028799 字节，应有 1028800 字节"},
        {"no star in use", noStars, "恒星表全是零，没有任何恒星"},
        {"zeros with a tail", std::string(1028800 + 4096, '\0'), "恒星表全是零，没有任何恒星"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("StarData.dat", c.file);
        TCorvela m;
        const std::vector<std::string> faults = m.LoadStarData();
        std::string shown;
        for (const std::string& f : faults) shown += rtl::Cp936ToUtf8(f);
        EXPECT_EQ(shown, c.fault);
        EXPECT_EQ(m.StarCount, 3144);
    }
    // What a short file holds is still read.
    WriteFile("StarData.dat", image.substr(0, 256000));
    TCorvela m;
    EXPECT_EQ(m.LoadStarData().size(), 1u);
    ExpectPoint(m.Stars[3144], 1, 3144);
}

TEST_F(StarSetup, MissingOrUnreadableStarData) {
    TCorvela& m = Sky();
    m.Stars[1].Lon = 0.5;
    m.LoadStarData();
    EXPECT_EQ(m.StarCount, 0);
    EXPECT_EQ(m.Stars[1].Lon, 0.5);

    // A folder of that name is there but is not a file: it is reported,
    // nothing is read, and no star is counted over the empty tables.
    std::filesystem::create_directory("StarData.dat");
    EXPECT_THROW(m.LoadStarData(), EInOutError);
    EXPECT_EQ(m.StarCount, 0);
    EXPECT_EQ(m.Stars[1].Lon, 0.5);
}

TEST_F(StarSetup, StoryLinesByIndex) {
    // GB2312 bytes pass through unchanged; CR LF, LF and a lone CR end a line.
    const std::string cn1 = "\xB0\xD7\xD1\xF2\xD7\xF9";
    WriteFile("StoryAll.dat", cn1 + "\r\nAries story\r\ncn2\nen2\rcn3");
    struct Case {
        int index;
        std::string cn, en;
    };
    const Case cases[] = {
        {1, cn1, "Aries story"},
        {2, "cn2", "en2"},
        {3, "cn3", ""}, // the file has exactly 2n - 1 lines
        {9, "cn3", ""}, // beyond the end: the last line read, no English
        {0, "", ""},
    };
    TCorvela& m = Sky();
    for (const Case& c : cases) {
        m.StoryCN = "old";
        m.StoryEN = "old";
        m.LoadStory(c.index);
        EXPECT_EQ(m.StoryCN, c.cn) << c.index;
        EXPECT_EQ(m.StoryEN, c.en) << c.index;
    }
}

TEST_F(StarSetup, MissingStoryFileKeepsTheOldTexts) {
    TCorvela& m = Sky();
    m.StoryCN = "previous cn";
    m.StoryEN = "previous en";
    m.LoadStory(1);
    EXPECT_EQ(m.StoryCN, "previous cn");
    EXPECT_EQ(m.StoryEN, "previous en");
    std::filesystem::create_directory("StoryAll.dat");
    m.LoadStory(1);
    EXPECT_EQ(m.StoryEN, "previous en");
    // A pipe of that name is not read (it would wait for a writer).
    std::filesystem::remove("StoryAll.dat");
    ASSERT_EQ(mkfifo("StoryAll.dat", 0600), 0);
    m.LoadStory(1);
    EXPECT_EQ(m.StoryCN, "previous cn");
}

// The stories a selection can ask for: one line pair for each constellation
// the catalogue names. A file with fewer lines, or one that cannot be read,
// is at fault; more lines and a last line without its line end are not.
TEST_F(StarSetup, StoryFileThatCannotGiveEveryStory) {
    TCorvela& m = Sky();
    for (int n : {1, 2, 3}) m.Constellations[n].NameCN = ShortString("c" + std::to_string(n));
    struct Case {
        const char* what;
        std::string file;
        const char* fault; // UTF-8; empty for none
    };
    const Case cases[] = {
        {"every story", "c1\r\ne1\r\nc2\r\ne2\r\nc3\r\ne3\r\n", ""},
        {"the last line without its end", "c1\r\ne1\nc2\re2\r\nc3\r\ne3", ""},
        {"empty texts", "\r\n\r\n\r\n\r\n\r\n\r\n", ""},
        {"more lines", "c1\r\ne1\r\nc2\r\ne2\r\nc3\r\ne3\r\nc4\r\n", ""},
        {"the last English text missing", "c1\r\ne1\r\nc2\r\ne2\r\nc3\r\n",
         "只有 5 行，应有 6 行（每个星座的中文、英文故事各一行）"},
        {"empty", "", "只有 0 行，应有 6 行（每个星座的中文、英文故事各一行）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("StoryAll.dat", c.file);
        std::string shown;
        for (const std::string& f : m.StoryFileFaults()) shown += rtl::Cp936ToUtf8(f);
        EXPECT_EQ(shown, c.fault);
    }
    // The highest number named counts, a gap below it included.
    m.Constellations[2].NameCN = ShortString();
    m.Constellations[5].NameCN = ShortString("c5");
    WriteFile("StoryAll.dat", std::string(9, '\n'));
    EXPECT_EQ(m.StoryFileFaults().size(), 1u);
    // A file that cannot be read says why.
    std::filesystem::remove("StoryAll.dat");
    EXPECT_THROW(m.StoryFileFaults(), EInOutError);
    std::filesystem::create_directory("StoryAll.dat");
    EXPECT_THROW(m.StoryFileFaults(), EInOutError);
}
