// Planetary, lunar and Earth series against their published check values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plarl14.h"

namespace {

// Degrees per radian, used to compare the series' radian output with the tabulated degrees.
constexpr double Deg = 180.0 / 3.14159265358979323846;

// One J2000.0 check value: the series function under test and the longitude, latitude and radius
// it must reproduce.
struct CheckValue {
    const char* body;
    void (*calc)(double&, double&, double&, double);
    double lonDeg, latDeg, radius;
    double radiusTol; // half a unit of the last printed digit
};

// J2000.0, degrees to 5 decimals, radius as printed.
const CheckValue J2000Values[] = {
    {"Earth", CalcEarthVSOP, 100.37784, -0.00023, 0.9833277, 5e-8},
    {"Mercury", CalcMercury, 253.78292, -3.02278, 0.4664715, 5e-8},
    {"Venus", CalcVenus, 182.60292, 3.26460, 0.7202128, 5e-8},
    {"Mars", CalcMars, 359.44730, -1.41967, 1.3912074, 5e-8},
    {"Jupiter", CalcJupiter, 36.29453, -1.17457, 4.9653862, 5e-8},
    {"Saturn", CalcSaturn, 45.72221, -2.30316, 9.1838469, 5e-8},
    {"Uranus", CalcUranus, 316.41868, -0.68485, 19.9240231, 5e-8},
    {"Neptune", CalcNeptune, 303.92883, 0.24200, 30.1206074, 5e-8},
    {"Pluto", CalcPluto, 250.54615, 11.16141, 30.2232749, 5e-8},
    {"Moon", CalcMoon, 223.31893, 5.17085, 0.00269020296, 5e-12},
};

// Each series is evaluated at JD 2451545.0; the angle tolerance of 5e-6 degrees is half a unit in
// the fifth printed decimal.
TEST(Series, J2000CheckValues) {
    for (const CheckValue& c : J2000Values) {
        SCOPED_TRACE(c.body);
        double l = 0, b = 0, r = 0;
        c.calc(l, b, r, 2451545.0);
        EXPECT_NEAR(l * Deg, c.lonDeg, 5e-6);
        EXPECT_NEAR(b * Deg, c.latDeg, 5e-6);
        EXPECT_NEAR(r, c.radius, c.radiusTol);
    }
}

TEST(Series, Reductions) {
    struct Case {
        double x, reduced;
    };
    // The pairs pin ReduceArcsec's results, such as 3000000.25 going to 408000.25 (3000000.25 −
    // 2592000) and exact multiples of 1296000 going to 0.
    const Case arcsec[] = {{-500000, -500000},
                           {-1300000, 1292000},
                           {2592000, 0},
                           {1296000, 0},
                           {-1296000, 0},
                           {1295999.5, 1295999.5},
                           {3000000.25, 408000.25},
                           {-2592001, 1295999}};
    for (const Case& c : arcsec) EXPECT_DOUBLE_EQ(ReduceArcsec(c.x), c.reduced) << c.x;

    // Mod2PiPositive lands in [0, 2π), so −1 becomes 2π − 1, while Mod2Pi keeps the sign and
    // leaves −1 as it is.
    const double twoPi = 6.28318530717958647693;
    EXPECT_DOUBLE_EQ(Mod2PiPositive(-1.0), twoPi - 1.0);
    EXPECT_NEAR(Mod2PiPositive(-3 * twoPi - 1.0), twoPi - 1.0, 1e-14);
    EXPECT_NEAR(Mod2PiPositive(5 * twoPi + 2.0), 2.0, 1e-14);
    EXPECT_DOUBLE_EQ(Mod2Pi(-1.0), -1.0);
    EXPECT_NEAR(Mod2Pi(-3 * twoPi - 1.0), -1.0, 1e-14);
    EXPECT_NEAR(Mod2Pi(3 * twoPi + 1.0), 1.0, 1e-14);
    // Huge and non-finite inputs return at once.
    for (double x : {1e300, -1e300, std::nan("")}) {
        (void)ReduceArcsec(x);
        (void)Mod2PiPositive(x);
        (void)Mod2Pi(x);
    }
}

// SinCosMultiples(row, limit, arg) is checked to store sin(k·arg) and cos(k·arg) at index k − 1 of
// the row for k = 1..limit.
TEST(Series, SinCosMultiples) {
    const double arg = 0.7321;
    SinCosMultiples(3, 29, arg);
    for (int k = 1; k <= 29; ++k) {
        EXPECT_NEAR(SinMultiple[3][k - 1], std::sin(k * arg), 1e-13) << k;
        EXPECT_NEAR(CosMultiple[3][k - 1], std::cos(k * arg), 1e-13) << k;
    }
    // A limit of 1 still fills the second multiple, and nothing beyond it.
    SinMultiple[5][2] = CosMultiple[5][2] = 42;
    // The sentinel 42 placed at index 2 beforehand must survive, proving the call writes no
    // further than index 1.
    SinCosMultiples(5, 1, arg);
    EXPECT_NEAR(SinMultiple[5][1], std::sin(2 * arg), 1e-15);
    EXPECT_NEAR(CosMultiple[5][1], std::cos(2 * arg), 1e-15);
    EXPECT_EQ(SinMultiple[5][2], 42);
    EXPECT_EQ(CosMultiple[5][2], 42);
}

// Rows 0 and 1 are preset to 7 and must be unchanged after CalcJupiter; Jupiter's expected maximum
// harmonics below are 0 for those two arguments.
TEST(Series, UnusedArgumentRowsAreLeftAlone) {
    // Jupiter's set uses neither Mercury's nor Venus's mean longitude.
    for (int k = 0; k < 29; ++k) SinMultiple[0][k] = SinMultiple[1][k] = CosMultiple[0][k] = 7;
    double l, b, r;
    CalcJupiter(l, b, r, 2451545.0);
    for (int k = 0; k < 29; ++k) {
        EXPECT_EQ(SinMultiple[0][k], 7);
        EXPECT_EQ(SinMultiple[1][k], 7);
        EXPECT_EQ(CosMultiple[0][k], 7);
    }
}

TEST(Series, SummationRules) {
    // A small table set: a polynomial term above one turn of arcseconds, a
    // term with a skipped pair and a negative multiple, a term made only of
    // skipped pairs, and a two-argument term with linear amplitudes.
    const uint8_t harm[9] = {3, 2, 0, 0, 0, 0, 0, 0, 0};
    // Following CountList's layout: a pair count (0 for the polynomial), that many pairs, then a
    // degree. Per the expected sums, the pair (1,1),(2,2) term gives a0 + 2·a1 and the
    // (0,1),(−2,2) term gives −2·a1.
    const int8_t args[] = {0, 1,              //
                           2, 0, 1, -2, 2, 0, //
                           1, 0, 2, 0,        //
                           2, 1, 1, 2,  2, 1, //
                           -1};
    // Values are read highest power first: the polynomial is 10·t + 1296005, and the degree-one
    // term's four longitudes give (0.5·t + 3)·cos + (0.25·t + 4)·sin.
    const double lon[] = {10, 1296005, 5, 7, 100, 100, 0.5, 0.25, 3, 4};
    const double lat[] = {0, 1, 1, 0, 100, 100, 0, 0, 0, 2};
    // The radius table is nullptr, and sr is expected to come back as 0.
    const TSeriesTable set = {harm, args, lon, lat, nullptr, 1.0};
    const double a0 = 0.4, a1 = 1.1, t = 0.2;
    // Rows 0 and 1 are filled to the limits 3 and 2 given in harm before the series is summed.
    SinCosMultiples(0, 3, a0);
    SinCosMultiples(1, 2, a1);

    const double twoArgs = a0 + 2 * a1;
    const double lonPeriodic = 5 * std::cos(-2 * a1) + 7 * std::sin(-2 * a1) +
                               (0.5 * t + 3) * std::cos(twoArgs) +
                               (0.25 * t + 4) * std::sin(twoArgs);
    // The latitude gets 1 from the polynomial, cos(−2·a1) from the second term and 2·sin(a0 +
    // 2·a1) from the last; the all-skipped term's 100s must not appear.
    const double latValue = 1 + std::cos(-2 * a1) + 2 * std::sin(twoArgs);

    double sl, sb, sr;
    plan404::EvaluateSeries(set, t, true, sl, sb, sr);
    // With reduction on, one turn of 1296000 arcseconds comes off the polynomial: at t = 0.2 it
    // gives 10·0.2 + 5 = 7 before the periodic part is added.
    EXPECT_NEAR(sl, (10 * t + 1296005 - 1296000) + lonPeriodic, 1e-9);
    EXPECT_NEAR(sb, latValue, 1e-12);
    EXPECT_EQ(sr, 0);
    // The Moon's sums are not reduced.
    plan404::EvaluateSeries(set, t, false, sl, sb, sr);
    EXPECT_NEAR(sl, (10 * t + 1296005) + lonPeriodic, 1e-9);
}

// Walks an argument list and counts what it holds.
struct ListCounts {
    int periodic = 0, polynomial = 0, values = 0, bytes = 0;
};
// Reads entries until −1: a zero count is a polynomial followed by its degree, giving degree + 1
// values; otherwise the count's 2·np bytes of pairs are skipped and the degree gives 2·(degree +
// 1) values.
ListCounts CountList(const int8_t* p) {
    ListCounts c;
    const int8_t* start = p;
    for (;;) {
        const int np = *p++;
        if (np == -1) break;
        if (np == 0) {
            ++c.polynomial;
            c.values += *p++ + 1;
        } else {
            ++c.periodic;
            p += 2 * np;
            c.values += 2 * (*p++ + 1);
        }
    }
    // Byte count includes the closing −1, since p has already stepped past it.
    c.bytes = static_cast<int>(p - start);
    return c;
}

TEST(Series, TablesMatchThePublishedSeries) {
    struct Expected {
        const char* name;
        const TSeriesTable* set;
        uint8_t harm[14];
        int periodic, values, bytes;
        double distance;
    };
    const Expected sets[] = {
        {"Mercury", &MercurySeries, {11, 14, 10, 11, 4, 5, 2, 0, 0}, 129, 400, 747, 0.3870983098},
        {"Venus", &VenusSeries, {5, 14, 13, 8, 4, 5, 1, 0, 0}, 107, 284, 639, 0.72332982},
        {"Mars", &MarsSeries, {0, 5, 12, 24, 9, 7, 3, 2, 0}, 200, 677, 1291, 1.53033488271},
        {"Jupiter", &JupiterSeries, {0, 0, 1, 0, 9, 16, 7, 5, 0}, 141, 595, 905, 5.2026032092},
        {"Saturn", &SaturnSeries, {0, 0, 1, 0, 8, 18, 9, 5, 0}, 214, 788, 1453, 9.55758135486},
        {"Uranus", &UranusSeries, {0, 0, 0, 0, 5, 10, 9, 12, 0}, 176, 532, 1167, 19.2184460618},
        {"Neptune", &NeptuneSeries, {0, 0, 0, 0, 3, 8, 7, 9, 0}, 58, 162, 369, 30.1103868694},
        {"Pluto", &PlutoSeries, {0, 0, 0, 0, 2, 2, 9, 13, 13}, 172, 604, 1087, 39.54},
        {"Moon 1",
         &MoonLonSeries,
         {3, 26, 29, 23, 5, 10, 0, 0, 0, 8, 4, 4, 6, 2},
         631,
         1562,
         5019,
         0.00257356868953},
        {"Moon 2",
         &MoonLatSeries,
         {0, 26, 29, 8, 3, 5, 0, 0, 0, 6, 5, 3, 5, 1},
         360,
         850,
         3157,
         0.0},
    };
    for (const Expected& e : sets) {
        SCOPED_TRACE(e.name);
        // The two Moon sets carry 14 argument harmonics; every other set carries 9.
        const int args = e.set == &MoonLonSeries || e.set == &MoonLatSeries ? 14 : 9;
        for (int i = 0; i < args; ++i) EXPECT_EQ(e.set->MaxHarmonic[i], e.harm[i]) << i;
        const ListCounts c = CountList(e.set->ArgTable);
        EXPECT_EQ(c.periodic, e.periodic);
        EXPECT_EQ(c.polynomial, 1);
        EXPECT_EQ(c.values, e.values);
        EXPECT_EQ(c.bytes, e.bytes); // with the closing -1
        EXPECT_EQ(e.set->Distance, e.distance);
    }
    EXPECT_EQ(MercurySeries.LonTable[0], 35.85255);
    EXPECT_EQ(MercurySeries.LonTable[1], -163.26379);
    EXPECT_EQ(MercurySeries.LonTable[2], 53810162857.56026);
    EXPECT_EQ(MercurySeries.LonTable[3], 908082.18475);

    // Sizes of the 18 series of the Earth table, checked one by one and then as a total of 2564
    // terms.
    const int terms[18] = {623, 379, 144, 23,  11,  4,   184, 134, 62,
                           14,  6,   2,   523, 290, 134, 20,  9,   2};
    int total = 0;
    for (int s = 0; s < 18; ++s) {
        EXPECT_EQ(EarthVsop[s].Count, terms[s]) << s;
        total += EarthVsop[s].Count;
    }
    EXPECT_EQ(total, 2564);
    EXPECT_EQ(EarthVsop[0].Terms[0], 1.75347045673);
    EXPECT_EQ(EarthVsop[12].Terms[0], 1.00013988784);
    EXPECT_EQ(EarthVsop[12].Terms[1], 0.0);
}

TEST(Series, DatesFarFromJ2000) {
    // Negative times need nothing special: the Earth stays near 1 AU and the
    // planets near their mean distances a thousand years either side.
    for (double jd : {2451545.0 - 365250.0, 2451545.0 + 365250.0}) {
        double l, b, r;
        CalcEarthVSOP(l, b, r, jd);
        EXPECT_NEAR(r, 1.0, 0.02) << jd;
        EXPECT_TRUE(l >= 0 && l < 6.3) << jd;
        CalcSaturn(l, b, r, jd);
        EXPECT_NEAR(r, 9.55, 0.6) << jd;
        CalcMoon(l, b, r, jd);
        // The Moon's radius is in astronomical units; times 149597870.7 km per unit it must lie
        // within 30000 km of 384400 km.
        EXPECT_NEAR(r * 149597870.7, 384400, 30000) << jd;
    }
}

} // namespace
