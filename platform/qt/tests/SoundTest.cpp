#include "Sound.h"
#include "Application.h"
#include "BoundedChild.h"
#include "HostileFiles.h"
#include "PipeReaders.h"
#include "RunTime.h"
#include "TestFolder.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "TimidityConfig.h"

#include <QThread>
#include <SDL_mixer.h>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace plat;
using plat::test::WaitFor;

namespace {

void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 20 ms mono 16-bit wave of silence.
std::string TinyWave() {
    const unsigned rate = 22050, samples = rate / 50;
    std::string w = "RIFF";
    Put32(w, 36 + samples * 2);
    w += "WAVEfmt ";
    Put32(w, 16);
    Put16(w, 1);
    Put16(w, 1);
    Put32(w, rate);
    Put32(w, rate * 2);
    Put16(w, 2);
    Put16(w, 16);
    w += "data";
    Put32(w, samples * 2);
    w.append(samples * 2, '\0');
    return w;
}

// A format-0 MIDI file: one piano note of a quarter of a second.
std::string TinyMidi() {
    std::string track = {0x00, char(0xC0), 0x00,        // piano
                         0x00, char(0x90), 0x3C, 0x64,  // note on
                         0x30, char(0x80), 0x3C, 0x40,  // 48 ticks later off
                         0x00, char(0xFF), 0x2F, 0x00}; // end of track
    std::string m = "MThd";
    m += std::string{0, 0, 0, 6, 0, 0, 0, 1, 0, 96}; // 96 ticks a quarter (0.5 s)
    m += "MTrk";
    m += std::string{0, 0, 0, char(track.size())};
    return m + track;
}

// A format-0 MIDI file of one track of these bytes.
std::string MidiOfTrack(const std::string& track) {
    std::string m = "MThd";
    m += std::string{0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    m += "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8) m += char((track.size() >> shift) & 0xFF);
    return m + track;
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The relative patch names of a Timidity configuration's program lines
// ("0 Tone_000/000_Acoustic_Grand_Piano.pat amp=120"), as freepats writes
// them.
std::vector<std::string> RelativePatchNames(const std::string& config) {
    std::vector<std::string> names;
    std::ifstream in(config);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string program, name;
        if (words >> program >> name && std::isdigit(static_cast<unsigned char>(program[0])) &&
            name[0] != '/')
            names.push_back(name);
    }
    return names;
}

// The absolute name of the piano (bank 0, program 0) in a configuration,
// empty when it has none.
std::filesystem::path PianoPatch(const std::string& config) {
    std::istringstream lines(AbsoluteTimidityConfig(config).Text);
    std::string line;
    bool inBank0 = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "bank" || first == "drumset") inBank0 = first == "bank" && second == "0";
        const size_t open = line.find('"'), close = line.rfind('"');
        if (inBank0 && first == "0" && open != std::string::npos && close > open)
            return line.substr(open + 1, close - open - 1);
    }
    return {};
}

// What Open raised, in UTF-8, after "file: " when it blamed the file, else
// after "other: "; "" when it raised nothing.
std::string OpenError(MediaPlayer& player) {
    try {
        player.Open();
    } catch (const EMusicFileError& e) {
        return "file: " + rtl::Cp936ToUtf8(e.what());
    } catch (const ECorvelaError& e) {
        return "other: " + rtl::Cp936ToUtf8(e.what());
    }
    return "";
}

// Opens each broken file in the working folder; what went wrong, "" when
// each was refused as damaged and the process did not grow meanwhile.
std::string BrokenMidiFilesRefusedWithoutGrowing() {
    std::mt19937 random(10); // a track on which the synthesiser loops
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    const std::pair<const char*, std::string> cases[] = {
        // Note on, then a text whose length is 8F FF FF FF 74: -12.
        {"a five-byte length",
         MidiOfTrack({0x00, char(0x90), 0x3C, 0x64, 0x00, char(0xFF), 0x01, char(0x8F), char(0xFF),
                      char(0xFF), char(0xFF), 0x74, 0x00, char(0xFF), 0x2F, 0x00})},
        {"random track bytes", MidiOfTrack(noise)},
    };
    std::string failures;
    testsupport::WorkFolder dir("pqt-sound");
    if (!AudioDevice::Open()) return "no audio device";
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    for (const auto& [what, bytes] : cases) {
        WriteFile("Music.mid", bytes);
        MediaPlayer player;
        player.FileName = "Music.mid";
        const std::string error = OpenError(player);
        if (error != "file: 文件“Music.mid”已损坏：MIDI 数据有误。")
            failures += std::string(what) + ": " + error + "; ";
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const long grownMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
    if (grownMb > 64) failures += "grew by " + std::to_string(grownMb) + " MB; ";
    return failures;
}

// Whether the mixer put out anything but near silence while it lived.
class Loudness {
public:
    Loudness() { Mix_SetPostMix(&Loudness::Listen, this); }
    ~Loudness() { Mix_SetPostMix(nullptr, nullptr); }
    bool Heard() const { return heard_; }

private:
    static void Listen(void* self, Uint8* stream, int length) {
        const auto* samples = reinterpret_cast<const Sint16*>(stream);
        for (int i = 0; i < length / 2; ++i)
            if (samples[i] > 100 || samples[i] < -100) static_cast<Loudness*>(self)->heard_ = true;
    }
    std::atomic<bool> heard_{false};
};

} // namespace

TEST(Sound, DummyDriverGivesAnAudioDeviceWithTimidity) {
    ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
    EXPECT_TRUE(AudioDevice::Open());
    EXPECT_NE(AudioDevice::TimidityConfig().find("freepats"), std::string::npos)
        << AudioDevice::TimidityConfig();
}

TEST(Sound, WaveListPlaysByNameAndNamesWhatIsMissing) {
    WaveList waves;
    waves.Add("Choose", TinyWave());
    waves.Add("Click", TinyWave());
    EXPECT_EQ(waves.IndexOf("click"), 1);
    EXPECT_NO_THROW(waves.Play("Choose"));
    EXPECT_NO_THROW(waves.Play("CLICK"));
    for (int i = 0; i < 20; ++i) waves.Play("Click"); // more than there are channels
    try {
        waves.Play("Hover");
        FAIL() << "no error for a missing sound";
    } catch (const ECorvelaError& e) {
        EXPECT_NE(std::string(e.what()).find("Hover"), std::string::npos) << e.what();
    }
    EXPECT_THROW(waves.Add("Broken", "RIFF1234WAVX"), ECorvelaError);
    std::string truncated = TinyWave().substr(0, 30);
    EXPECT_THROW(waves.Add("Short", truncated), ECorvelaError);
    EXPECT_EQ(waves.Count(), 2);
}

TEST(Sound, MidiEndNoticeArrivesOnTheUiThread) {
    testsupport::TempFolder dir("pqt-sound");
    const auto file = dir.path() / "Music.mid";
    WriteFile(file, TinyMidi());
    MediaPlayer player;
    player.FileName = file.string();
    int notices = 0;
    bool onUiThread = false;
    MediaMode modeAtNotice = MediaMode::Playing;
    player.OnNotify = [&] {
        ++notices;
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        modeAtNotice = player.Mode();
    };
    player.Notify = true;
    EXPECT_EQ(player.Mode(), MediaMode::NotReady);
    player.Open();
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    player.Play(); // does not wait
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    ASSERT_TRUE(WaitFor([&] { return notices == 1; }, 5000));
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(modeAtNotice, MediaMode::Stopped);

    // Played again from the start, as the looping music does.
    player.Play();
    EXPECT_EQ(player.Mode(), MediaMode::Playing);
    ASSERT_TRUE(WaitFor([&] { return notices == 2; }, 5000));

    // Stopped and closed before its end: no notice.
    player.Play();
    player.Stop();
    EXPECT_EQ(player.Mode(), MediaMode::Stopped);
    player.Play();
    player.Close();
    EXPECT_EQ(player.Mode(), MediaMode::NotReady);
    plat::test::Pump(800);
    EXPECT_EQ(notices, 2);
}

// The instruments come from the system's instrument set only: a pipe left in
// the working folder under an instrument's name (or that name with ".pat",
// which the synthesiser tries too) does not stall the music, and a folder
// there does not silence it.
TEST(Sound, MusicTakesNoInstrumentFromTheWorkingFolder) {
    ASSERT_TRUE(AudioDevice::Open());
    const std::string config = AudioDevice::TimidityConfig();
    if (config.empty()) GTEST_SKIP() << "no Timidity configuration on this system";
    const std::vector<std::string> names = RelativePatchNames(config);
    if (names.empty()) GTEST_SKIP() << config << " names no instrument relative to a folder";
    for (testsupport::THostile kind :
         {testsupport::THostile::Pipe, testsupport::THostile::Folder}) {
        SCOPED_TRACE(testsupport::KindName(kind));
        testsupport::WorkFolder dir("pqt-sound");
        std::vector<std::filesystem::path> planted;
        for (const std::string& name : names) {
            for (const std::string& variant : {name, name + ".pat"}) {
                const std::filesystem::path file = dir.path() / variant;
                std::filesystem::create_directories(file.parent_path());
                testsupport::Plant(file, kind);
                planted.push_back(file);
            }
        }
        WriteFile("Music.mid", TinyMidi());
        MediaPlayer player;
        player.FileName = "Music.mid";
        int notices = 0;
        player.OnNotify = [&] { ++notices; };
        player.Notify = true;
        std::vector<std::string> opened;
        bool heard = false;
        {
            testsupport::PipeReaders readers(kind == testsupport::THostile::Pipe
                                                 ? planted
                                                 : std::vector<std::filesystem::path>{});
            Loudness loudness;
            player.Open(); // the synthesiser loads the song's instruments here
            player.Play();
            EXPECT_TRUE(WaitFor([&] { return notices == 1; }, 5000));
            heard = loudness.Heard();
            opened = readers.Opened();
        }
        player.Close();
        EXPECT_TRUE(opened.empty()) << "opened " << opened.front();
        EXPECT_TRUE(heard) << "the piano was not heard";
    }
}

// The synthesiser takes the configuration that TIMIDITY_CFG names in
// preference to any other: that one is used, and as the system's is, with
// every name in it absolute, so that its instruments never come from the
// working folder. The variable is as it was once the device is open.
TEST(Sound, TheConfigurationTimidityCfgNamesTakesNoInstrumentFromTheWorkingFolder) {
    ASSERT_TRUE(AudioDevice::Open());
    const std::string system = AudioDevice::TimidityConfig();
    if (system.empty()) GTEST_SKIP() << "no Timidity configuration on this system";
    const std::filesystem::path piano = PianoPatch(system);
    if (piano.empty()) GTEST_SKIP() << system << " has no piano";

    testsupport::TempFolder own("pqt-timidity");
    std::filesystem::copy_file(piano, own.path() / "piano.pat");
    const std::filesystem::path config = own.path() / "own.cfg";
    WriteFile(config, "bank 0\n0 piano\n"); // found beside it as piano.pat
    testsupport::WorkFolder dir("pqt-sound");
    const std::vector<std::filesystem::path> planted = {dir.path() / "piano",
                                                        dir.path() / "piano.pat"};
    for (const std::filesystem::path& name : planted)
        testsupport::Plant(name, testsupport::THostile::Pipe);
    WriteFile("Music.mid", TinyMidi());

    const char* old = std::getenv("TIMIDITY_CFG");
    struct Restore {
        std::optional<std::string> value;
        ~Restore() {
            AudioDevice::Close();
            if (value)
                setenv("TIMIDITY_CFG", value->c_str(), 1);
            else
                unsetenv("TIMIDITY_CFG");
        }
    } restore{old ? std::optional<std::string>(old) : std::nullopt};
    AudioDevice::Close();
    setenv("TIMIDITY_CFG", config.c_str(), 1);

    std::vector<std::string> opened;
    bool heard = false;
    MediaPlayer player;
    player.FileName = "Music.mid";
    int notices = 0;
    player.OnNotify = [&] { ++notices; };
    player.Notify = true;
    {
        testsupport::PipeReaders readers(planted);
        ASSERT_TRUE(AudioDevice::Open());
        EXPECT_EQ(AudioDevice::TimidityConfig(), config.string());
        EXPECT_STREQ(std::getenv("TIMIDITY_CFG"), config.c_str());
        Loudness loudness;
        player.Open();
        player.Play();
        EXPECT_TRUE(WaitFor([&] { return notices == 1; }, 5000));
        heard = loudness.Heard();
        opened = readers.Opened();
    }
    player.Close();
    EXPECT_TRUE(opened.empty()) << "opened " << opened.front();
    EXPECT_TRUE(heard) << "the piano of " << config << " was not heard";
}

// Why, in Chinese and never in the sound library's words, and whether the
// file is at fault.
TEST(Sound, UnplayableMusicIsAnErrorThatSaysWhy) {
    testsupport::WorkFolder dir("pqt-sound");
    struct Case {
        const char* what;
        std::string bytes; // none: no file
        const char* message;
    };
    const Case cases[] = {
        {"no file", "", "找不到文件“Music.mid”。"},
        {"a wave file", TinyWave(), "无法播放“Music.mid”：这不是 MIDI 文件。"},
        {"a MIDI header and no track", TinyMidi().substr(0, 14),
         "文件“Music.mid”已损坏：MIDI 数据有误。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("Music.mid");
        if (!c.bytes.empty()) WriteFile("Music.mid", c.bytes);
        MediaPlayer player;
        player.FileName = "Music.mid";
        EXPECT_EQ(OpenError(player), std::string("file: ") + c.message);
        EXPECT_EQ(player.Mode(), MediaMode::NotReady);
        player.Play(); // nothing open: nothing happens
        EXPECT_EQ(player.Mode(), MediaMode::NotReady);
    }
}

// Without instruments no song can be heard: that is said, and it is not the
// file's fault.
TEST(Sound, MusicWithoutInstrumentsIsAnErrorOfTheInstruments) {
    testsupport::WorkFolder dir("pqt-sound");
    WriteFile("Music.mid", TinyMidi());
    WriteFile("gone.cfg", "dir /nonexistent\nbank 0\n0 Tone_000/000_Acoustic_Grand_Piano.pat\n");
    struct Restore {
        ~Restore() {
            AudioDevice::Close();
            AudioDevice::UseTimidityConfig("");
        }
    } restore;
    for (const std::filesystem::path& config : {dir.path() / "gone.cfg", dir.path() / "none.cfg"}) {
        SCOPED_TRACE(config.filename());
        AudioDevice::Close();
        AudioDevice::UseTimidityConfig(config);
        ASSERT_TRUE(AudioDevice::Open());
        MediaPlayer player;
        player.FileName = "Music.mid";
        EXPECT_EQ(OpenError(player), "other: 无法播放“Music.mid”：MIDI 乐器的音色无法载入。");
        EXPECT_EQ(player.Mode(), MediaMode::NotReady);
    }
}

// The synthesiser's own reader follows a length of more than four bytes
// backwards and reads the same events again for ever, taking memory all the
// while; so do some tracks of random bytes. Such files are refused as
// damaged before it reads them, at once and without growing. In a child
// with bounded time and memory, so that a fault cannot take the machine.
TEST(SoundDeathTest, AMidiFileOfBrokenStructureIsDamagedAndNeverReadByTheSynthesiser) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
#ifndef CORVELA_TEST_SANITIZED // its shadow memory needs the address space
            rlimit memory;
            getrlimit(RLIMIT_AS, &memory);
            memory.rlim_cur = rlim_t{2} << 30;
            setrlimit(RLIMIT_AS, &memory);
#endif
            const std::string failures = BrokenMidiFilesRefusedWithoutGrowing();
            std::fputs(failures.c_str(), stderr);
            std::exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SoundDeathTest, WithoutAnAudioDeviceEverythingIsSilentlyOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            int boxes = 0;
            Application::Instance().SetErrorBoxHook([&](const std::string&) { ++boxes; });
            testsupport::TempFolder dir("pqt-sound");
            WriteFile(dir.path() / "Music.mid", TinyMidi());
            bool ok = !AudioDevice::Open();
            WaveList waves;
            waves.Add("Click", TinyWave());
            waves.Play("Click");
            MediaPlayer player;
            player.FileName = (dir.path() / "Music.mid").string();
            player.Notify = true;
            player.Open();
            player.Play();
            player.Stop();
            player.Close();
            ok = ok && boxes == 0 && player.Mode() == MediaMode::NotReady;
            testsupport::ExitRemoving(ok ? 0 : 1, {dir.path()});
        },
        testing::ExitedWithCode(0), "");
}

TEST(SoundDeathTest, WithoutASoundCardOneLineSaysSoundIsOff) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sound library's own probe errors (a card that is not there) stay
    // quiet; the line comes once however often the device is asked for. The
    // child's toolkit start-up is kept quiet with a runtime folder of its own.
    testsupport::TempFolder runtime("pqt-runtime");
    std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "alsa", 1);
            setenv("AUDIODEV", "hw:99,0", 1);
            bool off = !AudioDevice::Open();
            AudioDevice::Close();
            off = off && !AudioDevice::Open();
            testsupport::ExitRemoving(off ? 0 : 1, {runtime.path()});
        },
        testing::ExitedWithCode(0), testing::Eq(std::string("Sound is off: no sound device.\n")));
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}
