// The bundled StarData.dat, CityInfo.dat and Config.dat in the working
// folder, checked as the programs read them, plus spot facts that a wrong
// unit, order or field offset would break.
#include "SkyPack.h"
#include "SkyCsv.h"

#include "RecordIO.h"
#include "RunTime.h"
#include "TestFolder.h"
#include "TextCodec.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitStar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Multiplying a stored angle by this gives degrees; every Lon, Lat, Latitude and Longitude below
// is compared in degrees this way.
constexpr double Deg = 180 / std::numbers::pi;

// When CORVELA_RUN_DIR is unset, the empty path leaves each file name relative, so the files are
// looked for in the current folder.
fs::path RunDir() {
    const char* d = std::getenv("CORVELA_RUN_DIR");
    return d ? fs::path(d) : fs::path();
}

using testsupport::InFolder;
using testsupport::TempFolder;

// LoadStarData is given no path, so the load runs inside InFolder for dir.
std::unique_ptr<TCorvela> LoadCatalogueFrom(const fs::path& dir) {
    InFolder in(dir);
    auto sky = std::make_unique<TCorvela>();
    sky->LoadStarData();
    return sky;
}

// Names are held as CP936 bytes; they are turned into UTF-8 so they compare with the literals in
// this file.
std::string Utf8(const ShortString& s) {
    return rtl::Cp936ToUtf8(s.view());
}

// Tables are numbered from 1. The search returns 0 when no constellation has the English name, and
// callers assert on that before using the number as an index.
int32_t ConstellationNumber(const TCorvela& sky, const char* english) {
    for (int32_t i = 1; i <= ConstellationCapacity; ++i)
        if (sky.Constellations[i].NameEN == english) return i;
    return 0;
}

// Each problem becomes its own non-fatal failure, so one run lists all of them.
void ExpectNoProblems(const skypack::Problems& p) {
    for (const std::string& s : p) ADD_FAILURE() << s;
}

// Substring match, so a test pins only a telling fragment of a problem's wording.
bool Mentions(const skypack::Problems& p, const std::string& what) {
    for (const std::string& s : p)
        if (s.find(what) != std::string::npos) return true;
    return false;
}

// Each test gets both the raw image and the model read from it, so checks can set bytes against
// what the programs read.
class BundledCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the file every later step would fail with less telling errors.
        ASSERT_TRUE(fs::exists(RunDir() / "StarData.dat"));
        file = rtl::ReadWholeFile(RunDir() / "StarData.dat", 1 << 21);
        sky = LoadCatalogueFrom(RunDir());
    }
    std::vector<uint8_t> file;
    std::unique_ptr<TCorvela> sky;
};

TEST_F(BundledCatalogue, PassesEveryCheckAndLoadsWholly) {
    EXPECT_EQ(file.size(), skypack::StarDataBytes);
    ExpectNoProblems(skypack::CheckStarData(file, *sky));
    // The damage cases below build on this count: data after the last star is written at 3144 * 64
    // + 16.
    EXPECT_EQ(sky->StarCount, 3144);
    int named = 0;
    for (int32_t i = 1; i <= ConstellationCapacity; ++i)
        named += !sky->Constellations[i].NameCN.empty();
    // Slots run up to ConstellationCapacity, but exactly 88 carry a Chinese name, matching
    // skypack::ConstellationTotal.
    EXPECT_EQ(named, 88);
}

TEST_F(BundledCatalogue, SpotFacts) {
    // Sirius: star 883, α CMa, V −1.46.
    const TSkyPoint& sirius = sky->Stars[883];
    EXPECT_NEAR(sirius.Lon * Deg, 101.287, 0.01);
    EXPECT_NEAR(sirius.Lat * Deg, -16.716, 0.01);
    // Mag holds rounded tenths of a magnitude: −1.46 gives −14.6, which rounds to −15, while
    // truncation would give −14 and fail here.
    EXPECT_EQ(sirius.Mag, -15);
    EXPECT_EQ(sirius.Letter, 'a');
    EXPECT_EQ(sirius.Group, ConstellationNumber(*sky, "Canis Major"));
    // StarNames[1] must point at Sirius by its star number, so the name table and the star order
    // agree.
    EXPECT_EQ(sky->StarNames[1].Star, 883);
    EXPECT_EQ(Utf8(sky->StarNames[1].NameCN), "天狼");

    // Polaris, α UMi, within a degree of the pole (J2000).
    const TSkyPoint& polaris = sky->Stars[144];
    EXPECT_GT(polaris.Lat * Deg, 89.2);
    EXPECT_EQ(polaris.Letter, 'a');
    EXPECT_EQ(polaris.Group, ConstellationNumber(*sky, "Ursa Minor"));

    // Orion's figure: every line ends at an Orion star, Betelgeuse and Rigel among them.
    const int32_t ori = ConstellationNumber(*sky, "Orion");
    ASSERT_GT(ori, 0);
    EXPECT_EQ(Utf8(sky->Constellations[ori].NameCN), "猎户");
    int lines = 0;
    bool betelgeuse = false, rigel = false;
    // Every slot up to LineCapacity is scanned and lines are picked by Group; ori is asserted
    // positive, so slots of other groups are simply passed over.
    for (int32_t k = 1; k <= LineCapacity; ++k) {
        const TLineRecord& l = sky->ConstLines[k];
        if (l.Group != ori) continue;
        ++lines;
        EXPECT_EQ(sky->Stars[l.StarA].Group, ori) << "line " << k;
        EXPECT_EQ(sky->Stars[l.StarB].Group, ori) << "line " << k;
        // Betelgeuse and Rigel are checked by star number, so a reordered star table shows up
        // here.
        betelgeuse |= l.StarA == 754 || l.StarB == 754;
        rigel |= l.StarA == 637 || l.StarB == 637;
    }
    EXPECT_GE(lines, 10);
    EXPECT_TRUE(betelgeuse);
    EXPECT_TRUE(rigel);

    // M31, the Andromeda galaxy.
    int m31 = 0;
    // The last slot with the name is kept, and 0 means M31 is missing.
    for (int32_t k = 1; k <= DeepSkyCapacity; ++k)
        if (sky->DeepSkyNames[k].NameEN == "M31") m31 = k;
    ASSERT_GT(m31, 0);
    EXPECT_NEAR(sky->DeepSky[m31].Lon * Deg, 10.685, 0.02);
    EXPECT_NEAR(sky->DeepSky[m31].Lat * Deg, 41.269, 0.02);

    // Boundaries are at equinox 1900: And's first corner is RA 0h of 1875,
    // which precession has moved to about 0.32°.
    EXPECT_EQ(sky->Boundaries[1].Group, 1);
    EXPECT_NEAR(sky->Boundaries[1].Lon * Deg, 0.3203, 0.001);
}

// Fields read straight from their byte offsets, independent of both the
// packer's writer and the sky model's reader.
TEST_F(BundledCatalogue, FieldsStandAtTheirOffsets) {
    ASSERT_EQ(file.size(), skypack::StarDataBytes);
    // Each lambda seeks to an absolute offset in the raw image and reads one field, bypassing both
    // the packer and TCorvela.
    ByteReader r(file);
    auto dbl = [&](size_t at) {
        double v = 0;
        r.seek(at);
        r.field(v);
        return v;
    };
    auto i32 = [&](size_t at) {
        int32_t v = 0;
        r.seek(at);
        r.field(v);
        return v;
    };
    // Texts are stored as a one-byte length at `at` followed by that many CP936 bytes.
    auto text = [&](size_t at) {
        return rtl::Cp936ToUtf8(
            std::string_view(reinterpret_cast<const char*>(&file[at + 1]), file[at]));
    };
    // Star records are 64 bytes and numbered from 1, so star 883 starts at 882 * 64, with Lon at
    // +0, Lat at +8, Mag at +16 and Letter at +56.
    size_t sirius = 882 * 64;
    EXPECT_NEAR(dbl(sirius) * Deg, 101.287, 0.01);
    EXPECT_NEAR(dbl(sirius + 8) * Deg, -16.716, 0.01);
    EXPECT_EQ(i32(sirius + 16), -15);
    EXPECT_EQ(file[sirius + 56], 'a');
    EXPECT_EQ(text(268000 + 5), "仙女");                  // constellation 1, Chinese
    EXPECT_EQ(text(268000 + 261), "Andromeda");           // English
    EXPECT_EQ(text(268000 + 773), "And");                 // mark name
    EXPECT_NEAR(dbl(268000 + 1032) * Deg, 10.7192, 1e-6); // centre RA
    EXPECT_EQ(i32(375200), 883);                          // star name 1 names Sirius
    EXPECT_EQ(text(375200 + 260), "Sirius");
    EXPECT_EQ(i32(375200 + 516), 2);
    EXPECT_EQ(i32(427200 + 20), 1); // boundary point 1 belongs to constellation 1
    EXPECT_EQ(text(536000 + 260), "M1");
    EXPECT_EQ(i32(588000 + 8), 1); // asterism line 1 belongs to asterism 1
    EXPECT_EQ(text(600000 + 5), "毕宿");
}

// The checks find the faults they are there for.
TEST_F(BundledCatalogue, ChecksCatchDamagedCatalogues) {
    struct Damage {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"asterism line 1000 naming star 5000",
         588000 + 999 * 12,
         {0x88, 0x13, 0, 0},
         "would end the label pass"},
        {"a negative asterism number",
         588000 + 999 * 12 + 8,
         {0xFF, 0xFF, 0xFF, 0xFF},
         "would end the label pass"},
        {"data after the last star", 3144 * 64 + 16, {5}, "stars: data end"},
        {"a hole in the figure lines",
         256000 + 12,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "figure line 2"},
        {"a boundary point out of order", 427200 + 10 * 64 + 20, {50, 0, 0, 0}, "out of order"},
        {"a constellation named with its ending",
         268000 + 5,
         {4, 0xD6, 0xF7, 0xD7, 0xF9},
         "ends in the word"},
        {"a deep-sky name that is no designation", 536000 + 260, {2, 'X', '1'}, "not a Messier"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Damage is applied to a copy, so each case starts from the sound image.
        std::vector<uint8_t> bad = file;
        std::memcpy(&bad[d.offset], d.bytes.data(), d.bytes.size());
        TempFolder tmp;
        {
            // CheckStarData needs the model read from the same bytes it checks, so the damaged
            // image goes to a fresh folder and is loaded from there. The stream is a temporary,
            // closed at the end of this statement, before the load.
            std::ofstream(tmp.path() / "StarData.dat", std::ios::binary)
                .write(reinterpret_cast<const char*>(bad.data()),
                       static_cast<std::streamsize>(bad.size()));
        }
        skypack::Problems p = skypack::CheckStarData(bad, *LoadCatalogueFrom(tmp.path()));
        EXPECT_TRUE(Mentions(p, d.expected)) << "no problem mentions \"" << d.expected << "\"";
    }
    // A size one byte short must be refused on its own, even against a model from the sound file.
    std::vector<uint8_t> shorter(file.begin(), file.end() - 1);
    EXPECT_FALSE(skypack::CheckStarData(shorter, *sky).empty());
}

// Rows of the source the bundled file was packed from.
int32_t SourceCities() {
    // The source root comes from CORVELA_SOURCE_DIR, with data/sky/cities.csv beneath it.
    const char* d = std::getenv("CORVELA_SOURCE_DIR");
    fs::path src = d ? fs::path(d) : fs::path();
    return static_cast<int32_t>(skypack::CsvTable::Load(src / "data/sky/cities.csv").rows());
}

class BundledCities : public ::testing::Test {
protected:
    // Cities and CityCount are globals shared by these tests; each test reloads them from the
    // bundled file after clearing the count.
    void SetUp() override {
        InFolder in(RunDir());
        CityCount = 0;
        LoadCityList("CityInfo.dat");
    }
    // CheckCityList compares this size on disk with the count.
    uintmax_t FileSize() const { return fs::file_size(RunDir() / "CityInfo.dat"); }
};

TEST_F(BundledCities, HoldEverySourceRowAndPassEveryCheck) {
    const int32_t rows = SourceCities();
    // Every source row must come through packing as one record.
    EXPECT_EQ(CityCount, rows);
    ExpectNoProblems(skypack::CheckCityList(FileSize(), rows));
    EXPECT_EQ(Utf8(Cities[1].Country), "中国");
    // The cities programmes and saved settings name by number keep it.
    EXPECT_EQ(Utf8(Cities[5].City), "北京");
}

TEST_F(BundledCities, LeaveRoomForTheUsersOwnCities) {
    // The bundled list must leave FreeCityRecords of MaxCities unused.
    EXPECT_LE(CityCount, MaxCities - skypack::FreeCityRecords);
    // A full list, or a file that lost records, is reported.
    struct Case {
        const char* what;
        uintmax_t size;
        int32_t count, expected;
        const char* problem;
    } cases[] = {
        {"800 cities", 800u * CityRecordSize, 800, 800, "user's own cities"},
        {"a record short", (CityCount - 1u) * CityRecordSize, CityCount - 1, CityCount, "expected"},
    };
    // CheckCityList reads the global CityCount, so each case sets it, and the loaded count is put
    // back afterwards for the tests that follow.
    const int32_t kept = CityCount;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CityCount = c.count;
        EXPECT_TRUE(Mentions(skypack::CheckCityList(c.size, c.expected), c.problem));
    }
    CityCount = kept;
}

TEST_F(BundledCities, ProvincialAndNationalCapitals) {
    struct Capital {
        const char *country, *name;
        double lat, lon;
        int32_t zone;
    } capitals[] = {
        {"中国", "北京", 39.93, 116.39, 8},       {"中国", "拉萨", 29.65, 91.10, 8},
        {"中国", "西宁", 36.63, 101.76, 8},       {"中国", "银川", 38.47, 106.27, 8},
        {"中国", "贵阳", 26.58, 106.72, 8},       {"中国", "南昌", 28.68, 115.85, 8},
        {"中国", "石家庄", 38.04, 114.48, 8},     {"中国", "海口", 20.05, 110.34, 8},
        {"中国", "乌鲁木齐", 43.80, 87.58, 8},    {"美国", "华盛顿", 38.90, -77.04, -5},
        {"加拿大", "渥太华", 45.42, -75.70, -5},  {"印度", "新德里", 28.60, 77.20, 6},
        {"巴西", "巴西利亚", -15.78, -47.92, -3},
    };
    for (const Capital& cap : capitals) {
        SCOPED_TRACE(cap.name);
        int32_t found = 0;
        // The last matching slot is kept, and 0 means the capital is missing.
        for (int32_t i = 1; i <= CityCount; ++i)
            if (Utf8(Cities[i].City) == cap.name && Utf8(Cities[i].Country) == cap.country)
                found = i;
        ASSERT_GT(found, 0);
        // Coordinates are stored in radians and compared here to a hundredth of a degree.
        EXPECT_NEAR(Cities[found].Latitude * Deg, cap.lat, 0.01);
        EXPECT_NEAR(Cities[found].Longitude * Deg, cap.lon, 0.01);
        EXPECT_EQ(Cities[found].TimeZone, cap.zone);
    }
}

TEST_F(BundledCities, CheckCatchesASplitCountry) {
    // Swapping slots 2 and 500 splits a run of one country's cities. EXPECT rather than ASSERT
    // lets the swap back run, so the shared list is restored.
    std::swap(Cities[2], Cities[500]);
    EXPECT_TRUE(Mentions(skypack::CheckCityList(FileSize(), CityCount), "not contiguous"));
    std::swap(Cities[2], Cities[500]);
}

TEST(BundledConfig, FirstTimeOptionsAndDefaultTables) {
    // The raw image is checked first, then LoadConfig reads it into the globals tested below.
    std::vector<uint8_t> file = rtl::ReadWholeFile(RunDir() / "Config.dat", 1 << 21);
    ExpectNoProblems(skypack::CheckConfig(file));
    InFolder in(RunDir());
    LoadConfig(TConfigLayout::MainProgram);
    EXPECT_TRUE(BackgroundMusic);
    EXPECT_TRUE(UseSubtitles);
    EXPECT_EQ(SubtitleSpeed, 10);
    EXPECT_TRUE(NebulaNames);
    EXPECT_FALSE(FullScreen);
    EXPECT_FALSE(UseVoice);
    EXPECT_EQ(ShortcutKeys[1].Key, 'R');
    EXPECT_EQ(ShortcutKeys[12].Command, 5);
    EXPECT_EQ(PopupItems[6].Command, 1205);
}

TEST(SkyCsv, QuotedFieldsAndOpenQuotes) {
    std::vector<std::string> f;
    // A quoted comma stays in its field, a doubled quote yields one quote, and the trailing comma
    // adds an empty last field.
    ASSERT_TRUE(skypack::SplitCsvLine("1,\"Congo, Republic of the\",\"a \"\"b\"\"\",", f));
    EXPECT_EQ(f, (std::vector<std::string>{"1", "Congo, Republic of the", "a \"b\"", ""}));
    // An unterminated quote makes the split fail.
    EXPECT_FALSE(skypack::SplitCsvLine("1,\"open", f));
}

} // namespace

namespace {

// Source rows the packer must refuse rather than carry over damaged.
TEST(SkyPackSources, CityRowsThatCannotBeCarriedOverAreRefused) {
    // The columns are those of cities.csv, and each case is a whole file. In "a row without a
    // number", good.substr(1) begins with a comma, so the number field is empty.
    const std::string header = "no,country_cn,city_cn,country_en,city_en,lat_deg,lon_deg_east,"
                               "tz_hours,tz_exact,tzid\n";
    const std::string good = "1,中国,北京,China,Beijing,39.928889,116.388333,8,8.0,Asia/Shanghai\n";
    std::string tooMany = header;
    // good.substr(1) drops the leading "1", so each copy carries its own number and rows 1..801
    // stay in turn; only the count is at fault.
    for (int i = 1; i <= 801; ++i) tooMany += std::to_string(i) + good.substr(1);
    struct Case {
        const char* what;
        std::string csv;
        bool accepted;
    } cases[] = {
        {"a good row", header + good, true},
        {"a name CP936 cannot hold", header + "1,中国,\xF0\x9F\x98\x80,China,X,1,2,8,8.0,x\n",
         false},
        {"a name longer than 255 bytes",
         header + "1,中国," + std::string(256, 'a') + ",C,X,1,2,8,8,x\n", false},
        {"a latitude that is no number", header + "1,中国,北京,China,Beijing,north,2,8,8.0,x\n",
         false},
        {"a row with a field missing", header + "1,中国,北京,China,Beijing,1,2,8,8.0\n", false},
        {"801 cities", tooMany, false},
        {"a row numbered out of turn", header + "2" + good.substr(1), false},
        {"a row without a number", header + good.substr(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        // Each case gets its own folder, so no earlier cities.csv is read.
        std::ofstream(tmp.path() / "cities.csv", std::ios::binary) << c.csv;
        if (c.accepted) {
            skypack::BuildCityList(tmp.path());
            EXPECT_EQ(CityCount, 1);
            EXPECT_EQ(Cities[1].City.str(), "\xB1\xB1\xBE\xA9"); // 北京 in CP936
            EXPECT_EQ(Cities[1].TimeZone, 8);
        } else {
            // A refused row must raise ECorvelaError, not some other exception.
            EXPECT_THROW(skypack::BuildCityList(tmp.path()), ECorvelaError);
        }
    }
}

} // namespace
