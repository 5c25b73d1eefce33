// Recompute and projection: the geometry, the labels, the target, the rings
// drawn as polylines, and an independent check of sidereal time, altitude
// and azimuth against liberfa.
#include "StarTestSupport.h"

#include "RunTime.h"
#include <array>
#include <climits>
#include <cmath>
#include <erfa.h>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double ArcSec = Pi / 180 / 3600;
double Deg(double d) {
    return d * Pi / 180;
}

using StarProjection = StarFolderTest;

struct Vec {
    double x, y, z;
};

Vec UnitOf(double lon, double lat) {
    return {std::cos(lon) * std::cos(lat), std::sin(lon) * std::cos(lat), std::sin(lat)};
}

double Separation(Vec a, Vec b) {
    double n =
        std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    double c = (a.x * b.x + a.y * b.y + a.z * b.z) / n;
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// With the view at the zenith (azimuth 0, altitude 90 degrees) the view
// rotation is the identity, so a projected point gives back its direction
// in the horizontal frame (south, east, up).
Vec HorizontalOf(const TCorvela& m, const TSkyPoint& p) {
    return {p.X * p.Z / m.Zoom, p.Y * p.Z / m.Zoom, p.Z};
}

// ... and, turned back by the latitude and the sidereal angle, its direction
// in the equatorial frame of date.
Vec EquatorialOf(const TCorvela& m, const TSkyPoint& p) {
    Vec h = HorizontalOf(m, p);
    double s = std::sin(m.Latitude), c = std::cos(m.Latitude);
    Vec r{s * h.x + c * h.z, h.y, -c * h.x + s * h.z};
    double cs = std::cos(-m.SiderealAngle), ss = std::sin(-m.SiderealAngle);
    return {cs * r.x - ss * r.y, ss * r.x + cs * r.y, r.z};
}

void LookAtZenith(TCorvela& m) {
    m.ViewAzimuth = 0;
    m.ViewAltitude = Pi / 2;
}

void SetPlace(TCorvela& m, double latDeg, double lonDeg, int zone) {
    m.Latitude = Deg(latDeg);
    m.Longitude = Deg(lonDeg);
    m.TimeZone = zone;
}

void SetClock(TCorvela& m, int y, int mo, int d, int h, int mi) {
    m.Year = y;
    m.Month = mo;
    m.Day = d;
    m.Hour = h;
    m.Minute = mi;
}

// A model whose projection takes horizontal vectors as they are: latitude
// 90 degrees and sidereal angle 0 make step 1 the identity.
void HorizontalInput(TCorvela& m, double azimuth, double altitude) {
    m.Latitude = Pi / 2;
    m.SiderealAngle = 0;
    m.ViewAzimuth = azimuth;
    m.ViewAltitude = altitude;
    m.Zoom = 400;
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    m.CenterX = 400;
    m.CenterY = 216;
}

TSkyPoint Vector(double x, double y, double z) {
    TSkyPoint p;
    p.X = x;
    p.Y = y;
    p.Z = z;
    return p;
}

std::array<TSkyPoint, 2> One(const TSkyPoint& p) {
    return {TSkyPoint{}, p};
}

// Precessed J2000 direction by IAU 1976, for the oracle.
Vec PrecessIau(Vec v, double jdTT) {
    double r[3][3];
    eraPmat76(2451545.0, jdTT - 2451545.0, r);
    double p[3] = {v.x, v.y, v.z}, q[3];
    eraRxp(r, p, q);
    return {q[0], q[1], q[2]};
}

class RecordingCanvas : public TPolylineCanvas {
public:
    struct Op {
        bool line;
        int x, y;
        bool operator==(const Op&) const = default;
    };
    void MoveTo(int x, int y) override { ops.push_back({false, x, y}); }
    void LineTo(int x, int y) override { ops.push_back({true, x, y}); }
    std::vector<Op> ops;
};

TSkyPoint Screen(double x, double y, double z = 1, bool visible = true) {
    TSkyPoint p = Vector(x, y, z);
    p.Visible = visible;
    return p;
}

} // namespace

TEST_F(StarProjection, ProjectionGeometry) {
    TCorvela& m = Sky();

    // A point at the view centre.
    HorizontalInput(m, Deg(50), Deg(30));
    Vec c = UnitOf(Deg(50), Deg(30));
    auto p = One(Vector(c.x, c.y, c.z));
    m.ProjectPoints(p, 1, 1);
    EXPECT_NEAR(p[1].X, 0, 1e-9);
    EXPECT_NEAR(p[1].Y, 0, 1e-9);
    EXPECT_NEAR(p[1].Z, 1, 1e-12);

    // One degree higher stands above the centre.
    c = UnitOf(Deg(50), Deg(31));
    p = One(Vector(c.x, c.y, c.z));
    m.ProjectPoints(p, 1, 1);
    EXPECT_NEAR(p[1].X, -400 * std::tan(Deg(1)), 1e-6);
    EXPECT_NEAR(p[1].Y, 0, 1e-9);

    // Looking south, a point east of the centre has Y > 0: left of the centre.
    HorizontalInput(m, 0, 0);
    c = UnitOf(Deg(10), 0);
    p = One(Vector(c.x, c.y, c.z));
    m.ProjectPoints(p, 1, 1);
    EXPECT_NEAR(p[1].Y, 400 * std::tan(Deg(10)), 1e-6);
    EXPECT_LT(m.CenterX - rtl::Round(p[1].Y), m.CenterX);

    // A depth of exactly 0 divides by 0.0001 and keeps that as the depth.
    p = One(Vector(0, 1, 0));
    m.ProjectPoints(p, 1, 1);
    EXPECT_EQ(p[1].X, 0);
    EXPECT_DOUBLE_EQ(p[1].Y, 400 / 0.0001);
    EXPECT_EQ(p[1].Z, 0.0001);

    // Behind the viewer the offsets are divided by the negative depth too.
    p = One(Vector(-1, 0.1, 0));
    m.ProjectPoints(p, 1, 1);
    EXPECT_NEAR(p[1].Y, -40, 1e-9);
    EXPECT_NEAR(p[1].Z, -1, 1e-12);

    // The pole at latitude 40 degrees has the sine of 40 degrees as its altitude.
    m.Latitude = Deg(40);
    m.ViewAltitude = Pi / 2;
    p = One(Vector(0, 0, 1));
    m.ProjectPoints(p, 1, 1);
    EXPECT_NEAR(p[1].Z, std::sin(Deg(40)), 1e-12);

    // Last before First projects nothing.
    p = One(Vector(0, 0, 1));
    m.ProjectPoints(p, 1, 0);
    EXPECT_EQ(p[1].Z, 1);
}

TEST_F(StarProjection, GroundHidesPointsBelowTheHorizon) {
    TCorvela& m = Sky();
    HorizontalInput(m, 0, Deg(20));
    struct Case {
        double altitude;
        int64_t flags;
        bool visible;
    };
    const Case cases[] = {
        {-1, dfGround, false}, {0, dfGround, true},         {1, dfGround, true},
        {-1, 0, true},         {-1, dfNet | dfConst, true},
    };
    for (const Case& k : cases) {
        m.DisplayFlags = k.flags;
        Vec v = UnitOf(Deg(30), Deg(k.altitude));
        auto p = One(Vector(v.x, v.y, k.altitude == 0 ? 0.0 : v.z));
        m.ProjectPoints(p, 1, 1);
        EXPECT_EQ(p[1].Visible, k.visible) << k.altitude << " " << k.flags;
    }
}

TEST_F(StarProjection, ViewCentreAndHorizon) {
    TCorvela& m = Sky();
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    m.Update();
    EXPECT_EQ(m.CenterX, 400);
    EXPECT_EQ(m.CenterY, 216);
    m.ViewHeight = 433;
    m.ViewWidth = 801;
    m.Update();
    EXPECT_EQ(m.CenterX, 400);
    EXPECT_EQ(m.CenterY, 216);

    // Looking south at the horizon: point 72 is the centre, 36 behind; the
    // ground hides none of them.
    m.ViewAzimuth = 0;
    m.ViewAltitude = 0;
    m.DisplayFlags = dfGround;
    m.Update();
    EXPECT_NEAR(m.Horizon[72].X, 0, 1e-9);
    EXPECT_NEAR(m.Horizon[72].Y, 0, 1e-9);
    EXPECT_NEAR(m.Horizon[72].Z, 1, 1e-12);
    EXPECT_NEAR(m.Horizon[36].Z, -1, 1e-12);
    EXPECT_NEAR(m.Horizon[71].Y, 400 * std::tan(Deg(-5)), 1e-6);
    for (int i = 1; i <= 72; ++i) EXPECT_TRUE(m.Horizon[i].Visible) << i;
}

TEST_F(StarProjection, RingsOfEclipticAndGalacticEquator) {
    TCorvela& m = Sky();
    SetPlace(m, 30, 100, 7);
    SetClock(m, 2000, 1, 1, 19, 0); // day number 1.5: the equinox of date is that of 2000
    LookAtZenith(m);
    m.Update();
    ASSERT_NEAR(m.DayNumber, 1.5, 1e-12);
    double eps = static_cast<double>(Obliquity(m.DayNumber));

    // Point i lies at ecliptic longitude 90 - 5i degrees.
    for (int i : {1, 18, 36, 50, 72}) {
        double lambda = Deg(90 - 5.0 * i);
        Vec expected{std::cos(lambda), std::sin(lambda) * std::cos(eps),
                     std::sin(lambda) * std::sin(eps)};
        EXPECT_LT(Separation(EquatorialOf(m, m.Ecliptic[i]), expected), 1e-9) << i;
    }
    // The galactic equator reaches +63 degrees at RA 13 and crosses the
    // equator at RA 283 and 103 degrees.
    double top = -1, topRA = 0;
    for (int i = 1; i <= 72; ++i) {
        Vec v = EquatorialOf(m, m.GalacticEquator[i]);
        if (v.z > top) {
            top = v.z;
            topRA = std::atan2(v.y, v.x);
        }
    }
    EXPECT_NEAR(std::asin(top), Deg(63), 1e-5);
    EXPECT_NEAR(topRA, Deg(13), 1e-5);
    EXPECT_LT(std::fabs(EquatorialOf(m, m.GalacticEquator[18]).z), 1e-5);
}

TEST_F(StarProjection, ConstellationLabelsAverageTheBrightStarsInView) {
    TCorvela& m = Sky();
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    SetPlace(m, 40, 116, 8);
    SetClock(m, 2002, 12, 15, 22, 0);
    LookAtZenith(m);
    m.Update();
    const double lst = -m.SiderealAngle, lat = m.Latitude;

    struct Star {
        double ra, dec;
        int mag, group;
    };
    const Star stars[] = {
        {lst, lat + Deg(5), 20, 7},        // in view
        {lst + 0.1, lat - Deg(3), 100, 7}, // in view, at the limit
        {lst, lat + Deg(2), 101, 7},       // too faint
        {lst + Pi, -lat, 10, 8},           // the nadir, below the horizon
        {lst, lat + Deg(80), 10, 9},       // above the horizon, far outside the view
        {lst, lat, 10, 0},                 // no constellation
        {lst, lat, 10, 101},               // no such constellation
    };
    m.StarCount = 7;
    for (int i = 0; i < 7; ++i) {
        m.Stars[i + 1].Lon = stars[i].ra;
        m.Stars[i + 1].Lat = stars[i].dec;
        m.Stars[i + 1].Mag = stars[i].mag;
        m.Stars[i + 1].Group = stars[i].group;
    }
    m.DisplayFlags = dfGround;
    m.Constellations[9].LabelX = 5; // stale values are reset
    m.Constellations[9].HasLabel = true;
    m.Update();

    const TSkyPoint &a = m.Stars[1], &b = m.Stars[2];
    const TGroupRecord& g = m.Constellations[7];
    EXPECT_TRUE(g.HasLabel);
    EXPECT_EQ(g.LabelCount, 2);
    EXPECT_NEAR(g.LabelX, ((400 - a.Y) + (400 - b.Y)) / 2, 1e-9);
    EXPECT_NEAR(g.LabelY, ((216 + a.X) + (216 + b.X)) / 2, 1e-9);
    for (int n : {8, 9, 1, 100}) {
        EXPECT_FALSE(m.Constellations[n].HasLabel) << n;
        EXPECT_EQ(m.Constellations[n].LabelX, -9999.0) << n;
        EXPECT_EQ(m.Constellations[n].LabelY, -9999.0) << n;
        EXPECT_EQ(m.Constellations[n].LabelCount, 0) << n;
    }
    EXPECT_FALSE(m.Stars[4].Visible);
    EXPECT_GT(m.Stars[5].Z, 0);

    // The magnitude limit decides: with a fainter limit star 3 counts as well.
    m.StarLimit = 101;
    m.Update();
    EXPECT_EQ(m.Constellations[7].LabelCount, 3);
}

TEST_F(StarProjection, AsterismLabelsFromSegmentEnds) {
    TCorvela& m = Sky();
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    SetPlace(m, 40, 116, 8);
    LookAtZenith(m);
    m.Update();
    const double lst = -m.SiderealAngle, lat = m.Latitude;
    m.StarCount = 4;
    m.Stars[1].Lon = lst, m.Stars[1].Lat = lat + Deg(4);
    m.Stars[2].Lon = lst + 0.05, m.Stars[2].Lat = lat;
    m.Stars[3].Lon = lst, m.Stars[3].Lat = lat - Deg(4), m.Stars[3].Mag = 200; // faint
    m.Stars[4].Lon = lst + Pi, m.Stars[4].Lat = -lat;                          // nadir

    const std::vector<TLineRecord> valid = {
        {1, 2, 3}, {0, 0, 0}, {2, 2, 4}, {3, 3, 6}, {1, 2, 0}, {0, 2, 7}, {1, 4, 8},
    };
    // Each of these ends the pass: the segment after it is never looked at.
    const TLineRecord enders[] = {{-1, 5, 3}, {1, 5, 3},  {5, 1, 3},
                                  {1, -1, 3}, {1, 2, -1}, {1, 2, 401}};
    for (const TLineRecord& end : enders) {
        for (auto& l : m.AsterLines) l = {};
        for (size_t k = 0; k < valid.size(); ++k) m.AsterLines[k + 1] = valid[k];
        m.AsterLines[valid.size() + 1] = end;
        m.AsterLines[valid.size() + 2] = {1, 2, 5};
        m.AsterLines[1000] = {1, 2, 400};
        m.Update();
        const auto& A = m.Asterisms;
        EXPECT_EQ(A[3].LabelCount, 2) << end.StarA;
        EXPECT_NEAR(A[3].LabelX, ((400 - m.Stars[1].Y) + (400 - m.Stars[2].Y)) / 2, 1e-9);
        EXPECT_EQ(A[4].LabelCount, 2); // one star, counted once per segment end
        EXPECT_NEAR(A[4].LabelY, 216 + m.Stars[2].X, 1e-9);
        EXPECT_EQ(A[6].LabelCount, 2); // no magnitude limit for asterisms
        EXPECT_TRUE(A[6].HasLabel);
        for (int n : {5, 7, 8, 400}) {
            EXPECT_FALSE(A[n].HasLabel) << n;
            EXPECT_EQ(A[n].LabelX, -9999.0) << n;
        }
    }
}

TEST_F(StarProjection, DrawPolylineClosesTheRing) {
    TCorvela& m = Sky();
    m.CenterX = 400;
    m.CenterY = 216;
    using Op = RecordingCanvas::Op;
    TSkyPoint pts[6] = {};
    pts[1] = Screen(10, 20);
    pts[2] = Screen(-30, 2.5);   // Y ties to even: x = 400 - 2
    pts[3] = Screen(2.5, -40);   // X ties to even: y = 2 + 216
    pts[4] = Screen(5, 5, -0.5); // behind the viewer
    pts[5] = Screen(7, 7, 1, false);

    RecordingCanvas all;
    m.DrawPolyline(all, pts, 1, 3);
    EXPECT_EQ(all.ops, (std::vector<Op>{{false, 440, 218},
                                        {true, 380, 226},
                                        {false, 380, 226},
                                        {true, 398, 186},
                                        {false, 398, 186},
                                        {true, 440, 218}}));

    // One usable end is enough, and the segment goes to the other end's
    // projected position; two unusable ends draw nothing.
    RecordingCanvas mixed;
    m.DrawPolyline(mixed, pts, 3, 5);
    EXPECT_EQ(mixed.ops,
              (std::vector<Op>{
                  {false, 393, 223}, {true, 440, 218}, {false, 440, 218}, {true, 395, 221}}));

    RecordingCanvas single, none;
    m.DrawPolyline(single, pts, 2, 2);
    EXPECT_EQ(single.ops, (std::vector<Op>{{false, 398, 186}, {true, 398, 186}}));
    m.DrawPolyline(none, pts, 4, 4);
    m.DrawPolyline(none, pts, 3, 2);
    EXPECT_TRUE(none.ops.empty());

    // The limits are strict: |Y| = CenterX or |X| = CenterY is not usable.
    TSkyPoint edge[3] = {{}, Screen(0, 400), Screen(216, 0)};
    RecordingCanvas edges;
    m.DrawPolyline(edges, edge, 1, 2);
    EXPECT_TRUE(edges.ops.empty());
}

TEST_F(StarProjection, DrawPolylineToAFarPointKeepsItsDirection) {
    TCorvela& m = Sky();
    m.CenterX = 400;
    m.CenterY = 216;
    TSkyPoint pts[3] = {{}, Screen(0, 0), Screen(3e12, 1e12)};
    RecordingCanvas c;
    m.DrawPolyline(c, pts, 1, 2);
    ASSERT_EQ(c.ops.size(), 4u);
    const auto& far = c.ops[0]; // the ring closes from point 2 to point 1
    EXPECT_GT(far.y, 216 + 1000000);
    EXPECT_NEAR(double(400 - far.x) / (far.y - 216), 1.0 / 3, 1e-6);
    EXPECT_EQ(c.ops[3].x, far.x);
    EXPECT_EQ(c.ops[3].y, far.y);
    EXPECT_EQ(c.ops[1], (RecordingCanvas::Op{true, 400, 216}));
}

TEST_F(StarProjection, LocateObjectByTable) {
    TCorvela& m = Sky();
    SetPlace(m, 40, 116, 8);
    SetClock(m, 2025, 6, 1, 20, 30);
    m.DeepSky[1].Lon = 1.25;
    m.DeepSky[1].Lat = -0.4;
    m.DeepSky[100].Lon = 2.5;
    m.Update();

    m.LocateObject(1001); // the catalogue angles, not precessed
    EXPECT_EQ(m.TargetRA, 1.25);
    EXPECT_EQ(m.TargetDec, -0.4);
    m.LocateObject(1100);
    EXPECT_EQ(m.TargetRA, 2.5);
    m.LocateObject(101); // the Sun of the last Update
    EXPECT_EQ(m.TargetRA, m.Bodies[1].Lon);
    EXPECT_EQ(m.TargetDec, m.Bodies[1].Lat);
    m.LocateObject(111);
    EXPECT_EQ(m.TargetRA, m.Bodies[11].Lon);

    // Ids that name no entry leave the target and the day number alone.
    m.TargetRA = 0.75;
    m.TargetDec = 0.25;
    m.DayNumber = 123;
    for (int id : {0, -1, 112, 200, 601, 1000, 1101, INT_MAX, INT_MIN}) {
        m.LocateObject(id);
        EXPECT_EQ(m.TargetRA, 0.75) << id;
        EXPECT_EQ(m.TargetDec, 0.25) << id;
        EXPECT_EQ(m.DayNumber, 123) << id;
    }

    // A group's centre is precessed from 2000 to the date, which is computed
    // and kept.
    m.Constellations[5].RA = Deg(84);
    m.Constellations[5].Dec = Deg(-1);
    m.Asterisms[400].RA = Deg(300);
    m.Asterisms[400].Dec = Deg(60);
    const double day = static_cast<double>(::DayNumber(2025, 6, 1, 20, 30, 8));
    struct Case {
        int id;
        double ra, dec;
    };
    for (const Case& c : {Case{5, 84, -1}, Case{600, 300, 60}}) {
        m.DayNumber = 0;
        m.LocateObject(c.id);
        EXPECT_DOUBLE_EQ(m.DayNumber, day);
        Vec expected = PrecessIau(UnitOf(Deg(c.ra), Deg(c.dec)), 2451543.5 + day);
        EXPECT_LT(Separation(UnitOf(m.TargetRA, m.TargetDec), expected), 5 * ArcSec) << c.id;
        EXPECT_GT(Separation(UnitOf(m.TargetRA, m.TargetDec), UnitOf(Deg(c.ra), Deg(c.dec))),
                  60 * ArcSec); // it did move: 25 years of precession
        EXPECT_GE(m.TargetRA, 0);
        EXPECT_LE(m.TargetRA, 2 * Pi);
    }
}

TEST_F(StarProjection, AutoTrackAimsAtTheTargetAndTheTargetVector) {
    TCorvela& m = Sky();
    SetPlace(m, 40, 116, 8);
    SetClock(m, 2002, 12, 15, 12, 0);
    m.AutoTrack = true;
    m.TargetId = 101;
    m.Update();
    EXPECT_EQ(m.TargetRA, m.Bodies[1].Lon);
    EXPECT_EQ(m.TargetDec, m.Bodies[1].Lat);
    // The target vector is the Sun's direction in the horizontal frame.
    LookAtZenith(m);
    m.Update();
    Vec sun = HorizontalOf(m, m.Bodies[1]);
    EXPECT_LT(Separation(Vec{m.TargetX, m.TargetY, m.TargetZ}, sun), 1e-9);
    EXPECT_NEAR(m.TargetX * m.TargetX + m.TargetY * m.TargetY + m.TargetZ * m.TargetZ, 1, 1e-12);
    EXPECT_GT(m.TargetZ, 0); // noon in Beijing
}

TEST_F(StarProjection, DaytimeNeedsTheGroundAndTheSunUp) {
    TCorvela& m = Sky();
    SetPlace(m, 39.9, 116.4, 8);
    struct Case {
        int hour;
        int64_t flags;
        bool day;
    };
    const Case cases[] = {
        {12, dfGround, true}, {0, dfGround, false},         {12, 0, false},
        {0, 0, false},        {12, dfGround | dfNet, true},
    };
    for (const Case& c : cases) {
        SetClock(m, 2002, 12, 15, c.hour, 0);
        m.DisplayFlags = c.flags;
        m.Update();
        EXPECT_EQ(m.IsDaytime(), c.day) << c.hour << " " << c.flags;
    }
}

TEST_F(StarProjection, MoonIsLoweredByItsParallax) {
    TCorvela& m = Sky();
    SetPlace(m, 40, 116, 8);
    LookAtZenith(m);
    for (int hour : {0, 6, 12, 18}) {
        SetClock(m, 2002, 12, 20, hour, 0);
        m.Update();
        const TSkyPoint& moon = m.Bodies[2];
        TSkyPoint geo[2] = {};
        Vec u = UnitOf(moon.Lon, moon.Lat);
        geo[1] = Vector(u.x, u.y, u.z);
        m.ProjectPoints(geo, 1, 1);
        Vec g = HorizontalOf(m, geo[1]), t = HorizontalOf(m, moon);
        double alt0 = std::asin(g.z);
        double alt1 = std::atan2(t.z, std::hypot(t.x, t.y));
        double parallax = std::asin(1 / static_cast<double>(SolarBodies[2].Distance));
        EXPECT_GT(parallax, Deg(0.85));
        EXPECT_LT(parallax, Deg(1.05));
        EXPECT_NEAR(alt0 - alt1, parallax * std::cos(alt0), 0.02 * parallax) << hour;
        EXPECT_NEAR(std::atan2(t.y, t.x), std::atan2(g.y, g.x), 1e-9) << hour; // same azimuth
    }
}

TEST_F(StarProjection, SiderealAngleFollowsGmst82) {
    // The local sidereal angle is Greenwich mean sidereal time (IAU 1982)
    // plus the longitude, within 5 arcseconds over two centuries.
    TCorvela& m = Sky();
    double worst = 0;
    for (int year = 1900; year <= 2100; year += 7) {
        for (int k = 0; k < 3; ++k) {
            const double lon[3] = {-120, 0, 116.4};
            SetPlace(m, 40, lon[k], k - 1);
            SetClock(m, year, 1 + (year + k) % 12, 1 + year % 28, (year * 7 + k * 5) % 24,
                     (year * 13) % 60);
            m.Update();
            double lst = -m.SiderealAngle;
            double gmst = eraGmst82(2451543.5, m.DayNumber);
            double diff = std::remainder(lst - (gmst + m.Longitude), 2 * Pi);
            worst = std::max(worst, std::fabs(diff));
        }
    }
    EXPECT_LT(worst, 5 * ArcSec);
    // Day number 0 itself is the offset.
    SetPlace(m, 0, 0, 0);
    SetClock(m, 1999, 12, 31, 0, 0);
    m.Update();
    EXPECT_NEAR(std::remainder(-m.SiderealAngle - eraGmst82(2451543.5, 0), 2 * Pi), 0,
                0.01 * ArcSec);
}

TEST_F(StarProjection, StarAltitudeAndAzimuthAgainstErfa) {
    struct Case {
        double lat, lon;
        int zone, y, mo, d, h, mi;
        double raDeg, decDeg;
    };
    const Case cases[] = {
        {39.9, 116.4, 8, 2002, 12, 15, 21, 30, 88.79, 7.41},   // Betelgeuse over Beijing
        {-33.9, 18.4, 2, 2024, 3, 10, 22, 0, 219.9, -60.83},   // alpha Centauri, Cape Town
        {51.5, -0.1, 0, 1995, 7, 1, 23, 45, 279.23, 38.78},    // Vega, London
        {40.7, -74.0, -5, 2030, 1, 20, 6, 15, 101.29, -16.72}, // Sirius, New York, setting
        {64.1, -21.9, 0, 2010, 10, 5, 3, 0, 37.95, 89.26},     // Polaris, Reykjavik
        {-12.0, -77.0, -5, 2015, 5, 5, 14, 0, 201.3, -11.16},  // Spica by day, below
    };
    TCorvela& m = Sky();
    LookAtZenith(m);
    for (const Case& c : cases) {
        SetPlace(m, c.lat, c.lon, c.zone);
        SetClock(m, c.y, c.mo, c.d, c.h, c.mi);
        m.StarCount = 1;
        m.Stars[1].Lon = Deg(c.raDeg);
        m.Stars[1].Lat = Deg(c.decDeg);
        m.Update();
        Vec ours = HorizontalOf(m, m.Stars[1]);

        double jd = 2451543.5 + m.DayNumber;
        Vec date = PrecessIau(UnitOf(Deg(c.raDeg), Deg(c.decDeg)), jd);
        double ra, dec;
        double v[3] = {date.x, date.y, date.z};
        eraC2s(v, &ra, &dec);
        double ha = eraGmst82(jd, 0) + Deg(c.lon) - ra;
        double az, el;
        eraHd2ae(ha, dec, Deg(c.lat), &az, &el);
        // Azimuth from north through east there, from south through east here.
        Vec theirs = UnitOf(Pi - az, el);
        EXPECT_NEAR(std::asin(ours.z), el, Deg(0.05)) << c.raDeg;
        EXPECT_LT(Separation(ours, theirs), Deg(0.05)) << c.raDeg;
    }
}
