// Sounds, cursors and brand pictures compiled into the programs.
//
// Names (ASCII letters compared without regard to case):
//   "Choose", "Click"       WAV, 16-bit mono PCM, 22,050 Hz: the mouse enters
//                           a button / a button is pressed
//   "UpArrow", "DownArrow", "LeftArrow", "RightArrow"
//                           PNG, 32 x 32 RGBA: the pointers shown while the
//                           view turns; hot spots at the arrow tips (below)
//   "Splash"                PNG, 420 x 253, 24-bit: the start-up picture
//   "AboutLogo"             PNG, 121 x 166, 256-colour palette: the about box
//
// Cursor hot spots (x, y from the top-left pixel): UpArrow (16, 1),
// DownArrow (15, 30), LeftArrow (1, 15), RightArrow (30, 16).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a resource, or nullptr for a name that is not embedded.
// The bytes live until the program ends.
const std::vector<uint8_t>* FindEmbeddedResource(std::string_view name);

// The hot spot of one of the four arrow cursors; false for other names.
bool FindCursorHotSpot(std::string_view name, int& x, int& y);

// Every embedded name, in table order.
std::vector<std::string> EmbeddedResourceNames();
