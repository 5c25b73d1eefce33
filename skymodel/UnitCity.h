// The list of known places, read from CityInfo.dat when either program
// starts. The settings tool also changes the list and writes it back.
#pragma once

#include "CheckedTable.h"
#include "RecordIO.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One city; stored as a 536-byte record (see LoadCityList).
struct TCityRecord {
    ShortString Country; // e.g. "中国"
    ShortString City;
    double Latitude = 0;             // radians, north positive
    double Longitude = 0;            // radians, east positive
    int32_t TimeZone = 0;            // whole hours east of Greenwich
    std::array<uint8_t, 4> Filler{}; // kept so a record written back is the record read
};

constexpr int32_t MaxCities = 800;
constexpr size_t CityRecordSize = 536;

// Records numbered 1..MaxCities.
inline constexpr char CityTableName[] = "City";
using TCityTable = TCheckedTable<TCityRecord, MaxCities, CityTableName>;

extern TCityTable Cities;
extern int32_t CityCount; // records 1..CityCount are the list

// A longitude from a file or the settings store is taken only as a finite
// number of radians within one turn either way, a latitude only within 90
// degrees either way: anything else is damage (and a huge angle would
// overflow what it is rounded to for display).
bool IsPlaceAngle(double Radians);
bool IsPlaceLatitude(double Radians);

// A city whose latitude or longitude was no place and was read as 0.
struct TZeroedAngles {
    int32_t Record = 0; // in the file
    std::string City;   // its name as read (CP936), whatever later edits do
    bool Latitude = false;
    bool Longitude = false;
    bool operator==(const TZeroedAngles&) const = default;
};

// What the last LoadCityList had to leave out or mend to read its file, so
// that the settings tool can tell the user before a save makes it final.
// Empty for a sound file and for a missing one.
struct TCityListDamage {
    uint64_t ExtraRecords = 0; // whole records after record MaxCities, not read
    size_t CutBytes = 0;       // a last record cut short to this many bytes, not read
    std::vector<TZeroedAngles> Zeroed;
    bool Any() const { return ExtraRecords != 0 || CutBytes != 0 || !Zeroed.empty(); }
};

extern TCityListDamage CityListDamage;

// Replaces the list by the records of FileName (CP936 name), at most
// MaxCities. A missing file leaves the list as it is. A tail shorter than a
// whole record is ignored. An unreadable file raises EInOutError. A city
// whose latitude or longitude is no place angle keeps its names with that
// angle 0. What was left out or mended is kept in CityListDamage.
void LoadCityList(std::string_view FileName);

// Settings tool: appends the default city ("中国", "新城市", 40°N, 120°E,
// zone 8). Does nothing when the list is full.
void AddCity();

// Settings tool: removes record Index; later cities move down one place.
// An Index outside 1..CityCount does nothing.
void DeleteCity(int32_t Index);

// Settings tool: writes records 1..CityCount to FileName through a temporary
// file renamed into place, so a failed save keeps the old list (in place
// where the folder refuses that, see rtl::WriteFileAtomic). Raises
// EInOutError on failure.
void SaveCityList(std::string_view FileName);

// Record field order shared by the reader, the writer and the data packer.
void ReadCityRecord(ByteReader& r, TCityRecord& c);
void WriteCityRecord(ByteWriter& w, const TCityRecord& c);

// Unit start-up, both programs: reads "CityInfo.dat" in the current folder.
void InitUnitCity();
