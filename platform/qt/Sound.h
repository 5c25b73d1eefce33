// Sound on SDL2_mixer: the audio device, a wave list of named short sounds
// and a MIDI media player. MIDI goes through the mixer's Timidity backend
// with the freepats instruments (its end-of-music notice comes on time),
// each named by an absolute path (TimidityConfig.h), also in a configuration
// that TIMIDITY_CFG names.
// Without an audio device every call here is without effect; one line on
// standard error says that sound is off.
#pragma once

#include "RunTime.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace plat {

class AudioDevice {
public:
    // Opens the device on first use; true when sound is on. After Close the
    // next Open tries again.
    static bool Open();
    static bool IsOn();
    // Frees every sound and closes the device (the form's destroy handler).
    static void Close();
    // The Timidity configuration in use (the one TIMIDITY_CFG names, else the
    // system's), empty when none was found.
    static std::string TimidityConfig();
    // The configuration to take in place of the system's from the next Open
    // on (tests); "" goes back to the system's.
    static void UseTimidityConfig(const std::string& path);
};

// Named sounds from the bytes of WAV files, found without regard to case.
class WaveList {
public:
    WaveList();
    ~WaveList();
    WaveList(const WaveList&) = delete;
    WaveList& operator=(const WaveList&) = delete;

    // Raises ECorvelaError when the bytes are not a wave file.
    void Add(const std::string& name, std::string_view wavBytes);
    int Count() const { return static_cast<int>(waves_.size()); }
    // -1 when there is none of that name.
    int IndexOf(std::string_view name) const;
    // Plays the sound once, without waiting; a missing name raises
    // ECorvelaError naming it.
    void Play(std::string_view name);
    void Clear();

private:
    friend class AudioDevice;
    void ReleaseAudio();
    struct Wave {
        std::string name;
        std::string bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* ChunkOf(Wave& wave);
    std::vector<Wave> waves_;
};

enum class MediaMode { NotReady, Stopped, Playing };

// Music that cannot be played for its file: it cannot be read, is no MIDI
// file, or is damaged.
class EMusicFileError : public ECorvelaError {
public:
    using ECorvelaError::ECorvelaError;
};

// Plays one MIDI file. Play does not wait; the end of the music is reported
// on the user-interface thread through OnNotify while Notify is on.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // CP936 name, bare or ".\" relative to the current folder.
    std::string FileName;
    bool Notify = false;
    std::function<void()> OnNotify; // runs under the error guard

    // Opens FileName (closing what was open); raises EMusicFileError when
    // the file cannot be played, ECorvelaError when the instruments cannot.
    void Open();
    // From the start, or on from where Stop left it; the end rewinds.
    void Play();
    // Stops playing and keeps the position.
    void Stop();
    void Close();
    MediaMode Mode() const;

    // The end of a play, on the UI thread (posted by the mixer's hook).
    static void Finished(unsigned session);

private:
    friend class AudioDevice;
    void ReleaseAudio();

    _Mix_Music* music_ = nullptr;
    std::vector<uint8_t> bytes_;
    bool playing_ = false;
    bool paused_ = false;
};

} // namespace plat
