// Music.mid, the background music, as the player opens it: the structure
// checked, then what passes handed to the sound library's synthesiser. What
// the check refuses is damaged and never reaches the synthesiser; what it
// lets through is loaded or refused within the fuzzer's limits of time and
// memory. The input is the file.
#include "MidiStructure.h"
#include "RunTime.h"
#include "Sound.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::filesystem::path folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// A private folder for the file, and the sound device (the dummy driver
// where none is asked for).
std::filesystem::path Setup() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-music-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::atexit(RemoveFolder);
    plat::AudioDevice::Open();
    return folder / "Music.mid";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = Setup();
    const rtl::TMidiFault fault = rtl::MidiFault({data, size});
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    plat::MediaPlayer player;
    player.FileName = file.string();
    bool damaged = false;
    try {
        player.Open();
    } catch (const plat::EMusicFileError&) {
        damaged = true;
    } catch (const ECorvelaError&) {
        // No instruments: nothing of the file's.
    }
    if (fault != rtl::TMidiFault::None && plat::AudioDevice::IsOn() &&
        (!damaged || player.Mode() != plat::MediaMode::NotReady))
        std::abort(); // the synthesiser was given a file the check refused
    player.Close();
    return 0;
}
