// Calendar, time and angle routines, and the solar-system table of the Sun,
// the Moon and the planets for one day number.
//
// Tables the rest of the program indexes from 1 keep that numbering here:
// each is one element longer and element 0 is unused (zero or empty).
#pragma once

#include <cstdint>

#include "RecordIO.h"

// One body of the solar-system table.
struct TSolarBody {
    long double Distance;    // from the Earth: AU, Earth radii for the Moon
    long double SunDistance; // from the Sun, AU
    long double RA;          // geocentric right ascension of date, 0..2pi
    long double Dec;         // geocentric declination, -pi/2..pi/2
    long double EclLon;      // ecliptic longitude as the series give it
    long double EclLat;      // ecliptic latitude as the series give it
    long double Phase;       // lit fraction (Mercury..Saturn); phase angle (Moon)
    int32_t Magnitude;       // tenths of a magnitude; 100 = not computed
};

// Entries 1..11: Sun, Moon, Mercury .. Pluto, anti-solar point.
inline constexpr int SolarBodyCount = 11;
extern TSolarBody SolarBodies[SolarBodyCount + 1];

// Earth radii per astronomical unit; set by InitUnitAstro.
extern long double MoonDistanceScale;

// Magnitude coefficients (V0, k1, k2, k3) of entries 3..7.
extern const long double MagCoef[8][4];

// Body names by entry 1..11 and compass quadrant names 0..3, GB2312 bytes.
extern const ShortString PlanetNameCN[SolarBodyCount + 1];
extern const ShortString PlanetNameEN[SolarBodyCount + 1];
extern const ShortString DirectionName[4];

// Month lengths by month 1..12.
extern const int32_t DaysInMonth[13];
extern const int32_t DaysInMonthLeap[13];

// Direction of the vector (X, Y) from +X toward +Y, 0..2pi.
long double AngleOf(long double X, long double Y);
// Angle brought into 0..2pi (whole positive turns give 2pi).
long double Norm2Pi(long double Angle);
// Angle brought into -pi..pi.
long double NormPi(long double Angle);

// Julian day at 0h UT of a date; Julian calendar before 1582-10-15,
// negative years before Christ with no year 0.
long double JulianDay(int32_t Year, int32_t Month, int32_t Day);
// Days since 1999-12-31 0h UT of a local date and time; TimeZone in hours east.
long double DayNumber(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Minute,
                      int32_t TimeZone);
// Obliquity of the ecliptic in radians for a day number.
long double Obliquity(long double D);

// Fills SolarBodies for day number D.
void ComputeSolarSystem(long double D);

void InitUnitAstro();
