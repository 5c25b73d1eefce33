// The observer's place and display modes in the per-user settings store.
#include "StarTestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "RecordIO.h"
#include "SettingsStore.h"
#include "TestFolder.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr double Pi = std::numbers::pi;
const char* KeyName = "\\Software\\Corvela\\";

using StarSettings = StarFolderTest;

// Writes the double as the 8-byte binary value that ReadBack decodes with ByteReader, so a test
// can plant exactly the angle the model will read, including NaN, infinities and out-of-range
// values.
void PutAngle(rtl::SettingsKey& key, const char* name, double v) {
    ByteWriter w;
    w.field(v);
    key.WriteBinary(name, w.data().data(), w.size());
}

// What the key holds, read back with the types the model writes.
struct Stored {
    // The five integer values are read as unsigned 32-bit DWORDs, so a negative time zone shows up
    // as its two's complement, for example -5 as 0xFFFFFFFB.
    double lat = 0, lon = 0;
    uint32_t zone = 0, m1 = 0, m2 = 0, m3 = 0, m4 = 0, city = 0;
};

// Every read is an EXPECT rather than an ASSERT, so a missing value fails the test but the
// remaining values are still read; the missing field keeps its 0.
Stored ReadBack() {
    rtl::SettingsKey key;
    EXPECT_TRUE(key.OpenKey(KeyName, false));
    Stored s;
    uint8_t b[8];
    EXPECT_TRUE(key.ReadBinary("Latitude", b, 8));
    ByteReader(b, 8).field(s.lat);
    EXPECT_TRUE(key.ReadBinary("Longitude", b, 8));
    ByteReader(b, 8).field(s.lon);
    EXPECT_TRUE(key.ReadDWord("TimeZone", s.zone));
    EXPECT_TRUE(key.ReadDWord("Mode1", s.m1));
    EXPECT_TRUE(key.ReadDWord("Mode2", s.m2));
    EXPECT_TRUE(key.ReadDWord("Mode3", s.m3));
    EXPECT_TRUE(key.ReadDWord("Mode4", s.m4));
    EXPECT_TRUE(key.ReadDWord("City", s.city));
    return s;
}

// Opens with the create flag false, so checking for the key never brings it into being.
bool KeyExists() {
    rtl::SettingsKey key;
    return key.OpenKey(KeyName, false);
}

} // namespace

TEST_F(StarSettings, NoKeyKeepsTheDefaultsAndWritesNothing) {
    TCorvela& m = Sky();
    m.LoadSettings();
    EXPECT_DOUBLE_EQ(m.Latitude, 40 * Pi / 180);
    EXPECT_DOUBLE_EQ(m.Longitude, -120 * Pi / 180);
    EXPECT_EQ(m.Mode3, 0x10000);
    EXPECT_FALSE(KeyExists());

    // The outputs start at values the key could not supply, so an out-parameter that ReadLocation
    // leaves untouched is detectable.
    double lat = 1, lon = 2;
    int32_t city = 3, zone = 4;
    m.ReadLocation(lat, lon, city, zone);
    EXPECT_EQ(lat, 1);
    EXPECT_EQ(lon, 2);
    EXPECT_EQ(city, 3);
    EXPECT_EQ(zone, 4);
    EXPECT_FALSE(KeyExists());
}

TEST_F(StarSettings, SavedSettingsComeBack) {
    TCorvela& m = Sky();
    m.Latitude = -0.5;
    m.Longitude = 2.25;
    m.TimeZone = -5;
    m.Mode1 = dfConstName | dfStarName;
    m.Mode2 = dfNet | dfConst;
    m.Mode3 = 7;
    m.Mode4 = 0x7FFFFFFF;
    m.City = 12;
    m.SaveSettings();

    TCorvela fresh;
    fresh.LoadSettings();
    EXPECT_EQ(fresh.Latitude, -0.5);
    EXPECT_EQ(fresh.Longitude, 2.25);
    EXPECT_EQ(fresh.TimeZone, -5);
    EXPECT_EQ(fresh.Mode1, dfConstName | dfStarName);
    EXPECT_EQ(fresh.Mode2, dfNet | dfConst);
    EXPECT_EQ(fresh.Mode3, 7);
    EXPECT_EQ(fresh.Mode4, 0x7FFFFFFF);
    EXPECT_EQ(fresh.City, 12);
    EXPECT_EQ(ReadBack().zone, 0xFFFFFFFBu);
}

// The key holds only the place and the zone. LoadSettings takes those three, then writes the rest
// from the model: Mode3 at its default 0x10000, and 0 for the other modes and the city.
TEST_F(StarSettings, PartialKeyIsTakenThenCompleted) {
    {
        rtl::SettingsKey key;
        ASSERT_TRUE(key.OpenKey(KeyName, true));
        PutAngle(key, "Latitude", 0.5);
        PutAngle(key, "Longitude", -1.5);
        key.WriteDWord("TimeZone", 9);
    }
    TCorvela& m = Sky();
    m.LoadSettings();
    EXPECT_EQ(m.Latitude, 0.5);
    EXPECT_EQ(m.Longitude, -1.5);
    EXPECT_EQ(m.TimeZone, 9);
    Stored s = ReadBack();
    EXPECT_EQ(s.lat, 0.5);
    EXPECT_EQ(s.lon, -1.5);
    EXPECT_EQ(s.zone, 9u);
    EXPECT_EQ(s.m1, 0u);
    EXPECT_EQ(s.m2, 0u);
    EXPECT_EQ(s.m3, 0x10000u);
    EXPECT_EQ(s.m4, 0u);
    EXPECT_EQ(s.city, 0u);
}

TEST_F(StarSettings, UnreadableValueStopsTheReadingAndRewritesTheKey) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool latDword; // "Latitude" stored as a number
        double lat, lon;
        bool latTaken, lonTaken;
    };
    const Case cases[] = {
        {"latitude as a number", true, 0, 1.0, false, false},
        {"latitude NaN", false, nan, 1.0, false, false},
        {"latitude infinite", false, inf, 1.0, false, false},
        {"longitude -infinite", false, 0.25, -inf, true, false},
        {"longitude NaN", false, 0.25, nan, true, false},
        {"latitude huge", false, 1e300, 1.0, false, false},
        {"latitude past the pole", false, -1.6, 1.0, false, false},
        {"longitude beyond a turn", false, 0.25, -6.3, true, false},
    };
    for (const Case& c : cases) {
        {
            rtl::SettingsKey key;
            ASSERT_TRUE(key.OpenKey(KeyName, true));
            if (c.latDword)
                key.WriteDWord("Latitude", 1);
            else
                PutAngle(key, "Latitude", c.lat);
            PutAngle(key, "Longitude", c.lon);
            key.WriteDWord("TimeZone", 3);
            key.WriteDWord("Mode1", 0x21);
            key.WriteDWord("Mode2", 0x100);
            key.WriteDWord("Mode3", 0);
            key.WriteDWord("Mode4", 0);
            key.WriteDWord("City", 4);
        }
        // A fresh model, so each case starts from the constructor's zone, Mode1 and city.
        // Latitude, longitude and Mode3 differ from the planted values, so a value that was taken
        // can be told apart from one that was refused.
        TCorvela m;
        m.Latitude = 0.7;
        m.Longitude = -2.0;
        m.Mode3 = 0x10000;
        m.LoadSettings();
        // Latitude is taken only when it comes before the failure. Longitude always ends at -2.0,
        // because in every case either it or something before it is refused.
        EXPECT_EQ(m.Latitude, c.latTaken ? c.lat : 0.7) << c.name;
        EXPECT_EQ(m.Longitude, -2.0) << c.name;
        EXPECT_EQ(m.TimeZone, 0) << c.name;
        EXPECT_EQ(m.Mode1, 0) << c.name;
        EXPECT_EQ(m.City, 0) << c.name;
        // The whole key now holds the model, every value readable again.
        Stored s = ReadBack();
        EXPECT_EQ(s.lat, m.Latitude) << c.name;
        EXPECT_EQ(s.lon, -2.0) << c.name;
        EXPECT_EQ(s.zone, 0u) << c.name;
        EXPECT_EQ(s.m3, 0x10000u) << c.name;
        EXPECT_EQ(s.city, 0u) << c.name;
    }
}

// A place the reader would refuse never reaches the store: saved, it would
// cost the next start every stored value after it. The model keeps its own.
TEST_F(StarSettings, APlaceBeyondThePolesOrTurnsIsStoredAsOneTheReaderTakes) {
    // Saving clamps latitude to ±π/2 (120° = 2.094 rad is stored as π/2). It reduces longitude by
    // whole turns while keeping its sign: 3.5π becomes 1.5π, -2π-1 becomes -1, and exactly 2π
    // stays. A value that is not a number is stored as 0.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double lat, lon;             // in the model
        double storedLat, storedLon; // in the store
    } cases[] = {
        {"120 degrees north", 120 * Pi / 180, 2.25, Pi / 2, 2.25},
        {"100 degrees south", -100 * Pi / 180, -1.0, -Pi / 2, -1.0},
        {"the pole and a whole turn are kept", -Pi / 2, 2 * Pi, -Pi / 2, 2 * Pi},
        {"longitude beyond a turn", 0.5, 3.5 * Pi, 0.5, 1.5 * Pi},
        {"longitude beyond a turn west", 0.5, -2 * Pi - 1, 0.5, -1},
        {"no numbers", std::nan(""), -inf, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCorvela& m = Sky();
        m.Latitude = c.lat;
        m.Longitude = c.lon;
        m.TimeZone = -5;
        m.Mode1 = dfConstName;
        m.City = 12;
        ASSERT_TRUE(m.SaveSettings());
        // NaN never compares equal to itself, so the check that the model kept its own latitude
        // needs isnan.
        EXPECT_TRUE(std::isnan(c.lat) ? std::isnan(m.Latitude) : m.Latitude == c.lat);
        Stored s = ReadBack();
        EXPECT_NEAR(s.lat, c.storedLat, 1e-12);
        EXPECT_NEAR(s.lon, c.storedLon, 1e-12);

        TCorvela fresh;
        fresh.LoadSettings();
        EXPECT_EQ(fresh.Latitude, s.lat);
        EXPECT_EQ(fresh.Longitude, s.lon);
        EXPECT_EQ(fresh.TimeZone, -5);
        EXPECT_EQ(fresh.Mode1, dfConstName);
        EXPECT_EQ(fresh.City, 12);
    }
}

TEST_F(StarSettings, ModesAreKeptAsTheirLow32Bits) {
    {
        rtl::SettingsKey key;
        ASSERT_TRUE(key.OpenKey(KeyName, true));
        PutAngle(key, "Latitude", 0.1);
        PutAngle(key, "Longitude", 0.2);
        key.WriteDWord("TimeZone", 0);
        key.WriteDWord("Mode1", 0xFFFFFFFFu);
        key.WriteDWord("Mode2", 0x80000100u);
        key.WriteDWord("Mode3", 0x10000);
        key.WriteDWord("Mode4", 0);
        key.WriteDWord("City", 0);
    }
    TCorvela& m = Sky();
    m.LoadSettings();
    // A loaded DWORD is sign-extended from 32 bits into the 64-bit mode, so 0xFFFFFFFF becomes -1
    // and 0x80000100 becomes 0xFFFFFFFF80000100.
    EXPECT_EQ(m.Mode1, -1);
    EXPECT_EQ(m.Mode2, static_cast<int64_t>(0xFFFFFFFF80000100ULL));
    m.Mode4 = (int64_t{1} << 40) | 5; // the high bit is lost on saving
    m.SaveSettings();
    Stored s = ReadBack();
    EXPECT_EQ(s.m1, 0xFFFFFFFFu);
    EXPECT_EQ(s.m2, 0x80000100u);
    EXPECT_EQ(s.m4, 5u);
}

TEST_F(StarSettings, ReadLocationWithoutCity) {
    {
        rtl::SettingsKey key;
        ASSERT_TRUE(key.OpenKey(KeyName, true));
        PutAngle(key, "Latitude", 0.5);
        PutAngle(key, "Longitude", 1.75);
        key.WriteDWord("TimeZone", static_cast<uint32_t>(-3));
        key.WriteDWord("Mode1", 1);
    }
    TCorvela& m = Sky();
    m.City = 6;
    double lat = 9, lon = 9;
    int32_t city = 42, zone = 9;
    // The key lacks Mode2 through City. Latitude, longitude and zone come from the key, and the
    // city out-parameter keeps its 42.
    m.ReadLocation(lat, lon, city, zone);
    EXPECT_EQ(lat, 0.5);
    EXPECT_EQ(lon, 1.75);
    EXPECT_EQ(zone, -3);
    EXPECT_EQ(city, 42);
    // The model is not changed, and the key is completed from the model.
    EXPECT_DOUBLE_EQ(m.Latitude, 40 * Pi / 180);
    Stored s = ReadBack();
    EXPECT_EQ(s.lat, m.Latitude);
    EXPECT_EQ(s.city, 6u);
    // Mode1 was 1 in the key and is 0 now, because completing the key rewrites every value from
    // the model, not just the missing ones.
    EXPECT_EQ(s.m1, 0u);

    // A complete key is read without being written.
    double lat2 = 0, lon2 = 0;
    int32_t city2 = 0, zone2 = 0;
    m.City = 8;
    m.ReadLocation(lat2, lon2, city2, zone2);
    // The city comes from the completed key, and the model's new City 8 is not stored, because
    // nothing is written when all the values are present.
    EXPECT_EQ(city2, 6);
    EXPECT_EQ(ReadBack().city, 6u);
}

// How many files were renamed into the settings folder while `action` ran.
template <class F> int ReplacesDuring(const std::filesystem::path& folder, F action) {
    // The folder must exist before a watch can be added, since the first save in the test may be
    // what creates the key's files.
    std::filesystem::create_directories(folder);
    // Non-blocking, so the read loop ends once the queued events are drained instead of waiting
    // for more.
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO), 0);
    action();
    int moves = 0;
    // The events are queued while the action runs and are only read after it returns. The buffer
    // is aligned so each event header can be read in place.
    alignas(inotify_event) char buf[4096];
    // Each event is a fixed header followed by len bytes of name, so the cursor steps over both to
    // reach the next one.
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;
             p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            ++moves;
    close(fd);
    return moves;
}

TEST_F(StarSettings, OneSaveIsOneReplaceOfTheStoredKey) {
    // The store keeps this key as files under this folder, and a save replaces them by a rename,
    // which shows up as one IN_MOVED_TO event.
    const std::filesystem::path folder = dir_ / "Corvela" / "Software";
    TCorvela& m = Sky();
    m.City = 3;
    // A first save creates the key with all its values at once; a later one
    // replaces it once.
    EXPECT_EQ(ReplacesDuring(folder, [&] { m.SaveSettings(); }), 1);
    m.City = 4;
    EXPECT_EQ(ReplacesDuring(folder, [&] { m.SaveSettings(); }), 1);
    EXPECT_EQ(ReadBack().city, 4u);

    // A save that fails half-way keeps every old value.
    m.City = 5;
    m.TimeZone = 9;
    {
        // Caps the size of written files, so the save throws part-way through. The reads below
        // then show the key still holding the values of the second save: city 4 and zone 0.
        testsupport::FileSizeLimit limit(32);
        EXPECT_ANY_THROW(m.SaveSettings());
    }
    Stored s = ReadBack();
    EXPECT_EQ(s.city, 4u);
    EXPECT_EQ(s.zone, 0u);
}
