// The pictures of the two collections, the brand pictures and the cursors.
#pragma once

#include "ArtCommon.h"
#include "LayoutText.h"

#include <string>
#include <vector>

namespace art {

// Panel, dials, status bar, story panel and one picture per visible button
// of the layout (3 frames; 4 for toggles). Throws std::runtime_error for a
// visible button whose picture name the generator does not know.
std::vector<Picture> MakePanelPictures(const Layout& layout);

// CloudImg, StarShine, StarBall, Sun, BoardList, Ground, Tree.
std::vector<Picture> MakeSkyPictures();

// One Messier entry: the designation and how to draw it.
struct DeepSkyKind {
    std::string designation; // "M31"
    std::string kind;        // galaxy kinds E S SB S0 Irr; GC OC PN DN SNR SC
    double axisRatio = 1;    // minor / major, galaxies and nebulae
    double angleDeg = 0;     // tilt of the major axis on the picture
    double size = 1;         // relative extent, 0.3 .. 1
};
std::vector<DeepSkyKind> ReadDeepSkyKinds(const std::string& csvText);

// One picture per entry, then Sun1, Sun3..Sun10 and the Moon (Sun2).
std::vector<Picture> MakeDeepSkyPictures(const std::vector<DeepSkyKind>& kinds);
Picture MakeMoonPhases();

// Brand and pointer pictures (not in a collection).
QImage MakeSplash();    // 420 x 253, RGB
QImage MakeAboutLogo(); // 121 x 166, 256 colours
struct CursorImage {
    std::string name;
    QImage image; // 32 x 32 ARGB
    int hotX, hotY;
};
std::vector<CursorImage> MakeCursors();

// Sheet of every picture, labelled, for looking at them together.
QImage MakeContactSheet(const std::vector<Picture>& pictures, const std::string& title);

// Colour key used for every plain-drawn picture; no opaque pixel has it.
constexpr unsigned kKeyR = 255, kKeyG = 0, kKeyB = 255;

} // namespace art
