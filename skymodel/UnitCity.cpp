/*
 * Keeps the city list in the global Cities table, with CityCount marking how many records are
 * live. It moves the list to and from CityInfo.dat as fixed 536-byte records, using one field
 * order for both reading and writing. LoadCityList reads at most MaxCities whole records, zeroes
 * any out-of-range angle, and notes in CityListDamage what it mended or left out. AddCity and
 * DeleteCity edit the list in memory, and SaveCityList writes records 1..CityCount back.
 */
#include "UnitCity.h"

#include "FilePath.h"
#include "RunTime.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

TCityTable Cities;
int32_t CityCount = 0;
TCityListDamage CityListDamage;

void ReadCityRecord(ByteReader& r, TCityRecord& c) {
    r.field(c.Country);
    r.field(c.City);
    r.field(c.Latitude);
    r.field(c.Longitude);
    r.field(c.TimeZone);
    r.bytes(c.Filler.data(), c.Filler.size());
}

void WriteCityRecord(ByteWriter& w, const TCityRecord& c) {
    w.field(c.Country);
    w.field(c.City);
    w.field(c.Latitude);
    w.field(c.Longitude);
    w.field(c.TimeZone);
    w.bytes(c.Filler.data(), c.Filler.size());
}

bool IsPlaceAngle(double Radians) {
    return std::fabs(Radians) <= 2 * std::numbers::pi; // false for NaN too
}

bool IsPlaceLatitude(double Radians) {
    return std::fabs(Radians) <= std::numbers::pi / 2; // false for NaN too
}

void LoadCityList(std::string_view FileName) {
    CityListDamage = {};
    std::filesystem::path path = rtl::MapFileName(FileName);
    if (rtl::FileMissing(path)) return;
    // Reading stops at MaxCities records' worth of bytes, so an oversized file is never loaded
    // whole.
    std::vector<uint8_t> bytes = rtl::ReadFileStart(path, CityRecordSize * MaxCities);
    ByteReader r(bytes);
    TCityListDamage damage;
    int32_t n = 0;
    // A tail shorter than one record ends the loop unread.
    while (r.remaining() >= CityRecordSize && n < MaxCities) {
        ++n;
        TCityRecord& c = Cities[n];
        ReadCityRecord(r, c);
        TZeroedAngles zeroed{n, c.City.str(), !IsPlaceLatitude(c.Latitude),
                             !IsPlaceAngle(c.Longitude)};
        // The record keeps its names and only the bad angle becomes 0; the name noted above is the
        // one as read.
        if (zeroed.Latitude) c.Latitude = 0;
        if (zeroed.Longitude) c.Longitude = 0;
        if (zeroed.Latitude || zeroed.Longitude) damage.Zeroed.push_back(zeroed);
    }
    CityCount = n;
    // What lies past the records read is only measured, never read.
    uintmax_t size = bytes.size();
    // The file can go on past what was read only when the read filled every slot exactly, so only
    // then is its full size asked for. If that fails, the size read is kept.
    if (r.remaining() == 0 && n == MaxCities) {
        std::error_code ec;
        uintmax_t whole = std::filesystem::file_size(path, ec);
        if (!ec && whole > size) size = whole;
    }
    // Example: 1618 bytes give n = 3, so ExtraRecords is 1618 / 536 - 3 = 0 and CutBytes is 1618 -
    // 1608 = 10. A file of 801 records gives ExtraRecords 1.
    damage.ExtraRecords = size / CityRecordSize - static_cast<uintmax_t>(n);
    damage.CutBytes = static_cast<size_t>(size % CityRecordSize);
    CityListDamage = std::move(damage);
}

void AddCity() {
    if (CityCount >= MaxCities) return;
    ++CityCount;
    TCityRecord& c = Cities[CityCount];
    c.Country.assignKeepingTail("\xD6\xD0\xB9\xFA");      // 中国
    c.City.assignKeepingTail("\xD0\xC2\xB3\xC7\xCA\xD0"); // 新城市
    c.Latitude = 0.6981317007977318;                      // 40°
    c.Longitude = 2.0943951023931957;                     // 120°
    c.TimeZone = 8;
}

void DeleteCity(int32_t Index) {
    if (Index < 1 || Index > CityCount) return;
    // Each later record moves down one place. The old last slot keeps its copy, but it now lies
    // outside 1..CityCount.
    for (int32_t i = Index + 1; i <= CityCount; ++i) Cities[i - 1] = Cities[i];
    --CityCount;
}

void SaveCityList(std::string_view FileName) {
    ByteWriter w;
    for (int32_t i = 1; i <= CityCount; ++i) WriteCityRecord(w, Cities[i]);
    rtl::WriteFileAtomic(rtl::MapFileName(FileName), w.data());
}

void InitUnitCity() {
    // Record files are only ever opened for reading by the readers here, so
    // there is no open mode to set.
    LoadCityList("CityInfo.dat");
}
