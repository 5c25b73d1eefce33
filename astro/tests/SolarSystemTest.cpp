// The solar-system table against its check values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UnitAstro.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = 180.0 / Pi;

double deg(long double radians) {
    return static_cast<double>(radians) * Deg;
}

class SolarSystem : public testing::Test {
protected:
    void SetUp() override { InitUnitAstro(); }
};

TEST_F(SolarSystem, DistanceScale) {
    EXPECT_NEAR(static_cast<double>(MoonDistanceScale), 23455.29476, 5e-6);
}

TEST_F(SolarSystem, J2000Noon) {
    ComputeSolarSystem(1.5L);
    const TSolarBody& sun = SolarBodies[1];
    const TSolarBody& moon = SolarBodies[2];
    // The Sun carries the precession turn of 1.5 days; it stays within 0.0005 deg.
    EXPECT_NEAR(deg(sun.RA), 281.2882, 5e-4);
    EXPECT_NEAR(deg(sun.Dec), -23.0333, 5e-4);
    EXPECT_NEAR(static_cast<double>(sun.Distance), 0.983328, 5e-7);
    EXPECT_NEAR(deg(SolarBodies[11].RA), 101.2882, 5e-4);
    EXPECT_NEAR(deg(SolarBodies[11].Dec), 23.0333, 5e-4);
    EXPECT_EQ(SolarBodies[11].Dec, -sun.Dec);
    // The Moon is of date already and is not turned.
    EXPECT_NEAR(deg(moon.RA), 222.4473, 5e-5);
    EXPECT_NEAR(deg(moon.Dec), -10.9002, 5e-5);
    EXPECT_NEAR(static_cast<double>(moon.Distance), 63.0995, 5e-5);
    EXPECT_NEAR(static_cast<double>(moon.Phase), 2.1431, 5e-5);
    EXPECT_LT(moon.Phase, Pi); // waning
    EXPECT_EQ(moon.SunDistance, sun.Distance);
    EXPECT_NEAR(static_cast<double>(moon.EclLat), 5.17085 / Deg, 5e-6 / Deg);
    // The Sun's ecliptic longitude is the Earth's plus pi, left unreduced.
    EXPECT_NEAR(deg(sun.EclLon), 100.37784 + 180, 5e-6);

    const int magnitudes[12] = {0, 100, 100, -8, -39, 10, -23, 0, 100, 100, 100, 0};
    for (int n = 1; n <= 11; ++n) EXPECT_EQ(SolarBodies[n].Magnitude, magnitudes[n]) << n;
    // At J2000.0 the distances from the Sun are the series' radii.
    const double radii[11] = {0,         0,         0,          0.4664715,  0.7202128, 1.3912074,
                              4.9653862, 9.1838469, 19.9240231, 30.1206074, 30.2232749};
    for (int n = 3; n <= 10; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(static_cast<double>(SolarBodies[n].SunDistance), radii[n], 5e-8);
        EXPECT_GE(SolarBodies[n].RA, 0);
        EXPECT_LE(SolarBodies[n].RA, 2 * Pi);
        EXPECT_LE(std::fabs(SolarBodies[n].Dec), Pi / 2);
    }
}

TEST_F(SolarSystem, December2002) {
    ComputeSolarSystem(1080.0L);
    const TSolarBody& venus = SolarBodies[4];
    const double phaseAngle = std::acos(2 * static_cast<double>(venus.Phase) - 1) * Deg;
    EXPECT_NEAR(phaseAngle, 109.79, 5e-3);
    EXPECT_NEAR(static_cast<double>(venus.Phase), 0.3307, 5e-5);
    EXPECT_EQ(venus.Magnitude, -47);
    // Saturn near opposition: 3 from the planet, -9 from its open rings.
    EXPECT_EQ(SolarBodies[7].Magnitude, -6);
    EXPECT_GT(SolarBodies[7].Phase, 0.999);
    EXPECT_NEAR(static_cast<double>(SolarBodies[2].Phase), 5.3456, 5e-5);
    EXPECT_GT(SolarBodies[2].Phase, 3 * Pi / 2); // waxing, past first quarter
}

TEST_F(SolarSystem, PlanetsAreGeocentric) {
    // A planet's distance from the Earth lies between the difference and the
    // sum of its distance from the Sun and the Earth's.
    ComputeSolarSystem(9500.25L);
    const long double re = SolarBodies[1].Distance;
    for (int n = 3; n <= 10; ++n) {
        const TSolarBody& b = SolarBodies[n];
        EXPECT_GE(b.Distance, std::fabs(b.SunDistance - re) - 1e-12L) << n;
        EXPECT_LE(b.Distance, b.SunDistance + re + 1e-12L) << n;
        EXPECT_NE(b.Distance, b.SunDistance) << n;
    }
}

TEST_F(SolarSystem, DamagedDayNumbersReturn) {
    // A damaged settings or programme file can give any day number: the
    // table is still filled, with angles in range, and the call returns.
    for (long double d : {1e300L, -1e300L, std::numeric_limits<long double>::quiet_NaN(),
                          std::numeric_limits<long double>::infinity()}) {
        SCOPED_TRACE(static_cast<double>(d));
        ComputeSolarSystem(d);
        for (int n = 1; n <= 11; ++n) {
            EXPECT_TRUE(SolarBodies[n].RA >= 0 && SolarBodies[n].RA <= 2 * Pi) << n;
            EXPECT_TRUE(std::fabs(SolarBodies[n].Dec) <= Pi) << n;
        }
    }
}

} // namespace
