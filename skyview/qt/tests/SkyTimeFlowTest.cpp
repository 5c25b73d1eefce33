// Time flow with its carries, the go-to animation with its path and its
// backward replay, and the object lookup.
#include "SkyFormFixture.h"

#include "UnitString.h"

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

struct Clock {
    int y, mo, d, h, mi;
    bool operator==(const Clock&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Clock& c) {
    return o << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
}

void SetClock(TCorvela& m, const Clock& c) {
    m.Year = c.y;
    m.Month = c.mo;
    m.Day = c.d;
    m.Hour = c.h;
    m.Minute = c.mi;
}

Clock ClockOf(const TCorvela& m) {
    return {m.Year, m.Month, m.Day, m.Hour, m.Minute};
}

// Points the target vector at an azimuth and altitude (radians).
void AimTarget(TCorvela& m, double az, double alt) {
    m.TargetX = std::cos(alt) * std::cos(az);
    m.TargetY = std::cos(alt) * std::sin(az);
    m.TargetZ = std::sin(alt);
}

} // namespace

using SkyTimeFlowTest = SkyFormTest;

TEST_F(SkyTimeFlowTest, TimeStepsCarryIntoHoursDaysMonthsAndYears) {
    struct Case {
        Clock from;
        int unit, amount, direction;
        Clock to;
    } cases[] = {
        {{2024, 5, 6, 7, 59}, 1, 1, 1, {2024, 5, 6, 8, 0}},
        {{2024, 5, 6, 23, 59}, 1, 1, 1, {2024, 5, 7, 0, 0}},
        {{2004, 12, 31, 12, 0}, 2, 1, 1, {2005, 1, 1, 12, 0}},
        {{2004, 12, 31, 12, 0}, 2, 10, 1, {2005, 1, 10, 12, 0}},
        {{2004, 3, 1, 12, 0}, 2, 1, -1, {2004, 2, 29, 12, 0}},
        {{2001, 1, 1, 0, 0}, 2, 1, -1, {2000, 12, 31, 0, 0}},
        {{2004, 2, 29, 9, 30}, 3, 1, 1, {2005, 3, 1, 9, 30}},
        {{2000, 1, 1, 0, 0}, 1, 1, -1, {1999, 12, 31, 23, 59}},
        {{2024, 5, 6, 7, 8}, 1, 1, 0, {2024, 5, 6, 7, 8}},  // direction 0
        {{2024, 5, 6, 7, 8}, 4, 50, 1, {2024, 5, 6, 7, 8}}, // unknown unit
        {{2100, 2, 28, 23, 30}, 1, 30, 1, {2100, 3, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SetClock(Sky(), c.from);
        TimeStepUnit = c.unit;
        TimeStepAmount = c.amount;
        Form().PlayDirection = c.direction;
        Form().RecomputeRequest = false;
        Form().DoCommand(cmdTimeStep);
        EXPECT_EQ(ClockOf(Sky()), c.to) << c.from << " unit " << c.unit;
        EXPECT_TRUE(Form().RecomputeRequest);
    }
}

TEST_F(SkyTimeFlowTest, HugeAmountsCarryAtOnceWithoutOverflow) {
    using namespace std::chrono;
    // A billion minutes and a million days from 2024-05-06 07:08, against
    // the standard library's calendar.
    const sys_days start = year{2024} / May / 6;
    struct Case {
        int unit, amount, direction;
        minutes offset;
    } cases[] = {
        {1, 1'000'000'000, 1, minutes(1'000'000'000)},
        {1, 1'000'000'000, -1, minutes(-1'000'000'000)},
        {2, 1'000'000, 1, days(1'000'000)},
        {2, 1'000'000, -1, days(-1'000'000)},
        {1, INT32_MAX, 1, minutes(INT32_MAX)},
    };
    for (const Case& c : cases) {
        SetClock(Sky(), {2024, 5, 6, 7, 8});
        TimeStepUnit = c.unit;
        TimeStepAmount = c.amount;
        Form().PlayDirection = c.direction;
        Form().StepTime();
        const auto t = sys_time<minutes>(start) + hours(7) + minutes(8) + c.offset;
        const sys_days day = floor<days>(t);
        const year_month_day ymd(day);
        const hh_mm_ss hms(t - day);
        const Clock want{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
                         int(hms.hours().count()), int(hms.minutes().count())};
        EXPECT_EQ(ClockOf(Sky()), want) << c.unit << " " << c.amount << " " << c.direction;
    }
    // The smallest amount backward fits too; the year stays a number.
    SetClock(Sky(), {2024, 5, 6, 7, 8});
    TimeStepUnit = 3;
    TimeStepAmount = INT32_MIN;
    Form().PlayDirection = -1;
    Form().StepTime();
    EXPECT_GT(Sky().Year, 2024);
    EXPECT_EQ(Sky().Month, 5);
    EXPECT_EQ(Sky().Day, 6);
}

TEST_F(SkyTimeFlowTest, FollowedTargetKeepsTheViewAndSwitchesTheGround) {
    Sky().AutoTrack = true;
    TimeStepUnit = 1;
    TimeStepAmount = 1;
    Form().PlayDirection = 1;
    struct Case {
        double az, alt; // degrees
        bool ground;
    } cases[] = {
        {30, 20, true}, {200, -10, false}, {200, -5, true}, {300, -5.8, false}, {300, -5.7, true}};
    for (const Case& c : cases) {
        AimTarget(Sky(), c.az * kDeg, c.alt * kDeg);
        Form().StepTime();
        EXPECT_NEAR(Sky().ViewAzimuth / kDeg, c.az, 1e-9);
        EXPECT_NEAR(Sky().ViewAltitude / kDeg, c.alt, 1e-9);
        EXPECT_EQ(Sky().GroundOn, c.ground) << c.alt;
        EXPECT_EQ((Sky().DisplayFlags & dfGround) != 0, c.ground);
        EXPECT_EQ((SceneButtons[RoleButton[9]].State & bsPressed) != 0, c.ground);
    }
}

TEST_F(SkyTimeFlowTest, GoToTurnsThenLooksUpThenArrivesAndReplaysBackward) {
    TStatusRecord& s = StatusStack[0];
    Sky().ViewAzimuth = 0;
    Sky().ViewAltitude = 0;
    AimTarget(Sky(), kPi / 2, 30 * kDeg);
    s.PathCount = 0;
    Form().PlayDirection = 1;

    std::vector<std::pair<double, double>> states; // after each step, degrees
    int lefts = 0, ups = 0;
    for (int i = 0; i < 100; ++i) {
        const double az = Sky().ViewAzimuth, alt = Sky().ViewAltitude;
        Form().DoCommand(cmdGoToStep);
        states.push_back({Sky().ViewAzimuth, Sky().ViewAltitude});
        if (Sky().ViewAzimuth > az) ++lefts;
        if (Sky().ViewAltitude > alt) ++ups;
        if (s.Command == cmdGoToDone) break;
        EXPECT_EQ(s.Command, cmdGoToContinue);
    }
    EXPECT_EQ(lefts, 20);
    EXPECT_EQ(ups, 8);
    EXPECT_NEAR(Sky().ViewAltitude / kDeg, 32, 1e-9);
    ASSERT_EQ(s.PathCount, 29);
    EXPECT_EQ(s.Command, cmdGoToDone);
    for (int i = 1; i <= 29; ++i) {
        EXPECT_EQ(s.Path[i].ViewAzimuth, states[i - 1].first);
        EXPECT_EQ(s.Path[i].ViewAltitude, states[i - 1].second);
    }

    // Backward: the first step shows the present state, each further one
    // undoes one forward step, the last restores the first step's state.
    Form().PlayDirection = -1;
    Form().DoCommand(cmdGoToStep);
    EXPECT_EQ(Sky().ViewAzimuth, states[28].first);
    EXPECT_EQ(Sky().ViewAltitude, states[28].second);
    for (int k = 27; k >= 0; --k) {
        Form().DoCommand(cmdGoToStep);
        EXPECT_EQ(s.Command, cmdGoToContinue);
        EXPECT_EQ(Sky().ViewAzimuth, states[k].first);
    }
    EXPECT_EQ(s.PathCount, 0);
    Form().DoCommand(cmdGoToStep);
    EXPECT_EQ(s.Command, cmdGoToDone);
    EXPECT_EQ(Sky().ViewAzimuth, states[0].first);
}

TEST_F(SkyTimeFlowTest, GoToArrivalBelowTheHorizonAndThePathLimit) {
    TStatusRecord& s = StatusStack[0];
    Form().PlayDirection = 1;

    // 5 degrees right and 5 below: arrived at once, one entry.
    Sky().ViewAzimuth = 100 * kDeg;
    Sky().ViewAltitude = 20 * kDeg;
    AimTarget(Sky(), 95 * kDeg, 15 * kDeg);
    s.PathCount = 0;
    Form().DoCommand(cmdGoToStep);
    EXPECT_EQ(s.Command, cmdGoToDone);
    EXPECT_EQ(s.PathCount, 1);
    EXPECT_EQ(Sky().ViewAzimuth, 100 * kDeg);

    // A target below the horizon: the ground goes and the view looks through.
    Sky().ViewAltitude = 8 * kDeg;
    AimTarget(Sky(), 100 * kDeg, -40 * kDeg);
    ASSERT_TRUE(Sky().GroundOn);
    Form().DoCommand(cmdGoToStep);
    EXPECT_NEAR(Sky().ViewAltitude / kDeg, 4, 1e-9);
    EXPECT_TRUE(Sky().GroundOn);
    Form().DoCommand(cmdGoToStep);
    EXPECT_NEAR(Sky().ViewAltitude / kDeg, 0, 1e-9);
    EXPECT_FALSE(Sky().GroundOn);
    EXPECT_FALSE(Sky().DisplayFlags & dfGround);
    EXPECT_EQ(SceneButtons[RoleButton[9]].State & bsPressed, 0);
    for (int i = 0; i < 20 && s.Command != cmdGoToDone; ++i) Form().DoCommand(cmdGoToStep);
    EXPECT_EQ(s.Command, cmdGoToDone);
    EXPECT_LT(Sky().ViewAltitude, -30 * kDeg);

    // The history keeps overwriting its last entry once full.
    s.PathCount = PathCapacity - 1;
    AimTarget(Sky(), 280 * kDeg, 0);
    Form().DoCommand(cmdGoToStep);
    Form().DoCommand(cmdGoToStep);
    EXPECT_EQ(s.PathCount, PathCapacity);
    EXPECT_EQ(s.Path[PathCapacity].ViewAzimuth, Sky().ViewAzimuth);
}

TEST_F(SkyTimeFlowTest, FindObjectPointsAtOnceOrPreparesTheGoTo) {
    TCorvela& m = Sky();
    m.Update();
    m.LocateObject(1);
    m.Update();
    FindObject(1, false);
    EXPECT_EQ(m.SelectedId, 1);
    EXPECT_FALSE(m.StoryCN.empty());
    EXPECT_TRUE(ActiveStory.Shown);
    EXPECT_EQ(ActiveStory.Title.str(),
              std::string(m.Constellations[1].NameCN.view()) + GetResStr(23));
    EXPECT_NEAR(m.ViewAzimuth, static_cast<double>(AngleOf(m.TargetX, m.TargetY)), 1e-12);
    const bool below = m.ViewAltitude < 0;
    EXPECT_EQ(m.GroundOn, !below);

    // Animated, a body: nothing selected, the go-to waits for the ticker.
    TStatusRecord& s = StatusStack[0];
    s.Active = false;
    s.Command = cmdTimeStep;
    FindObject(105, true);
    EXPECT_EQ(m.SelectedId, 1);
    EXPECT_EQ(s.PendingCommand, cmdGoToStep);
    EXPECT_EQ(s.State, 2);
    EXPECT_EQ(s.Period, 1);
    EXPECT_EQ(s.Command, cmdTimeStep);
    EXPECT_FALSE(s.Active);
    EXPECT_EQ(s.Text, GetResStr(24) + PlanetNameCN[5].str());
    FindObject(1003, true);
    EXPECT_EQ(s.Text, GetResStr(24) + "M3");
    FindObject(201, true);
    EXPECT_EQ(s.Text, GetResStr(24) + m.Asterisms[1].NameCN.str());

    // An asterism is selected, a Messier object is not; ids below 1 do nothing.
    FindObject(230, false);
    EXPECT_EQ(m.SelectedId, 230);
    FindObject(1031, false);
    EXPECT_EQ(m.SelectedId, 230);
    FindObject(0, false);
    FindObject(-4, true);
    EXPECT_EQ(m.SelectedId, 230);

    // Pointing at an object below the horizon takes the ground away.
    skyview::SetGround(true);
    AimTarget(m, 10 * kDeg, -25 * kDeg);
    FindObject(1031, false);
    EXPECT_FALSE(m.GroundOn);
    EXPECT_NEAR(m.ViewAltitude / kDeg, -25, 1e-9);
    EXPECT_NEAR(m.ViewAzimuth / kDeg, 10, 1e-9);
}
