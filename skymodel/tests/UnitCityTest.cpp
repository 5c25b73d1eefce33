/*
 * Tests the city list: loading a binary file of fixed-size records into the 1-based Cities table,
 * which holds at most 800 entries, along with the damage report in CityListDamage; saving the list
 * back; and adding and deleting entries. Test files are built byte by byte with RawCity, so the
 * checks do not depend on the reader's own field code. CityCount and CityListDamage are globals
 * shared by every test, so the fixture clears them before and after each test. Files are named
 * relative to the fixture's WorkFolder, which is the current folder.
 */
#include "UnitCity.h"

#include "RunTime.h"
#include "WorkFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <numbers>
#include <string>

namespace {

// One record laid out by hand at its byte offsets, independent of the
// reader's own field code.
std::vector<uint8_t> RawCity(const std::string& country, const std::string& city, double lat,
                             double lon, int32_t zone) {
    // Every byte not written below keeps the value 0xEE. The save test relies on this to show that
    // filler bytes are carried through a load and save unchanged, rather than zeroed.
    std::vector<uint8_t> r(CityRecordSize, 0xEE); // undefined bytes: not zero
    // Each name is stored as a length byte followed by its characters: the country at offset 0 and
    // the city at 256. The doubles sit at 512 and 520 and the zone at 528, so a record needs at
    // least 532 bytes.
    r[0] = static_cast<uint8_t>(country.size());
    std::memcpy(&r[1], country.data(), country.size());
    r[256] = static_cast<uint8_t>(city.size());
    std::memcpy(&r[257], city.data(), city.size());
    auto put = [&](size_t at, const void* v, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(v);
        for (size_t i = 0; i < n; ++i) r[at + i] = p[i]; // host is little-endian
    };
    put(512, &lat, 8);
    put(520, &lon, 8);
    put(528, &zone, 4);
    return r;
}

// n cities named "C1", "C2", ...; city k at latitude k/1000 and zone k mod 24.
std::vector<uint8_t> CityFile(int n) {
    std::vector<uint8_t> out;
    for (int k = 1; k <= n; ++k) {
        // For example, k = 30 gives the city "C30" at latitude 0.030, longitude -0.030 and zone 6.
        auto r = RawCity("X", "C" + std::to_string(k), k / 1000.0, -k / 1000.0, k % 24);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Runs each test in its own WorkFolder and resets the global list and its damage report on both
// sides of the test, so that no test sees another's cities.
class CityList : public ::testing::Test {
protected:
    void SetUp() override {
        CityCount = 0;
        CityListDamage = {};
    }
    void TearDown() override {
        CityCount = 0;
        CityListDamage = {};
    }
    WorkFolder folder;
};

// The table holds at most 800 records. Whole records past that are counted in ExtraRecords, and a
// trailing partial record goes into CutBytes. For example, 802 records plus 7 bytes load 800
// records and report 2 extra records and 7 cut bytes.
TEST_F(CityList, LoadKeepsWholeRecordsUpToTheCapacityAndSaysWhatItLeftOut) {
    struct Case {
        const char* what;
        size_t bytes;
        int32_t expected;
        uint64_t extraRecords;
        size_t cutBytes;
    } cases[] = {
        {"801 records", 801 * CityRecordSize, 800, 1, 0},
        {"empty file", 0, 0, 0, 0},
        {"less than one record", CityRecordSize - 1, 0, 0, CityRecordSize - 1},
        {"three records and a damaged tail", 3 * CityRecordSize + 100, 3, 0, 100},
        {"exactly 800 records", 800 * CityRecordSize, 800, 0, 0},
        {"802 records and a damaged tail", 802 * CityRecordSize + 7, 800, 2, 7},
    };
    // One 803-record image covers every case; each case loads a prefix of c.bytes bytes.
    std::vector<uint8_t> all = CityFile(803);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from a non-zero count shows that a load replaces the list: an empty file leaves
        // the count at 0, not 5.
        CityCount = 5; // the list is replaced, not appended to
        WorkFolder::write("CityInfo.dat", std::vector<uint8_t>(all.begin(), all.begin() + c.bytes));
        LoadCityList("CityInfo.dat");
        EXPECT_EQ(CityCount, c.expected);
        // Each load reports its own file only.
        EXPECT_EQ(CityListDamage.ExtraRecords, c.extraRecords);
        EXPECT_EQ(CityListDamage.CutBytes, c.cutBytes);
        EXPECT_TRUE(CityListDamage.Zeroed.empty());
        EXPECT_EQ(CityListDamage.Any(), c.extraRecords != 0 || c.cutBytes != 0);
        // The last record kept is checked by name and latitude, which shows the records were not
        // shifted by a partial record.
        if (c.expected > 0) {
            const TCityRecord& last = Cities[c.expected];
            EXPECT_EQ(last.City.str(), "C" + std::to_string(c.expected));
            EXPECT_DOUBLE_EQ(last.Latitude, c.expected / 1000.0);
        }
    }
}

TEST_F(CityList, LoadReadsEveryFieldAtItsOffset) {
    // These byte strings are kept as raw bytes. The test only checks that they come back
    // unchanged, so no decoding takes place.
    std::string zhongguo = "\xD6\xD0\xB9\xFA", beijing = "\xB1\xB1\xBE\xA9";
    auto a = RawCity(zhongguo, beijing, 0.6970, 2.0313, 8);
    auto b = RawCity("USA", "Honolulu", 0.3737, -2.7439, -10);
    a.insert(a.end(), b.begin(), b.end());
    WorkFolder::write("CityInfo.dat", a);
    LoadCityList("CityInfo.dat");
    ASSERT_EQ(CityCount, 2);
    EXPECT_EQ(Cities[1].Country.str(), zhongguo);
    EXPECT_EQ(Cities[1].City.str(), beijing);
    EXPECT_EQ(Cities[1].Latitude, 0.6970);
    EXPECT_EQ(Cities[1].Longitude, 2.0313);
    EXPECT_EQ(Cities[1].TimeZone, 8);
    EXPECT_EQ(Cities[2].City.str(), "Honolulu");
    EXPECT_EQ(Cities[2].Longitude, -2.7439);
    EXPECT_EQ(Cities[2].TimeZone, -10);
}

// Damaged angles would overflow the rounding for display; the city stays,
// its names and time zone with it.
TEST_F(CityList, AnglesThatAreNoPlaceReadAsZero) {
    // A latitude is kept only within [-π/2, π/2] and a longitude only within [-2π, 2π], both ends
    // included. For example, -1.5708 lies just below -π/2 (about -1.5707963), so it reads as 0.
    // Each record whose angles were zeroed is listed in Zeroed, by its number and city name, with
    // one flag for each angle.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lat, lon;
        double latRead, lonRead;
    } cases[] = {
        {1e300, nan, 0, 0},
        {-7.0, 3.0, 0, 3.0}, // beyond a turn; a longitude within one is kept
        {0.5, -std::numeric_limits<double>::infinity(), 0.5, 0},
        {std::numbers::pi / 2, -2 * std::numbers::pi, std::numbers::pi / 2, -2 * std::numbers::pi},
        {-std::numbers::pi / 2, 2 * std::numbers::pi, -std::numbers::pi / 2, 2 * std::numbers::pi},
        {3.0, 1.0, 0, 1.0}, // 172 degrees: past the pole
        {-1.5708, 1.0, 0, 1.0},
    };
    std::vector<uint8_t> file;
    for (const auto& c : cases) {
        auto r = RawCity("X", "Damaged", c.lat, c.lon, 5);
        file.insert(file.end(), r.begin(), r.end());
    }
    WorkFolder::write("CityInfo.dat", file);
    LoadCityList("CityInfo.dat");
    ASSERT_EQ(CityCount, 7);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Cities[n].City.str(), "Damaged");
        EXPECT_EQ(Cities[n].TimeZone, 5);
        EXPECT_EQ(Cities[n].Latitude, cases[n - 1].latRead);
        EXPECT_EQ(Cities[n].Longitude, cases[n - 1].lonRead);
    }
    EXPECT_EQ(CityListDamage.Zeroed, (std::vector<TZeroedAngles>{{1, "Damaged", true, true},
                                                                 {2, "Damaged", true, false},
                                                                 {3, "Damaged", false, true},
                                                                 {6, "Damaged", true, false},
                                                                 {7, "Damaged", true, false}}));
    EXPECT_EQ(CityListDamage.ExtraRecords, 0u);
    EXPECT_EQ(CityListDamage.CutBytes, 0u);
}

TEST_F(CityList, MissingFileLeavesTheListAndUnreadableFileRaises) {
    // The count stays 1 after loading a missing file, so the list is left alone. The damage
    // report, however, is cleared even though no file was read.
    AddCity();
    CityListDamage.CutBytes = 1;
    LoadCityList("CityInfo.dat");
    EXPECT_EQ(CityCount, 1);
    EXPECT_FALSE(CityListDamage.Any()) << "no file, no damage";

    // A folder with the file's name exists but cannot be read as a file. Here the load raises an
    // error instead of treating it as missing, and the list is left as it was.
    std::filesystem::create_directory("CityInfo.dat");
    EXPECT_THROW(LoadCityList("CityInfo.dat"), EInOutError);
    EXPECT_EQ(CityCount, 1);
}

TEST_F(CityList, StartUpReadsTheFileInTheCurrentFolder) {
    WorkFolder::write("CityInfo.dat", CityFile(7));
    InitUnitCity();
    EXPECT_EQ(CityCount, 7);
}

TEST_F(CityList, SaveWritesWholeRecordsAndKeepsUndefinedBytes) {
    std::vector<uint8_t> file = CityFile(3);
    WorkFolder::write("CityInfo.dat", file);
    LoadCityList("CityInfo.dat");
    // Copy.dat must equal the loaded file byte for byte, so the loader keeps every record's bytes,
    // including the 0xEE filler.
    SaveCityList("Copy.dat");
    EXPECT_EQ(WorkFolder::read("Copy.dat"), file); // byte for byte, filler and tails included

    // An empty list still writes a file, of zero bytes, rather than skipping the write or removing
    // the old file.
    CityCount = 0;
    SaveCityList("CityInfo.dat");
    EXPECT_TRUE(std::filesystem::exists("CityInfo.dat"));
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), 0u);
}

TEST_F(CityList, FailedSaveRaisesAndKeepsTheOldFile) {
    // A target whose folder does not exist fails before anything is written.
    EXPECT_THROW(SaveCityList("no-such-folder/CityInfo.dat"), EInOutError);

    // A target that cannot be replaced: the rename fails after the data
    // was written to the temporary file, which must not be left behind.
    std::filesystem::create_directory("CityInfo.dat");
    WorkFolder::write("CityInfo.dat/keep", {1, 2, 3});
    AddCity();
    EXPECT_THROW(SaveCityList("CityInfo.dat"), EInOutError);
    EXPECT_EQ(WorkFolder::read("CityInfo.dat/keep"), (std::vector<uint8_t>{1, 2, 3}));
    int entries = 0;
    // Only the CityInfo.dat folder may remain in the work folder, so no temporary file is left
    // behind after the failed save.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(CityList, AddCityAppendsTheDefaultCityUntilTheListIsFull) {
    AddCity();
    ASSERT_EQ(CityCount, 1);
    EXPECT_EQ(Cities[1].Country.str(), "\xD6\xD0\xB9\xFA");      // 中国
    EXPECT_EQ(Cities[1].City.str(), "\xD0\xC2\xB3\xC7\xCA\xD0"); // 新城市
    EXPECT_EQ(Cities[1].Latitude, 0.6981317007977318);
    EXPECT_EQ(Cities[1].Longitude, 2.0943951023931957);
    EXPECT_EQ(Cities[1].TimeZone, 8);

    // Filling the table to its capacity of 800 and then calling AddCity leaves both the count and
    // record 800 unchanged.
    WorkFolder::write("CityInfo.dat", CityFile(800));
    LoadCityList("CityInfo.dat");
    AddCity();
    EXPECT_EQ(CityCount, 800);
    EXPECT_EQ(Cities[800].City.str(), "C800"); // nothing overwritten
}

TEST_F(CityList, DeleteRenumbersLaterCities) {
    WorkFolder::write("CityInfo.dat", CityFile(3));
    LoadCityList("CityInfo.dat");
    // Deleting record 1 moves records 2 and 3 down one place. The moved C2 keeps its zone, 2 % 24
    // = 2.
    DeleteCity(1);
    ASSERT_EQ(CityCount, 2);
    EXPECT_EQ(Cities[1].City.str(), "C2");
    EXPECT_EQ(Cities[2].City.str(), "C3");
    EXPECT_EQ(Cities[1].TimeZone, 2);

    DeleteCity(2); // the last one: nothing moves
    ASSERT_EQ(CityCount, 1);
    EXPECT_EQ(Cities[1].City.str(), "C2");

    // Indexes 0 and -1, and 2 once only one city is left, are outside 1..CityCount and change
    // nothing.
    for (int32_t bad : {0, 2, -1}) DeleteCity(bad);
    EXPECT_EQ(CityCount, 1);

    // The saved file carries the new numbering.
    SaveCityList("CityInfo.dat");
    // After the deletions, the saved file holds exactly one record.
    EXPECT_EQ(std::filesystem::file_size("CityInfo.dat"), CityRecordSize);
    CityCount = 0;
    LoadCityList("CityInfo.dat");
    ASSERT_EQ(CityCount, 1);
    EXPECT_EQ(Cities[1].City.str(), "C2");
}

TEST_F(CityList, RecordNumbersOutsideTheTableRaise) {
    // The Cities table accepts indexes 1..800 only; any other index raises EListError.
    EXPECT_THROW(Cities[0], EListError);
    EXPECT_THROW(Cities[801], EListError);
    EXPECT_NO_THROW(Cities[800]);
}

} // namespace
