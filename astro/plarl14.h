// Planetary and lunar series: PLAN404 (Moshier's fit to DE404) for the planets
// and the Moon, VSOP87B for the Earth. The routines share unit-level working
// tables and are not re-entrant.
#pragma once

#include <cstdint>

// Radians per arcsecond.
inline constexpr double STR = 4.84813681109536e-6;

// One PLAN404 table set. Arrays a set does not use are null.
struct TSeriesTable {
    const uint8_t* MaxHarmonic; // harmonic limit per argument (9 planets, 14 Moon)
    const int8_t* ArgTable;     // argument list, ends with -1
    const double* LonTable;     // longitude coefficients
    const double* LatTable;     // latitude coefficients
    const double* RadTable;     // radius / distance coefficients
    double Distance;            // mean distance, AU (0 when unused)
};

// One VSOP87 series: Count terms of (A, P, F), the term being A cos(P + F Tm).
struct TVsopSeries {
    int32_t Count;
    const double* Terms;
};

// Coefficient tables, generated from data/astro at build time.
extern const TSeriesTable MercurySeries, VenusSeries, MarsSeries, JupiterSeries, SaturnSeries,
    UranusSeries, NeptuneSeries, PlutoSeries;
extern const TSeriesTable MoonLonSeries; // longitude and distance
extern const TSeriesTable MoonLatSeries; // latitude
// L0..L5, B0..B5, R0..R5.
extern const TVsopSeries EarthVsop[18];

// Linear mean longitudes of the planets' arguments 1..9 (index 0..8).
extern const double MeanMotion[9];         // arcseconds per 10,000 Julian years
extern const double MeanLongitudeJ2000[9]; // arcseconds

// Working state, rewritten by every call.
extern double SinMultiple[14][29]; // sin(k arg), k = 1..29 at [row][k-1]
extern double CosMultiple[14][29];
extern double MeanArgs[14];      // radians
extern double MoonMeanLongitude; // arcseconds

double ReduceArcsec(double X);
double Mod2PiPositive(double X);
double Mod2Pi(double X);
void MeanElements(double JD);
void SinCosMultiples(int32_t K, int32_t N, double Arg);

// Heliocentric, mean ecliptic and equinox J2000: L 0..2pi, B radians, R AU.
void CalcMercury(double& L, double& B, double& R, double JD);
void CalcVenus(double& L, double& B, double& R, double JD);
void CalcMars(double& L, double& B, double& R, double JD);
void CalcJupiter(double& L, double& B, double& R, double JD);
void CalcSaturn(double& L, double& B, double& R, double JD);
void CalcUranus(double& L, double& B, double& R, double JD);
void CalcNeptune(double& L, double& B, double& R, double JD);
void CalcPluto(double& L, double& B, double& R, double JD);
// Geocentric, mean ecliptic and equinox of date.
void CalcMoon(double& L, double& B, double& R, double JD);
// Heliocentric, dynamical ecliptic and equinox J2000.
void CalcEarthVSOP(double& L, double& B, double& R, double JD);

namespace plan404 {
// Sums every coefficient array of one table set at time t10k (10,000 Julian
// years from J2000) over its argument list, using the multiples already in
// SinMultiple/CosMultiple. The planet and Moon routines are built on this.
void EvaluateSeries(const TSeriesTable& set, double t10k, bool reduceLongitude, double& sumL,
                    double& sumB, double& sumR);
} // namespace plan404
