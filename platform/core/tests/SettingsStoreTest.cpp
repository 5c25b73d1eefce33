#include "SettingsStore.h"
#include "TestFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using rtl::SettingsKey;
using rtl::SettingsType;

namespace {

// The last path part becomes the file name and the earlier parts become folders, as KeyFile spells
// out.
const char* KeyName = "\\Software\\Corvela\\";

class SettingsStore : public ::testing::Test {
protected:
    // The overwrite flag 1 replaces any outer value. dir_ already holds the fresh folder because
    // members are built before SetUp runs.
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir_.c_str(), 1); }

    fs::path KeyFile() const { return dir_ / "Corvela" / "Software" / "Corvela.key"; }

    // Parent folders are made first because ofstream does not create them. Binary mode writes CRLF
    // and NUL bytes exactly as the damaged-file cases give them.
    void WriteKeyFile(const std::string& text) const {
        fs::create_directories(KeyFile().parent_path());
        std::ofstream(KeyFile(), std::ios::binary) << text;
    }
    std::string KeyFileText() const {
        std::ifstream in(KeyFile(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    testsupport::TempFolder folder_{"settings-test"};
    // dir_ must stay declared after folder_. Members are initialised in declaration order, so
    // swapping them would read a folder that is not built yet.
    const fs::path dir_ = folder_.path();
};

} // namespace

// Opening without create fails and makes no folder. Opening with create writes only the header
// line, and a second key then opens that file; a failed read leaves the output at 7.
TEST_F(SettingsStore, OpensExistingOnlyOrCreates) {
    SettingsKey key;
    EXPECT_FALSE(key.OpenKey(KeyName, false));
    EXPECT_FALSE(key.IsOpen());
    EXPECT_FALSE(fs::exists(dir_ / "Corvela"));

    ASSERT_TRUE(key.OpenKey(KeyName, true));
    EXPECT_TRUE(fs::is_regular_file(KeyFile()));
    EXPECT_EQ(KeyFileText(), "CorvelaSettings 1\n");
    key.CloseKey();
    EXPECT_FALSE(key.IsOpen());

    SettingsKey again;
    EXPECT_TRUE(again.OpenKey(KeyName, false));
    uint32_t v = 7;
    EXPECT_FALSE(again.ReadDWord("TimeZone", v));
    EXPECT_EQ(v, 7u);
}

// Empty, root-only, dot-led, slash and space paths are refused even with create set. The "..\x"
// path would have led to dir_/x.key, which the check below looks for.
TEST_F(SettingsStore, KeyPathsOutsideTheStoreAreRefused) {
    SettingsKey key;
    for (const char* bad : {"", "\\", "\\..\\x", "\\Software\\.hidden", "\\a/b", "\\a b"})
        EXPECT_FALSE(key.OpenKey(bad, true)) << bad;
    EXPECT_FALSE(fs::exists(dir_ / "x.key"));
}

TEST_F(SettingsStore, ValuesKeepTheirTypeAndLength) {
    {
        SettingsKey key;
        ASSERT_TRUE(key.OpenKey(KeyName, true));
        const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 0xFF};
        key.WriteBinary("Latitude", eight, 8);
        key.WriteDWord("Mode1", 0xFFFFFFFFu);
        key.WriteDWord("City", 12);
        key.WriteDWord("city", 13); // names ignore letter case: replaces "City"
        const uint8_t four[4] = {9, 0, 0, 0};
        key.WriteBinary("Short", four, 4);
    }
    SettingsKey key;
    ASSERT_TRUE(key.OpenKey(KeyName, false));

    uint8_t got[8] = {};
    ASSERT_TRUE(key.ReadBinary("LATITUDE", got, 8));
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[7], 0xFF);
    uint32_t v = 0;
    ASSERT_TRUE(key.ReadDWord("Mode1", v));
    EXPECT_EQ(v, 0xFFFFFFFFu);
    ASSERT_TRUE(key.ReadDWord("City", v));
    EXPECT_EQ(v, 13u);

    // Another type or another length is a read failure that leaves the output alone.
    uint8_t buf[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(key.ReadBinary("Mode1", buf, 4)); // a number read as binary
    EXPECT_FALSE(key.ReadBinary("Latitude", buf, 4));
    EXPECT_FALSE(key.ReadBinary("Short", buf, 8));
    EXPECT_FALSE(key.ReadBinary("Missing", buf, 8));
    EXPECT_EQ(buf[0], 0xAA);
    v = 5;
    EXPECT_FALSE(key.ReadDWord("Latitude", v));
    EXPECT_FALSE(key.ReadDWord("Short", v)); // four binary bytes are not a number
    EXPECT_EQ(v, 5u);

    // GetValueInfo reports a value's type and stored length without reading it, and returns false
    // for a missing name.
    SettingsType type{};
    size_t size = 0;
    ASSERT_TRUE(key.GetValueInfo("Short", type, size));
    EXPECT_EQ(type, SettingsType::Binary);
    EXPECT_EQ(size, 4u);
    EXPECT_FALSE(key.GetValueInfo("Nothing", type, size));
}

TEST_F(SettingsStore, FileFormatIsTheDocumentedText) {
    SettingsKey key;
    ASSERT_TRUE(key.OpenKey(KeyName, true));
    const uint8_t lat[8] = {0x87, 0x44, 0xe7, 0x4a, 0x18, 0x57, 0xe6, 0x3f};
    key.WriteBinary("Latitude", lat, 8);
    key.WriteDWord("TimeZone", 8);
    EXPECT_EQ(KeyFileText(),
              "CorvelaSettings 1\nLatitude=hex:8744e74a1857e63f\nTimeZone=dword:00000008\n");
}

// Opening succeeds in every case below, and only parsed values are readable. The header must be
// exactly version 1; LF or CRLF endings and a missing final newline are fine. A bad line is
// skipped alone, so later good lines still count, and for a repeated name the last valid line
// wins. A dword needs exactly eight hex digits and hex needs an even count. An oversized file
// yields nothing at all, even though its first value is sound.
TEST_F(SettingsStore, DamagedFilesGiveOnlyTheValuesThatParse) {
    struct Case {
        const char* name;
        std::string text;
        bool hasA; // "A" readable as the number 0x12345678
    };
    const Case cases[] = {
        {"good", "CorvelaSettings 1\nA=dword:12345678\n", true},
        {"crlf", "CorvelaSettings 1\r\nA=dword:12345678\r\n", true},
        {"no final newline", "CorvelaSettings 1\nA=dword:12345678", true},
        {"wrong header", "CorvelaSettings 2\nA=dword:12345678\n", false},
        {"empty file", "", false},
        {"binary junk", std::string("\0\xff\x01=\n", 5), false},
        {"short dword", "CorvelaSettings 1\nA=dword:1234567\n", false},
        {"bad hex digit", "CorvelaSettings 1\nA=dword:1234567g\n", false},
        {"unknown type", "CorvelaSettings 1\nA=sz:hello\n", false},
        {"bad line skipped", "CorvelaSettings 1\ngarbage\n=dword:00000001\nA=dword:12345678\n",
         true},
        {"later line wins", "CorvelaSettings 1\nA=dword:00000001\nA=dword:12345678\n", true},
        {"odd hex", "CorvelaSettings 1\nA=hex:123\nA=dword:12345678\n", true},
        {"oversized", "CorvelaSettings 1\nA=dword:12345678\n" + std::string(1 << 20, '-'), false},
    };
    for (const Case& c : cases) {
        WriteKeyFile(c.text);
        SettingsKey key;
        ASSERT_TRUE(key.OpenKey(KeyName, false)) << c.name;
        uint32_t v = 0;
        EXPECT_EQ(key.ReadDWord("A", v), c.hasA) << c.name;
        if (c.hasA) {
            EXPECT_EQ(v, 0x12345678u) << c.name;
        }
    }
}

// A write rebuilds the file from the parsed values, so the junk line and the unreadable B vanish
// while A stays next to the new C.
TEST_F(SettingsStore, RewritingADamagedFileKeepsWhatParsed) {
    WriteKeyFile("CorvelaSettings 1\nA=dword:00000002\njunk line\nB=hex:zz\n");
    SettingsKey key;
    ASSERT_TRUE(key.OpenKey(KeyName, false));
    key.WriteDWord("C", 3);
    EXPECT_EQ(KeyFileText(), "CorvelaSettings 1\nA=dword:00000002\nC=dword:00000003\n");
}

TEST_F(SettingsStore, RefusedWritesRaise) {
    SettingsKey key;
    ASSERT_TRUE(key.OpenKey(KeyName, true));
    key.WriteDWord("A", 1);

    // An '=' in a name or an empty name would break the name=value line, so both throw, and so
    // does a 65537-byte binary value.
    EXPECT_THROW(key.WriteDWord("bad=name", 2), ESettingsError);
    EXPECT_THROW(key.WriteDWord("", 2), ESettingsError);
    std::vector<uint8_t> huge(65537);
    EXPECT_THROW(key.WriteBinary("Big", huge.data(), huge.size()), ESettingsError);

    // The folder disappears under the open key: nothing can be written there.
    fs::remove_all(KeyFile().parent_path());
    // A plain file now sits where the folder was, so no file can be created under it.
    std::ofstream(KeyFile().parent_path()) << "not a folder";
    EXPECT_THROW(key.WriteDWord("B", 2), ESettingsError);
    uint32_t v = 0;
    EXPECT_FALSE(key.ReadDWord("B", v)); // a refused value does not count as written
    // A refused write leaves the values read earlier in place.
    EXPECT_TRUE(key.ReadDWord("A", v));

    // A key that was never opened throws on write rather than returning false.
    SettingsKey closed;
    EXPECT_THROW(closed.WriteDWord("A", 1), ESettingsError);
}

// After five rewrites only the key file is left, so no temporary copy from any rewrite stays
// behind.
TEST_F(SettingsStore, NoTemporaryFilesAreLeftBehind) {
    SettingsKey key;
    ASSERT_TRUE(key.OpenKey(KeyName, true));
    for (uint32_t i = 0; i < 5; ++i) key.WriteDWord("N", i);
    int files = 0;
    for (const auto& e : fs::directory_iterator(KeyFile().parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// An absolute XDG_CONFIG_HOME is used as given, while a relative one or none falls back to
// HOME/.config. ScopedEnv restores HOME, and the next SetUp sets XDG_CONFIG_HOME again.
TEST_F(SettingsStore, FolderFollowsTheXdgRules) {
    EXPECT_EQ(rtl::SettingsFolder(), dir_ / "Corvela");
    testsupport::ScopedEnv home("HOME", dir_.string());
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(rtl::SettingsFolder(), dir_ / ".config" / "Corvela");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(rtl::SettingsFolder(), dir_ / ".config" / "Corvela");
}
