// Calendar, day numbers, obliquity, angle routines and the constant tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "UnitAstro.h"

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double TwoPi = 2 * Pi;

TEST(JulianDay, Dates) {
    struct Case {
        int y, m, d;
        long double jd;
    };
    const Case cases[] = {
        {1999, 12, 31, 2451543.5L},
        {2000, 1, 1, 2451544.5L},
        {1900, 1, 1, 2415020.5L},
        {2002, 12, 15, 2452623.5L},
        {2000, 2, 29, 2451603.5L},
        {2000, 3, 1, 2451604.5L},
        // Last Julian and first Gregorian day.
        {1582, 10, 4, 2299159.5L},
        {1582, 10, 15, 2299160.5L},
        // Before Christ: year -1 is 1 BC, and year 0 stands for it too.
        {-1, 1, 1, 1721057.5L},
        {0, 1, 1, 1721057.5L},
        {1, 1, 1, 1721423.5L},
        {-4713, 1, 1, -0.5L},
        // Parts out of range carry into the neighbouring month or year.
        {2000, 13, 1, 2451910.5L},
        {2001, 1, 1, 2451910.5L},
        {2000, 1, 0, 2451543.5L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(JulianDay(c.y, c.m, c.d), c.jd);
    }
    EXPECT_EQ(JulianDay(2000, 0, 1), JulianDay(1999, 12, 1));
    EXPECT_EQ(JulianDay(2000, 0, 15), JulianDay(1999, 12, 15));
}

TEST(JulianDay, DroppedDaysOf1582AreJulian) {
    // 1582-10-05 .. 10-14 never existed; they count on in the Julian calendar
    // and so land on the same days as 10-15 .. 10-24.
    for (int d = 5; d <= 14; ++d) {
        EXPECT_EQ(JulianDay(1582, 10, d), 2299160.5L + (d - 5)) << d;
        EXPECT_EQ(JulianDay(1582, 10, d), JulianDay(1582, 10, d + 10)) << d;
    }
}

TEST(JulianDay, LeapYearsOfBothCalendars) {
    // Gregorian: 1700 and 1900 common, 1600 and 2000 leap; Julian: every fourth year.
    struct Case {
        int year;
        long double feb;
    };
    const Case cases[] = {{1700, 1}, {1900, 1}, {2100, 1}, {1600, 2}, {2000, 2},
                          {2024, 2}, {1500, 2}, {1100, 2}, {1581, 1}, {-5, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(JulianDay(c.year, 3, 1) - JulianDay(c.year, 2, 28), c.feb) << c.year;
    // 1 BC (year -1) was a leap year of the proleptic Julian calendar.
    EXPECT_EQ(JulianDay(-1, 3, 1) - JulianDay(-1, 2, 28), 2);
}

TEST(DayNumber, EpochAndTimeOfDay) {
    struct Case {
        int y, m, d, h, min, tz;
        long double dn;
    };
    const Case cases[] = {
        {1999, 12, 31, 0, 0, 0, 0.0L},
        {2000, 1, 1, 12, 0, 0, 1.5L},
        {2000, 1, 1, 8, 0, 8, 1.0L},
        {2002, 12, 15, 0, 0, 0, 1080.0L},
        {2000, 1, 1, 18, 30, 0, 1.0L + 18.5L / 24},
        // Hour minus time zone outside 0..23 carries into the neighbouring day.
        {2000, 1, 1, 2, 0, 8, 0.75L},
        {1999, 12, 31, 30, 0, 0, 1.25L},
        {2000, 1, 1, 23, 0, -5, 2.1666666666666667L},
        {2000, 1, 1, 0, 0, 12, 0.5L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " " << c.h << ":"
                                        << c.min << " tz " << c.tz);
        EXPECT_NEAR(static_cast<double>(DayNumber(c.y, c.m, c.d, c.h, c.min, c.tz)),
                    static_cast<double>(c.dn), 1e-12);
    }
}

TEST(Obliquity, EpochValueAndRate) {
    EXPECT_NEAR(static_cast<double>(Obliquity(0)), 0.4090929594, 5e-11);
    const long double perYear = (Obliquity(0) - Obliquity(365.25L)) * 180 / Pi;
    EXPECT_NEAR(static_cast<double>(perYear), 1.3014e-4, 5e-9);
}

TEST(AngleOf, Quadrants) {
    struct Case {
        long double x, y, angle;
    };
    const Case cases[] = {
        {0, 0, 0},           {1, 0, 0},
        {0, 1, Pi / 2},      {0, -1, 3 * Pi / 2},
        {-1, 0, Pi},         {1, 1, Pi / 4},
        {-1, 1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4},
        {1, -1, 7 * Pi / 4}, {2, 2 * std::sqrt(3.0L), Pi / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << static_cast<double>(c.x) << ", " << static_cast<double>(c.y) << ")");
        EXPECT_NEAR(static_cast<double>(AngleOf(c.x, c.y)), static_cast<double>(c.angle), 1e-15);
    }
}

TEST(NormAngles, BoundaryRules) {
    EXPECT_EQ(Norm2Pi(TwoPi), TwoPi);
    EXPECT_EQ(Norm2Pi(2 * TwoPi), TwoPi);
    EXPECT_EQ(Norm2Pi(-TwoPi), 0);
    EXPECT_EQ(Norm2Pi(0), 0);
    EXPECT_NEAR(static_cast<double>(Norm2Pi(-0.5L)), static_cast<double>(TwoPi - 0.5L), 1e-18);
    EXPECT_NEAR(static_cast<double>(Norm2Pi(3 * TwoPi + 1)), 1.0, 1e-15);
    EXPECT_EQ(NormPi(Pi), Pi);
    EXPECT_EQ(NormPi(-Pi), -Pi);
    // 3pi is not held exactly (it rounds up by half an ulp), so it comes out
    // as pi or as -pi within that rounding; both name the same direction.
    EXPECT_NEAR(static_cast<double>(std::fabs(NormPi(3 * Pi))), static_cast<double>(Pi), 1e-18);
    EXPECT_NEAR(static_cast<double>(std::fabs(NormPi(-3 * Pi))), static_cast<double>(Pi), 1e-18);
    EXPECT_NEAR(static_cast<double>(NormPi(1.5L * Pi)), static_cast<double>(-0.5L * Pi), 1e-18);
    // Far outside the range whole turns keep the same rules.
    EXPECT_EQ(Norm2Pi(1024 * TwoPi), TwoPi);
    EXPECT_EQ(Norm2Pi(-1024 * TwoPi), 0);
    EXPECT_EQ(NormPi(1024 * TwoPi), 0);
}

TEST(NormAngles, SweepStaysInRangeAndKeepsTheDirection) {
    for (long double a = -300.0L; a <= 300.0L; a += 0.37L) {
        const long double n2 = Norm2Pi(a), n1 = NormPi(a);
        ASSERT_GE(n2, 0) << static_cast<double>(a);
        ASSERT_LE(n2, TwoPi) << static_cast<double>(a);
        ASSERT_GE(n1, -Pi) << static_cast<double>(a);
        ASSERT_LE(n1, Pi) << static_cast<double>(a);
        EXPECT_NEAR(static_cast<double>(std::sin(n2)), static_cast<double>(std::sin(a)), 1e-15);
        EXPECT_NEAR(static_cast<double>(std::cos(n1)), static_cast<double>(std::cos(a)), 1e-15);
    }
}

TEST(NormAngles, HugeAndNonFiniteAnglesReturnAtOnce) {
    // A damaged settings or programme file can hold any value: these must
    // neither hang nor leave the range.
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    for (long double a :
         {1e300L, -1e300L, 1e4000L, -1e4000L, std::numeric_limits<long double>::max()}) {
        SCOPED_TRACE(static_cast<double>(a));
        const long double n2 = Norm2Pi(a), n1 = NormPi(a);
        EXPECT_TRUE(n2 >= 0 && n2 <= TwoPi);
        EXPECT_TRUE(n1 >= -Pi && n1 <= Pi);
    }
    for (long double a : {inf, -inf, nan}) {
        EXPECT_EQ(Norm2Pi(a), 0);
        EXPECT_EQ(NormPi(a), 0);
    }
}

TEST(AstroTables, MonthLengthsAndNames) {
    int common = 0, leap = 0;
    for (int m = 1; m <= 12; ++m) {
        common += DaysInMonth[m];
        leap += DaysInMonthLeap[m];
        if (m != 2) {
            EXPECT_EQ(DaysInMonth[m], DaysInMonthLeap[m]) << m;
        }
    }
    EXPECT_EQ(common, 365);
    EXPECT_EQ(leap, 366);
    EXPECT_EQ(DaysInMonth[2], 28);
    EXPECT_EQ(DaysInMonthLeap[2], 29);

    using namespace std::string_view_literals;
    EXPECT_EQ(PlanetNameCN[1], "\xCC\xAB\xD1\xF4"sv);          // Sun
    EXPECT_EQ(PlanetNameCN[2], "\xD4\xC2\xC1\xC1"sv);          // Moon
    EXPECT_EQ(PlanetNameCN[8], "\xCC\xEC\xCD\xF5\xD0\xC7"sv);  // Uranus
    EXPECT_EQ(PlanetNameCN[10], "\xDA\xA4\xCD\xF5\xD0\xC7"sv); // Pluto
    EXPECT_EQ(PlanetNameEN[1], "Sun"sv);
    EXPECT_EQ(PlanetNameEN[10], "Pluto"sv);
    EXPECT_TRUE(PlanetNameCN[11].empty());
    EXPECT_TRUE(PlanetNameEN[11].empty());
    const std::string_view directions[4] = {"\xC4\xCF"sv, "\xB6\xAB"sv, "\xB1\xB1"sv, "\xCE\xF7"sv};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(DirectionName[i], directions[i]) << i;
}

} // namespace
