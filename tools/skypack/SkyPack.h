// Turns the CSV sources of data/sky into the files the programs are given:
// StarData.dat, CityInfo.dat and Config.dat. Every file is written through
// the programs' own record code and checked again as the programs read it.
#pragma once

#include "UnitStar.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skypack {

using Problems = std::vector<std::string>;

constexpr size_t StarDataBytes = star::StarDataSize;
constexpr int32_t ConstellationTotal = 88;

// Catalogue tables of `sky` from the sources (stars, figures, constellations,
// star names, boundaries, Messier objects, asterisms). Raises ECorvelaError
// on a source that cannot be carried over faithfully (a text CP936 cannot
// hold or longer than 255 bytes, a Bayer letter that does not match its
// abbreviation, more rows than a table holds).
void BuildCatalogue(const std::filesystem::path& sources, TCorvela& sky);

// Records the bundled list keeps free for the user's own cities.
constexpr int32_t FreeCityRecords = 40;

// Cities and CityCount from cities.csv. Raises ECorvelaError on a row that
// cannot be carried over, on more rows than the list holds, and on a row
// whose number is not its place (programmes and settings name cities by it).
void BuildCityList(const std::filesystem::path& sources);

// Default key and popup tables and the options a first-time user wants:
// music on, subtitles on at speed 10, picture captions on, full screen and
// voice off.
void BuildOptions();

// Checks of a StarData.dat image and of the tables the sky model read from
// it; an empty result means the catalogue is sound.
Problems CheckStarData(const std::vector<uint8_t>& file, const TCorvela& loaded);

// Checks of the city list as LoadCityList read it from a file of fileSize
// bytes, which was written from `expected` cities.
Problems CheckCityList(uintmax_t fileSize, int32_t expected);

// Checks of a Config.dat image.
Problems CheckConfig(const std::vector<uint8_t>& file);

// Writes the three files into the current folder, reads them back the way
// the programs do and checks them.
Problems PackAll(const std::filesystem::path& sources);

} // namespace skypack
