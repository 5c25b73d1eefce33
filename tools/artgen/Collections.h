// Turns the generated pictures into the two .rxf collections and writes
// the files of the working folder and of the embedded resources.
#pragma once

#include "Artwork.h"
#include "PictureCollection.h"

#include <filesystem>
#include <string>
#include <vector>

namespace art {

// Everything of LoadImg.rxf, in collection order.
std::vector<Picture> LoadImgPictures(const Layout& layout);
// Everything of Messia2.rxf.
std::vector<Picture> MessiaPictures(const std::vector<DeepSkyKind>& kinds);

// The collection bytes. Plain-drawn pictures are keyed on magenta (pixels
// with alpha 0); the additive ones on black, which adds nothing anyway.
TRxfWriter ToRxf(const std::vector<Picture>& pictures);

// Reads a whole text file; throws std::runtime_error when it cannot.
std::string ReadText(const std::filesystem::path& file);

// Source of the embedded-resource table: byte arrays and a lookup by name.
std::string EmbeddedSource(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& items,
                           const std::vector<CursorImage>& cursors);

std::vector<uint8_t> PngBytes(const QImage& img);

} // namespace art
