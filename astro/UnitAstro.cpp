// Calendar, angles and the solar-system table.
#include "UnitAstro.h"

#include <cmath>
#include <string_view>

#include "RunTime.h"
#include "plarl14.h"

using namespace std::string_view_literals;

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double TwoPi = 2.0L * Pi;
constexpr long double DegToRad = Pi / 180.0L;

// Up to this many turns the angle is brought into range one turn at a time,
// which gives the exact results callers have always had; beyond it the
// remainder is taken at once, so a damaged value costs no more time.
constexpr long double SteppedTurns = 16.0L;

// General precession in longitude, degrees per day, as the sky model
// precesses the stars.
constexpr long double PrecessionPerDay = 3.82394e-5L;

// Saturn's ring plane: inclination and ascending node on the ecliptic.
constexpr long double RingInclination = 28.06L * DegToRad;
constexpr long double RingNodeDeg = 169.51L;
constexpr long double RingNodePerDayDeg = 3.82e-5L;

struct Vec {
    long double x, y, z;
};

Vec EclipticVector(const TSolarBody& b) {
    const long double cb = std::cos(b.EclLat);
    return {b.Distance * cb * std::cos(b.EclLon), b.Distance * cb * std::sin(b.EclLon),
            b.Distance * std::sin(b.EclLat)};
}

// Tenths of a magnitude, rounded. A day number far outside any real date
// can leave the series without a finite value; such a magnitude is not
// converted (which would be undefined) and counts as the fallback.
int32_t RoundTenths(long double m, int32_t fallback) {
    const long double tenths = 10 * m;
    if (!(std::fabs(tenths) < 1e6L)) return fallback;
    return static_cast<int32_t>(rtl::Round(static_cast<double>(tenths)));
}

} // namespace

TSolarBody SolarBodies[SolarBodyCount + 1];
long double MoonDistanceScale;

const long double MagCoef[8][4] = {
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {-0.36L, 0.027L, 0, 2.2e-13L}, // Mercury
    {-4.34L, 0.013L, 4.2e-7L, 0},  // Venus
    {-1.51L, 0.016L, 0, 0},        // Mars
    {-9.25L, 0.014L, 0, 0},        // Jupiter
    {-9.0L, 0.044L, 0, 0},         // Saturn
};

const ShortString PlanetNameCN[SolarBodyCount + 1] = {
    ""sv,
    "\xCC\xAB\xD1\xF4"sv,         // Sun
    "\xD4\xC2\xC1\xC1"sv,         // Moon
    "\xCB\xAE\xD0\xC7"sv,         // Mercury
    "\xBD\xF0\xD0\xC7"sv,         // Venus
    "\xBB\xF0\xD0\xC7"sv,         // Mars
    "\xC4\xBE\xD0\xC7"sv,         // Jupiter
    "\xCD\xC1\xD0\xC7"sv,         // Saturn
    "\xCC\xEC\xCD\xF5\xD0\xC7"sv, // Uranus
    "\xBA\xA3\xCD\xF5\xD0\xC7"sv, // Neptune
    "\xDA\xA4\xCD\xF5\xD0\xC7"sv, // Pluto
    ""sv,
};

const ShortString PlanetNameEN[SolarBodyCount + 1] = {
    ""sv,        "Sun"sv,    "Moon"sv,   "Mercury"sv, "Venus"sv, "Mars"sv,
    "Jupiter"sv, "Saturn"sv, "Uranus"sv, "Neptune"sv, "Pluto"sv, ""sv,
};

const ShortString DirectionName[4] = {
    "\xC4\xCF"sv, // south
    "\xB6\xAB"sv, // east
    "\xB1\xB1"sv, // north
    "\xCE\xF7"sv, // west
};

const int32_t DaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int32_t DaysInMonthLeap[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

long double AngleOf(long double X, long double Y) {
    long double a;
    if (X > 0) {
        a = std::atan(Y / X);
    } else if (X < 0) {
        a = std::atan(Y / X);
        if (Y > 0)
            a += Pi;
        else if (Y < 0)
            a -= Pi;
        else
            a = -Pi;
    } else {
        if (Y > 0)
            a = Pi / 2;
        else if (Y < 0)
            a = 3 * Pi / 2;
        else
            a = 0;
    }
    return Norm2Pi(a);
}

long double Norm2Pi(long double Angle) {
    if (!std::isfinite(Angle)) return 0.0L;
    if (std::fabs(Angle) > SteppedTurns * TwoPi) {
        const bool negative = Angle < 0;
        Angle = std::fmod(Angle, TwoPi);
        // A whole number of turns: positive ones end at 2pi, as when stepping.
        if (Angle == 0) return negative ? 0.0L : TwoPi;
    }
    while (Angle > TwoPi) Angle -= TwoPi;
    while (Angle < 0) Angle += TwoPi;
    return Angle;
}

long double NormPi(long double Angle) {
    if (!std::isfinite(Angle)) return 0.0L;
    if (std::fabs(Angle) > SteppedTurns * TwoPi) Angle = std::fmod(Angle, TwoPi);
    while (Angle > Pi) Angle -= TwoPi;
    while (Angle < -Pi) Angle += TwoPi;
    return Angle;
}

long double JulianDay(int32_t Year, int32_t Month, int32_t Day) {
    long double y = static_cast<long double>(Year) + 4800;
    if (Year < 0) y += 1;
    long double m = Month;
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    const int32_t c = static_cast<int32_t>(std::floor((m + 1) * 30.6L));
    const int32_t a = static_cast<int32_t>(std::floor(y / 100));
    int32_t b;
    const bool julian =
        Year < 1582 || (Year == 1582 && Month < 10) || (Year == 1582 && Month == 10 && Day < 15);
    if (julian)
        b = -38;
    else
        b = static_cast<int32_t>(std::floor(static_cast<long double>(a) / 4 - a));
    const int32_t d = static_cast<int32_t>(std::floor(y * 365.25L));
    return static_cast<long double>(b) + d + c + Day - 32167.5L;
}

long double DayNumber(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Minute,
                      int32_t TimeZone) {
    return JulianDay(Year, Month, Day) - JulianDay(1999, 12, 31) +
           ((static_cast<long double>(Hour) - TimeZone) + Minute / 60.0L) / 24;
}

long double Obliquity(long double D) {
    return (23.4393L - 3.563e-7L * D) * Pi / 180;
}

void ComputeSolarSystem(long double D) {
    const long double eps = Obliquity(D);
    const double jd = static_cast<double>(D + 2451543.5L);
    double l, b, r;

    TSolarBody& sun = SolarBodies[1];
    CalcEarthVSOP(l, b, r, jd);
    sun.EclLon = l + Pi;
    sun.EclLat = -static_cast<long double>(b);
    sun.Distance = r;

    TSolarBody& moon = SolarBodies[2];
    CalcMoon(l, b, r, jd);
    moon.EclLon = l;
    moon.EclLat = b;
    moon.Distance = r;

    void (*const planets[])(double&, double&, double&,
                            double) = {CalcMercury, CalcVenus,  CalcMars,    CalcJupiter,
                                       CalcSaturn,  CalcUranus, CalcNeptune, CalcPluto};
    for (int n = 3; n <= 10; ++n) {
        planets[n - 3](l, b, r, jd);
        SolarBodies[n].EclLon = l;
        SolarBodies[n].EclLat = b;
        SolarBodies[n].Distance = r;
    }

    for (int n = 1; n <= 10; ++n) {
        if (n != 2) SolarBodies[n].SunDistance = SolarBodies[n].Distance;
        SolarBodies[n].Magnitude = 100;
    }

    moon.SunDistance = sun.Distance;
    moon.Distance = moon.Distance * MoonDistanceScale;
    {
        const long double dl = sun.EclLon - moon.EclLon;
        const long double e = std::acos(std::cos(dl) * std::cos(moon.EclLat));
        moon.Phase = NormPi(dl) > 0 ? Pi - e : Pi + e;
    }

    // The series give the Sun and the planets in the J2000 frame; they are
    // turned about the ecliptic pole by the precession since then so that
    // they keep their place among the stars, which are precessed to the date.
    // The Moon's series is of date already.
    const long double p = PrecessionPerDay * D * DegToRad;
    const long double cp = std::cos(p), sp = std::sin(p);
    const long double ce = std::cos(eps), se = std::sin(eps);
    const Vec sunVec = EclipticVector(sun);
    Vec saturn{};
    for (int n = 1; n <= 10; ++n) {
        TSolarBody& body = SolarBodies[n];
        Vec v = EclipticVector(body);
        if (n >= 3) {
            v.x += sunVec.x;
            v.y += sunVec.y;
            v.z += sunVec.z;
            body.Distance = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (n == 7) saturn = v;
        }
        if (n != 2) {
            const long double x = v.x * cp - v.y * sp;
            v.y = v.x * sp + v.y * cp;
            v.x = x;
        }
        const long double y = v.y * ce - v.z * se;
        const long double z = v.y * se + v.z * ce;
        body.RA = Norm2Pi(AngleOf(v.x, y));
        body.Dec = NormPi(AngleOf(std::sqrt(v.x * v.x + y * y), z));
    }

    for (int n = 3; n <= 7; ++n) {
        TSolarBody& body = SolarBodies[n];
        const long double rs = body.SunDistance;
        const long double delta = body.Distance;
        const long double re = sun.Distance;
        long double c = (rs * rs + delta * delta - re * re) / (2 * delta * rs);
        if (c > 1) c = 1;
        if (c < -1) c = -1;
        const long double i = NormPi(std::acos(c));
        const long double deg = i * 180 / Pi;
        body.Phase = (std::cos(i) + 1) / 2;
        const long double* k = MagCoef[n];
        const long double m = k[0] + 5 * std::log10(rs * delta) + k[1] * deg +
                              k[2] * deg * deg * deg + k[3] * std::pow(deg, 6.0L);
        body.Magnitude = RoundTenths(m, 100);
    }

    {
        const long double lambda = AngleOf(saturn.x, saturn.y);
        const long double beta =
            NormPi(AngleOf(std::sqrt(saturn.x * saturn.x + saturn.y * saturn.y), saturn.z));
        const long double node = (RingNodeDeg + RingNodePerDayDeg * D) * DegToRad;
        const long double tilt =
            std::asin(std::sin(beta) * std::cos(RingInclination) -
                      std::cos(beta) * std::sin(RingInclination) * std::sin(lambda - node));
        const long double s = std::sin(tilt);
        const long double ring = -2.6L * std::fabs(s) + 1.2L * s * s;
        SolarBodies[7].Magnitude += RoundTenths(ring, 0);
    }

    SolarBodies[11].RA = Norm2Pi(sun.RA + Pi);
    SolarBodies[11].Dec = -sun.Dec;
}

void InitUnitAstro() {
    MoonDistanceScale = 14959787.0L / 12756 * 20;
}
