#include "Sound.h"

#include "Application.h"
#include "FilePath.h"
#include "MidiStructure.h"
#include "PlatformText.h"
#include "RecordIO.h"
#include "RunTime.h"
#include "SdlSupport.h"
#include "TempFolder.h"
#include "TimidityConfig.h"

#include <QCoreApplication>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace plat {

namespace {

enum class DeviceState { Closed, On, Off };
DeviceState deviceState = DeviceState::Closed;
std::string timidityConfig;
std::string timidityConfigChosen;
int timidityInstruments = 0;
std::vector<WaveList*> waveLists;
std::vector<MediaPlayer*> players;

// The player whose music the mixer plays, and the number of that play. The
// end hook runs on the mixer's audio thread with the device locked: it only
// posts the play's number to the UI thread, which ignores ended plays that
// were closed or replaced meanwhile.
MediaPlayer* musicOwner = nullptr;
std::atomic<unsigned> musicSession{0};
std::atomic<bool> haltingMusic{false};

void MusicFinished() {
    if (haltingMusic.load()) return;
    const unsigned session = musicSession.load();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [session] { MediaPlayer::Finished(session); }, Qt::QueuedConnection);
}

// Debian's freepats package installs its Timidity configuration in /etc.
std::string FindTimidityConfig() {
    static const char* const candidates[] = {
        "/etc/timidity/freepats.cfg",
        "/usr/share/midi/freepats/freepats.cfg",
        "/etc/timidity/timidity.cfg",
        "/etc/timidity.cfg",
    };
    std::error_code ec;
    for (const char* path : candidates)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

// The configuration the user named for Timidity, "" when none.
std::string ConfigNamedByTheUser() {
    const char* named = std::getenv("TIMIDITY_CFG");
    return named ? named : "";
}

// Timidity reads the file that TIMIDITY_CFG names in preference to the one
// it is given; while the device opens, the variable names the copy.
class TTimidityCfgWhile {
public:
    explicit TTimidityCfgWhile(const std::string& file) {
        if (const char* old = std::getenv("TIMIDITY_CFG")) old_ = old;
        setenv("TIMIDITY_CFG", file.c_str(), 1);
    }
    ~TTimidityCfgWhile() {
        if (old_)
            setenv("TIMIDITY_CFG", old_->c_str(), 1);
        else
            unsetenv("TIMIDITY_CFG");
    }
    TTimidityCfgWhile(const TTimidityCfgWhile&) = delete;
    TTimidityCfgWhile& operator=(const TTimidityCfgWhile&) = delete;

private:
    std::optional<std::string> old_;
};

// Timidity's copy of the configuration in use, with every name absolute,
// in the private temporary folder; it is read when the device opens, and
// removed then. Where none can be made, "" (and timidityInstruments 0).
std::string WriteTimidityConfig() {
    timidityInstruments = 0;
    if (timidityConfig.empty()) return {};
    try {
        const TTimidityConfig config =
            AbsoluteTimidityConfig(std::filesystem::absolute(timidityConfig));
        std::string name = rtl::PrivateTempFolder() + "timidity-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0) return {};
        const bool written = ::write(fd, config.Text.data(), config.Text.size()) ==
                             static_cast<ssize_t>(config.Text.size());
        ::close(fd);
        if (!written) {
            ::unlink(name.c_str());
            return {};
        }
        timidityInstruments = config.Instruments;
        return name;
    } catch (const std::exception&) {
        return {};
    }
}

// libasound writes each failed probe to standard error: without a sound card
// that is a handful of lines at every start. SDL loads the library by itself;
// holding it open here makes the quiet handler stay with the one SDL gets.
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
        set(SilentAlsaError);
}

void SayOnceSoundIsOff() {
    static bool said = false;
    if (said) return;
    said = true;
    std::fputs("Sound is off: no sound device.\n", stderr);
}

template <class T> void Unregister(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

bool AudioDevice::Open() {
    if (deviceState != DeviceState::Closed) return deviceState == DeviceState::On;
    deviceState = DeviceState::Off;
    // FluidSynth reports the end of a song seconds late; use Timidity.
    SDL_SetHint("SDL_MIXER_DISABLE_FLUIDSYNTH", "1");
    // The user's choice before the system's, as Timidity would take it.
    timidityConfig = timidityConfigChosen;
    if (timidityConfig.empty()) timidityConfig = ConfigNamedByTheUser();
    if (timidityConfig.empty()) timidityConfig = FindTimidityConfig();
    QuietAlsa();
    if (!InitSdlSubsystem(SDL_INIT_AUDIO)) {
        SayOnceSoundIsOff();
        return false;
    }
    // Without a configuration of its own Timidity would look for one, and an
    // empty one gives no instruments rather than a search. It reads it when
    // the mixer opens, and already in Mix_Init once the mixer has been open.
    const std::string config = WriteTimidityConfig();
    const std::string given = config.empty() ? "/dev/null" : config;
    Mix_SetTimidityCfg(given.c_str());
    bool opened = false;
    {
        const TTimidityCfgWhile only(given);
        Mix_Init(MIX_INIT_MID);
        opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }
    if (!config.empty()) ::unlink(config.c_str());
    if (!opened) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SayOnceSoundIsOff();
        return false;
    }
    Mix_HookMusicFinished(MusicFinished);
    deviceState = DeviceState::On;
    static bool cleanupAdded = false;
    if (!cleanupAdded && QCoreApplication::instance()) {
        // The audio thread must be gone before the application object.
        qAddPostRoutine(AudioDevice::Close);
        cleanupAdded = true;
    }
    return true;
}

bool AudioDevice::IsOn() {
    return deviceState == DeviceState::On;
}

std::string AudioDevice::TimidityConfig() {
    return timidityConfig;
}

void AudioDevice::UseTimidityConfig(const std::string& path) {
    timidityConfigChosen = path;
}

void AudioDevice::Close() {
    if (deviceState == DeviceState::On) {
        for (MediaPlayer* p : players) p->ReleaseAudio();
        for (WaveList* w : waveLists) w->ReleaseAudio();
        Mix_HookMusicFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    deviceState = DeviceState::Closed;
}

// ---- WaveList ----

WaveList::WaveList() {
    waveLists.push_back(this);
}

WaveList::~WaveList() {
    ReleaseAudio();
    Unregister(waveLists, this);
}

void WaveList::Add(const std::string& name, std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        throw ECorvelaError(rtl::msg::Gb("声音") + rtl::msg::Quoted(name) +
                            rtl::msg::Gb("不是波形文件。"));
    Wave wave{name, std::string(bytes), nullptr};
    if (AudioDevice::Open() && !ChunkOf(wave))
        throw ECorvelaError(rtl::msg::Gb("无法播放声音") + rtl::msg::Quoted(name) +
                            rtl::msg::Gb("：") + Mix_GetError() + rtl::msg::Gb("。"));
    waves_.push_back(std::move(wave));
}

Mix_Chunk* WaveList::ChunkOf(Wave& wave) {
    if (!wave.chunk && AudioDevice::Open()) {
        SDL_RWops* rw = SDL_RWFromConstMem(wave.bytes.data(), static_cast<int>(wave.bytes.size()));
        wave.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }
    return wave.chunk;
}

int WaveList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < waves_.size(); ++i)
        if (rtl::SameText(waves_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void WaveList::Play(std::string_view name) {
    const int i = IndexOf(name);
    if (i < 0)
        throw ECorvelaError(rtl::msg::Gb("找不到声音") + rtl::msg::Quoted(name) +
                            rtl::msg::Gb("。"));
    if (Mix_Chunk* chunk = ChunkOf(waves_[static_cast<size_t>(i)]))
        Mix_PlayChannel(-1, chunk, 0); // no free channel: this one is not heard
}

void WaveList::Clear() {
    ReleaseAudio();
    waves_.clear();
}

void WaveList::ReleaseAudio() {
    for (Wave& wave : waves_) {
        if (wave.chunk) {
            if (AudioDevice::IsOn())
                for (int c = 0; c < MIX_CHANNELS; ++c)
                    if (Mix_GetChunk(c) == wave.chunk) Mix_HaltChannel(c);
            Mix_FreeChunk(wave.chunk);
        }
        wave.chunk = nullptr;
    }
}

// ---- MediaPlayer ----

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent) {
    players.push_back(this);
}

MediaPlayer::~MediaPlayer() {
    ReleaseAudio();
    Unregister(players, this);
}

namespace {

// Far beyond any song: a long orchestral MIDI file is some hundred
// kilobytes, and the synthesiser holds each of its events in memory at
// several times its size in the file.
constexpr size_t kMaxMidiBytes = size_t{16} << 20;

std::string CannotPlay(const std::string& name, std::string_view reason) {
    return rtl::msg::Gb("无法播放") + rtl::msg::Quoted(name) + rtl::msg::Gb("：") +
           rtl::msg::Gb(reason) + rtl::msg::Gb("。");
}

EMusicFileError DamagedMusic(const std::filesystem::path& path) {
    return EMusicFileError(rtl::msg::DamagedFile(path, rtl::msg::Gb("MIDI 数据有误")));
}

} // namespace

void MediaPlayer::Open() {
    Close();
    if (!AudioDevice::Open()) return;
    const std::filesystem::path path = rtl::MapFileName(FileName);
    std::vector<uint8_t> bytes;
    try {
        bytes = rtl::ReadWholeFile(path, kMaxMidiBytes);
    } catch (const EInOutError& e) {
        throw EMusicFileError(e.what());
    }
    // Only MIDI: the mixer would play other kinds of sound file as well.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "MThd", 4) != 0)
        throw EMusicFileError(CannotPlay(FileName, "这不是 MIDI 文件"));
    // The synthesiser's reader trusts the structure: it may never return.
    if (rtl::MidiFault(bytes) != rtl::TMidiFault::None) throw DamagedMusic(path);
    if (timidityInstruments == 0 || !Mix_HasMusicDecoder("MIDI"))
        throw ECorvelaError(CannotPlay(FileName, "MIDI 乐器的音色无法载入"));
    // The music reads from these bytes while it lives.
    bytes_ = std::move(bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes_.data(), static_cast<int>(bytes_.size()));
    music_ = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music_) {
        bytes_.clear();
        throw DamagedMusic(path);
    }
}

void MediaPlayer::Play() {
    if (!music_) return;
    if (playing_ && paused_ && musicOwner == this) {
        Mix_ResumeMusic();
        paused_ = false;
        return;
    }
    if (playing_ && musicOwner == this) return;
    if (musicOwner && musicOwner != this) musicOwner->playing_ = musicOwner->paused_ = false;
    musicOwner = this;
    ++musicSession;
    playing_ = Mix_PlayMusic(music_, 0) == 0;
    paused_ = false;
}

void MediaPlayer::Stop() {
    if (playing_ && !paused_ && musicOwner == this) {
        Mix_PauseMusic();
        paused_ = true;
    }
}

void MediaPlayer::Close() {
    ReleaseAudio();
}

void MediaPlayer::ReleaseAudio() {
    if (musicOwner == this) {
        haltingMusic = true;
        Mix_HaltMusic(); // waits for the audio thread, then no end hook
        haltingMusic = false;
        ++musicSession;
        musicOwner = nullptr;
    }
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    bytes_.clear();
    playing_ = paused_ = false;
}

MediaMode MediaPlayer::Mode() const {
    if (!music_) return MediaMode::NotReady;
    return playing_ && !paused_ ? MediaMode::Playing : MediaMode::Stopped;
}

void MediaPlayer::Finished(unsigned session) {
    MediaPlayer* p = musicOwner;
    if (!p || session != musicSession.load() || !p->playing_) return;
    p->playing_ = p->paused_ = false;
    if (p->Notify && p->OnNotify) Guard(p->OnNotify);
}

} // namespace plat
