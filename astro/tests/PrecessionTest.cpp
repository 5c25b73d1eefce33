// Positions of date against an independent precession (IAU 1976, liberfa):
// the Sun and the planets must keep their place among the stars, which the
// sky model precesses to the date.
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>

#include "UnitAstro.h"
#include "plarl14.h"

namespace {

// Converts arcseconds to radians: a full turn is 1296000 arcseconds, so π radians are 648000
// arcseconds.
constexpr double ArcsecToRad = 3.14159265358979323846 / 648000.0;

// Turns ecliptic longitude l and latitude b (radians) and radius r into rectangular coordinates,
// with x toward longitude zero and z toward the ecliptic pole.
void EclipticVector(double l, double b, double r, double v[3]) {
    v[0] = r * std::cos(b) * std::cos(l);
    v[1] = r * std::cos(b) * std::sin(l);
    v[2] = r * std::sin(b);
}

// Rotates a vector about the shared x axis by the obliquity eps, taking ecliptic rectangular
// coordinates to equatorial ones.
void EclipticToEquator(const double e[3], double eps, double q[3]) {
    q[0] = e[0];
    q[1] = e[1] * std::cos(eps) - e[2] * std::sin(eps);
    q[2] = e[1] * std::sin(eps) + e[2] * std::cos(eps);
}

// Separation in arcseconds between a table entry's RA/Dec and a direction.
double SeparationArcsec(const TSolarBody& body, double dir[3]) {
    double u[3];
    eraS2c(static_cast<double>(body.RA), static_cast<double>(body.Dec), u);
    return eraSepp(u, dir) / ArcsecToRad;
}

class Precession : public testing::Test {
protected:
    void SetUp() override { InitUnitAstro(); }
};

TEST_F(Precession, SunAndPlanetsOfDateMatchPrecessedJ2000Positions) {
    void (*const planets[])(double&, double&, double&,
                            double) = {CalcMercury, CalcVenus,  CalcMars,    CalcJupiter,
                                       CalcSaturn,  CalcUranus, CalcNeptune, CalcPluto};
    // The obliquity is taken at 2451545.0 (J2000.0), so the rotation below gives J2000 equatorial
    // vectors, which eraPmat76 then carries to the date.
    const double eps2000 = eraObl80(2451545.0, 0.0);
    double worst = 0;
    // 1900-01-01 to 2100-12-31, stepping by an odd number of days so that
    // every season and planet configuration comes round.
    for (long double d = DayNumber(1900, 1, 1, 0, 0, 0); d <= DayNumber(2100, 12, 31, 0, 0, 0);
         d += 97.37L) {
        // Day number d is counted from 2451543.5, so d = 1.5 is JD 2451545.0, J2000 noon.
        const double jd = static_cast<double>(d + 2451543.5L);
        ComputeSolarSystem(d);
        double precess[3][3];
        eraPmat76(jd, 0.0, precess);

        double l, b, r, earth[3];
        CalcEarthVSOP(l, b, r, jd);
        EclipticVector(l, b, r, earth);
        // Body n = 1 is the Sun and n = 3..10 take planets[n - 3], Mercury to Pluto; entry 2 (the
        // Moon) has its own test below.
        for (int n = 1; n <= 10; ++n) {
            if (n == 2) continue;
            // Minus the Earth's heliocentric vector is the Sun seen from the Earth; adding a
            // planet's heliocentric vector makes the planet geocentric as well.
            double geo[3] = {-earth[0], -earth[1], -earth[2]};
            if (n >= 3) {
                double helio[3];
                planets[n - 3](l, b, r, jd);
                EclipticVector(l, b, r, helio);
                for (int k = 0; k < 3; ++k) geo[k] += helio[k];
            }
            double eq2000[3], ofDate[3];
            EclipticToEquator(geo, eps2000, eq2000);
            eraRxp(precess, eq2000, ofDate);
            const double sep = SeparationArcsec(SolarBodies[n], ofDate);
            worst = std::max(worst, sep);
            // The table must lie within 60 arcseconds of the independently precessed direction on
            // every sampled day.
            ASSERT_LE(sep, 60.0) << "body " << n << " day number " << static_cast<double>(d);
        }
    }
    RecordProperty("WorstArcsec", std::to_string(worst));
}

// The Moon is built with the obliquity of date and no precession matrix; precessing it again would
// move it far beyond 1 arcsecond at days a century from J2000.
TEST_F(Precession, MoonIsOfDateAndNotTurnedAgain) {
    for (long double d : {-36524.0L, -10000.25L, 1.5L, 9000.5L, 36890.0L}) {
        const double jd = static_cast<double>(d + 2451543.5L);
        ComputeSolarSystem(d);
        double l, b, r, ecl[3], eq[3];
        CalcMoon(l, b, r, jd);
        EclipticVector(l, b, r, ecl);
        EclipticToEquator(ecl, eraObl80(jd, 0.0), eq);
        EXPECT_LE(SeparationArcsec(SolarBodies[2], eq), 1.0) << static_cast<double>(d);
    }
}

} // namespace
