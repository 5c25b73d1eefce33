// Synthesized sounds and the composed background music.
#pragma once

#include <cstdint>
#include <vector>

namespace art {

// Short, soft cues as 16-bit mono PCM WAV files (22,050 Hz).
std::vector<uint8_t> MakeChooseWav(); // the mouse enters a button
std::vector<uint8_t> MakeClickWav();  // a button is pressed

// A calm General MIDI piece (format 1) of about three minutes whose end
// leads back into its beginning, so it loops without a seam.
std::vector<uint8_t> MakeMusicMidi();

} // namespace art
