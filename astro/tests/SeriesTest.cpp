// Planetary, lunar and Earth series against their published check values.
#include <gtest/gtest.h>

#include <cmath>

#include "plarl14.h"

namespace {

constexpr double Deg = 180.0 / 3.14159265358979323846;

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

} // namespace
