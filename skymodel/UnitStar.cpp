#include "UnitStar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <type_traits>
#include <utility>

#include "FilePath.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "SettingsStore.h"
#include "UnitAstro.h"
#include "UnitCity.h"

TCorvela* SkyModel = nullptr;
int32_t TimeStepUnit = 1;
int32_t TimeStepAmount = 1;

namespace {

constexpr double Pi = std::numbers::pi;

double Rad(double degrees) {
    return degrees * Pi / 180;
}

// SplitMix64: small, fast and the same on every platform, so a seeded tree
// layout is repeatable.
uint64_t randomState = 0x853C49E6748FEA9BULL;

uint64_t NextRandom() {
    uint64_t z = (randomState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

namespace star {

void SeedRandom(uint64_t Seed) {
    randomState = Seed;
}

int32_t Random(int32_t n) {
    if (n <= 0) return 0;
    uint64_t r = NextRandom() >> 32;
    return static_cast<int32_t>((r * static_cast<uint64_t>(n)) >> 32);
}

} // namespace star

void InitUnitStar() {
    // Record files are only ever opened for reading by our readers, and the
    // number conversions of the runtime always use "." and ",": nothing to
    // set for those here.
    star::SeedRandom(
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    TimeStepUnit = 1;
    TimeStepAmount = 1;
    delete SkyModel;
    SkyModel = new TCorvela();
    SkyModel->InitSky();
    TCorvela& m = *SkyModel;
    m.Month = 12;
    m.Day = 15;
    m.Hour = 0;
    m.Minute = 0;
    m.GroundOn = false;
    m.Mode3 = 0x10000;
    m.Latitude = Rad(40);
    m.Longitude = Rad(-120);
    m.ViewAltitude = Rad(40);
    m.ViewAzimuth = 0;
    m.Zoom = 400;
    m.StarLimit = 100;
    m.Year = 2002;
    m.TargetDec = Rad(30);
    m.TargetRA = Rad(60);
}

void DoneUnitStar() {
    delete SkyModel;
    SkyModel = nullptr;
}

// ---------------------------------------------------------------------------
// Fixed tables

void TCorvela::InitSky() {
    for (int i = 1; i <= HorizonCount; ++i) {
        Horizon[i].Lon = Rad(5.0 * i);
        Horizon[i].Lat = 0;
    }
    for (int i = 1; i <= 50; ++i) {
        Scenery[i].Lat = star::Random(72) + 1;
        Scenery[i].Kind = star::Random(11);
    }
    static constexpr int boardPoint[8] = {72, 9, 18, 27, 36, 45, 54, 63};
    static constexpr int boardKind[8] = {3, 1, 0, 2, 7, 5, 6, 4};
    for (int b = 0; b < 8; ++b) {
        TSkyPoint& p = Scenery[51 + b];
        p.Lat = boardPoint[b];
        p.Kind = boardKind[b];
        p.Mag = 1;
    }
    for (int i = 1; i <= RingPointCount; ++i) {
        Ecliptic[i].Lon = Rad(5.0 * i);
        Ecliptic[i].Lat = 0;
    }
    for (int i = 1; i <= RingPointCount; ++i) {
        GalacticEquator[i].Lon = Rad(5.0 * i);
        GalacticEquator[i].Lat = 0;
    }
    for (int r = 1; r <= GridRingCount; ++r) {
        for (int c = 1; c <= RingPointCount; ++c) {
            TSkyPoint& p = Grid[r][c];
            if (r <= 9) {
                p.Lat = Rad((r - 1) * 10.0);
                p.Lon = Rad(5.0 * c);
            } else if (r <= 17) {
                p.Lat = Rad(-(r - 9) * 10.0);
                p.Lon = Rad(5.0 * c);
            } else {
                // Latitudes past 90 degrees carry the meridian over the pole, so
                // each ring is a whole great circle.
                p.Lon = Rad(15.0 * (18 - r));
                p.Lat = Rad(5.0 * c);
            }
        }
    }

    auto label = [this](int n, double lonDeg, double latDeg, const std::string& text) {
        LabelPos[n].Lon = Rad(lonDeg);
        LabelPos[n].Lat = Rad(latDeg);
        LabelText[n].NameCN = text;
        LabelText[n].NameEN = text;
    };
    // Declination labels along four meridians, north then south.
    struct DecRow {
        int first;
        double lon;
        int sign;
    };
    static constexpr DecRow decRows[] = {{5, 0, 1},     {13, 0, -1},   {93, 90, 1},
                                         {101, 90, -1}, {109, 180, 1}, {117, 180, -1},
                                         {125, -90, 1}, {133, -90, -1}};
    for (const DecRow& row : decRows)
        for (int k = 1; k <= 8; ++k) {
            int dec = row.sign * 10 * k;
            label(row.first + k - 1, row.lon, dec, rtl::IntToStr(dec));
        }
    // Hour labels on three parallels.
    static constexpr int hourFirst[3] = {21, 45, 69};
    static constexpr double hourLat[3] = {45, -5, -45};
    for (int row = 0; row < 3; ++row)
        for (int h = 0; h < 24; ++h)
            label(hourFirst[row] + h, 15.0 * h, hourLat[row], rtl::IntToStr(h) + "h");
}

// ---------------------------------------------------------------------------
// StarData.dat: each record's fields and the order of the tables, one
// definition for the model's reader and the data packer's writer.

namespace {

// One byte, non-zero for True; a short read leaves the flag as it was.
void Flag(ByteReader& r, bool& b) {
    uint8_t v = b ? 1 : 0;
    if (r.field(v)) b = v != 0;
}

void Flag(ByteWriter& w, bool b) {
    w.field(static_cast<uint8_t>(b ? 1 : 0));
}

// Unused bytes: skipped when read, zero when written.
void Pad(ByteReader& r, size_t n) {
    r.skip(n);
}

void Pad(ByteWriter& w, size_t n) {
    w.zeros(n);
}

// A record of type T, const when written.
template <class R, class T>
concept RecordOf = std::is_same_v<std::remove_const_t<R>, T>;

template <class T> constexpr size_t RecordBytes = 0;
template <> constexpr size_t RecordBytes<TSkyPoint> = 64;
template <> constexpr size_t RecordBytes<TLineRecord> = 12;
template <> constexpr size_t RecordBytes<TGroupRecord> = 1072;
template <> constexpr size_t RecordBytes<TNameRecord> = 520;

// Each record's fields in file order, read through a ByteReader or written
// through a ByteWriter.
template <class Io, RecordOf<TSkyPoint> R> void Record(Io& io, R& p) {
    io.field(p.Lon);
    io.field(p.Lat);
    io.field(p.Mag);
    io.field(p.Group);
    io.field(p.X);
    io.field(p.Y);
    io.field(p.Z);
    Flag(io, p.Visible);
    Pad(io, 3);
    io.field(p.Kind);
    io.field(p.Letter);
    Pad(io, 7);
}

template <class Io, RecordOf<TLineRecord> R> void Record(Io& io, R& l) {
    io.field(l.StarA);
    io.field(l.StarB);
    io.field(l.Group);
}

template <class Io, RecordOf<TGroupRecord> R> void Record(Io& io, R& g) {
    io.field(g.Spare);
    Flag(io, g.HasLabel);
    io.field(g.NameCN);
    io.field(g.NameEN);
    io.field(g.Text3);
    io.field(g.MarkNameEN);
    Pad(io, 3);
    io.field(g.RA);
    io.field(g.Dec);
    io.field(g.LabelX);
    io.field(g.LabelY);
    io.field(g.LabelCount);
    Pad(io, 4);
}

template <class Io, RecordOf<TNameRecord> R> void Record(Io& io, R& n) {
    io.field(n.Star);
    io.field(n.NameCN);
    io.field(n.NameEN);
    io.field(n.Kind);
}

// The nine tables in file order: Each(name, member table). A table's
// element 0 is not in the file.
template <class Each> void ForEachStarDataTable(Each each) {
    each("stars", &TCorvela::Stars);
    each("figure lines", &TCorvela::ConstLines);
    each("constellations", &TCorvela::Constellations);
    each("star names", &TCorvela::StarNames);
    each("boundaries", &TCorvela::Boundaries);
    each("deep sky", &TCorvela::DeepSky);
    each("deep-sky names", &TCorvela::DeepSkyNames);
    each("asterism lines", &TCorvela::AsterLines);
    each("asterisms", &TCorvela::Asterisms);
}

} // namespace

namespace star {

std::vector<TStarDataBlock> StarDataBlocks() {
    std::vector<TStarDataBlock> blocks;
    size_t offset = 0;
    ForEachStarDataTable([&](const char* name, auto table) {
        using Table = std::remove_reference_t<decltype(std::declval<TCorvela&>().*table)>;
        const size_t size = RecordBytes<std::remove_extent_t<Table>>;
        const size_t records = std::extent_v<Table> - 1;
        blocks.push_back({name, offset, size, records});
        offset += size * records;
    });
    return blocks;
}

std::vector<uint8_t> EncodeStarData(const TCorvela& Sky) {
    ByteWriter w;
    ForEachStarDataTable([&](const char*, auto table) {
        const auto& records = Sky.*table;
        for (size_t i = 1; i < std::size(records); ++i) Record(w, records[i]);
    });
    return std::move(w.data());
}

} // namespace star

std::vector<std::string> TCorvela::LoadStarData() {
    const char* name = "StarData.dat";
    if (!rtl::FileExists(name)) return {};

    // Only the catalogue's own bytes are read; anything after them is ignored.
    // A file that cannot be read counts no stars over the empty tables.
    std::filesystem::path path = rtl::MapFileName(name);
    std::vector<uint8_t> bytes = rtl::ReadFileStart(path, star::StarDataSize);
    StarCount = CatalogueStarCount;

    ByteReader r(bytes);
    ForEachStarDataTable([&](const char*, auto table) {
        auto& records = this->*table;
        for (size_t i = 1; i < std::size(records); ++i) Record(r, records[i]);
    });

    // The tables have fixed sizes, so a shorter file was cut; and stars all
    // zero (a file of zeros) would pile the whole sky onto one point.
    if (bytes.size() < star::StarDataSize)
        return {rtl::msg::Gb("只有 ") + std::to_string(bytes.size()) +
                rtl::msg::Gb(" 字节，应有 ") + std::to_string(star::StarDataSize) +
                rtl::msg::Gb(" 字节")};
    const auto starsInUse = bytes.begin() + CatalogueStarCount * RecordBytes<TSkyPoint>;
    if (std::all_of(bytes.begin(), starsInUse, [](uint8_t b) { return b == 0; }))
        return {rtl::msg::Gb("恒星表全是零，没有任何恒星")};
    return {};
}

// ---------------------------------------------------------------------------
// StoryAll.dat

namespace {

// The most of StoryAll.dat that is read: the stories of the 100 entries of
// the constellation table, two lines each, a line holding at most what the
// story panel's 50 lines show (85 bytes each). Lines past it are not there.
constexpr size_t kStoryFileLimit = size_t{1} << 20;

std::string ReadStoryFile() {
    std::vector<uint8_t> bytes =
        rtl::ReadFileStart(rtl::MapFileName("StoryAll.dat"), kStoryFileLimit);
    return std::string(bytes.begin(), bytes.end());
}

// The file's lines one after the other; they end in CR LF, LF or a lone CR.
class TStoryLines {
public:
    explicit TStoryLines(std::string_view text) : text_(text) {}
    bool Next(std::string& line) {
        if (at_ >= text_.size()) return false;
        size_t end = text_.find_first_of("\r\n", at_);
        if (end == std::string_view::npos) end = text_.size();
        line.assign(text_.substr(at_, end - at_));
        at_ = end;
        if (at_ < text_.size()) {
            ++at_;
            if (text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
        }
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

} // namespace

void TCorvela::LoadStory(int32_t Index) {
    // A story that cannot be read leaves the panel with what it had.
    std::string text;
    try {
        text = ReadStoryFile();
    } catch (const EInOutError&) {
        return;
    }
    TStoryLines lines(text);
    std::string cn, en, line;
    int64_t wanted = 2 * static_cast<int64_t>(Index) - 1;
    for (int64_t read = 0; read < wanted && lines.Next(line); ++read) cn = line;
    if (wanted >= 1 && !lines.Next(en)) en.clear();
    StoryCN = std::move(cn);
    StoryEN = std::move(en);
}

std::vector<std::string> TCorvela::StoryFileFaults() const {
    const std::string text = ReadStoryFile();
    // A selection asks for a constellation 1..99 the catalogue names.
    int64_t stories = 0;
    for (int n = 1; n < ConstellationCapacity; ++n)
        if (!Constellations[n].NameCN.empty()) stories = n;
    TStoryLines lines(text);
    std::string line;
    int64_t count = 0;
    while (count < 2 * stories && lines.Next(line)) ++count;
    if (count >= 2 * stories) return {};
    return {rtl::msg::Gb("只有 ") + std::to_string(count) + rtl::msg::Gb(" 行，应有 ") +
            std::to_string(2 * stories) + rtl::msg::Gb(" 行（每个星座的中文、英文故事各一行）")};
}

// ---------------------------------------------------------------------------
// Recompute and projection

namespace {

constexpr double SiderealRate = 1.0027379093;
// Greenwich mean sidereal time at day number 0 (1999-12-31 0h UT), IAU 1982.
constexpr double SiderealOffset = 1.7275643715253162;
constexpr double PrecessionRate = 3.82394e-5; // degrees per day
constexpr double DaysPerYear = 365.2422;
constexpr double MoonTrackStep = 0.08726646259971647;
constexpr double ZeroDepth = 0.0001;
constexpr double NoLabel = -9999.0;

struct Rotation {
    double c, s;
    explicit Rotation(double a) : c(std::cos(a)), s(std::sin(a)) {}
};

inline void SetUnit(TSkyPoint& p, double lon, double lat) {
    double cl = std::cos(lat);
    p.X = std::cos(lon) * cl;
    p.Y = std::sin(lon) * cl;
    p.Z = std::sin(lat);
}

inline void RotZ(const Rotation& r, double& x, double& y) {
    double nx = r.c * x - r.s * y;
    y = r.s * x + r.c * y;
    x = nx;
}

inline void RotX(const Rotation& r, double& y, double& z) {
    double ny = r.c * y - r.s * z;
    z = r.s * y + r.c * z;
    y = ny;
}

inline void Tilt(const Rotation& r, double& x, double& z) {
    double nx = r.s * x - r.c * z;
    z = r.c * x + r.s * z;
    x = nx;
}

// Turns unit vectors by angle p (radians) about the pole of the ecliptic of
// obliquity eps.
void Precess(std::span<TSkyPoint> points, int32_t first, int32_t last, double eps, double p) {
    Rotation minusEps(-eps), plusEps(eps), turn(p);
    first = std::max<int32_t>(first, 1);
    last = std::min<int32_t>(last, static_cast<int32_t>(points.size()) - 1);
    for (int32_t k = first; k <= last; ++k) {
        TSkyPoint& q = points[k];
        RotX(minusEps, q.Y, q.Z);
        RotZ(turn, q.X, q.Y);
        RotX(plusEps, q.Y, q.Z);
    }
}

// Screen position of a projected offset that may lie far outside any view.
// Offsets are pulled in along the segment toward the anchor (which lies
// inside the view) so that rounding stays in range and the visible part of
// the line keeps its direction.
constexpr double FarOffset = 1.0e7;

// View rotation and perspective of a vector already in the horizontal frame;
// at a depth of exactly 0 the divisor is ZeroDepth and the depth stays 0.
inline void ProjectHorizontal(TSkyPoint& p, const Rotation& azimuth, const Rotation& altitude,
                              double zoom) {
    double x = p.X, y = p.Y, z = p.Z;
    RotZ(azimuth, x, y);
    Tilt(altitude, x, z);
    double divisor = z != 0 ? z : ZeroDepth;
    p.X = zoom * x / divisor;
    p.Y = zoom * y / divisor;
    p.Z = z;
}

} // namespace

void TCorvela::ProjectPoints(std::span<TSkyPoint> Points, int32_t First, int32_t Last) {
    First = std::max<int32_t>(First, 1);
    Last = std::min<int32_t>(Last, static_cast<int32_t>(Points.size()) - 1);
    if (Last < First) return;
    Rotation sidereal(SiderealAngle), latitude(Latitude), azimuth(-ViewAzimuth),
        altitude(ViewAltitude);
    bool ground = (DisplayFlags & dfGround) != 0;
    double zoom = Zoom;
    for (int32_t k = First; k <= Last; ++k) {
        TSkyPoint& p = Points[k];
        double x = p.X, y = p.Y, z = p.Z;
        RotZ(sidereal, x, y);
        Tilt(latitude, x, z);
        p.Visible = z >= 0 || !ground;
        RotZ(azimuth, x, y);
        Tilt(altitude, x, z);
        if (z != 0) {
            p.X = zoom * x / z;
            p.Y = zoom * y / z;
            p.Z = z;
        } else {
            p.X = zoom * x / ZeroDepth;
            p.Y = zoom * y / ZeroDepth;
            p.Z = ZeroDepth;
        }
    }
}

void TCorvela::PrecessToDate(std::span<TSkyPoint> Points, int32_t First, int32_t Last) {
    Precess(Points, First, Last, static_cast<double>(Obliquity(DayNumber)),
            Rad(PrecessionRate * DayNumber));
}

void TCorvela::PrecessYears(std::span<TSkyPoint> Points, double FromYear, double ToYear,
                            int32_t First, int32_t Last) {
    Precess(Points, First, Last, static_cast<double>(Obliquity(DayNumber)),
            Rad((ToYear - FromYear) * DaysPerYear * PrecessionRate));
}

void TCorvela::SetUnitCached(TSkyPoint& P, TUnitCache& C) {
    if (!(C.Valid && C.Lon == P.Lon && C.Lat == P.Lat)) {
        SetUnit(P, P.Lon, P.Lat);
        C = {P.Lon, P.Lat, P.X, P.Y, P.Z, true};
        return;
    }
    P.X = C.X;
    P.Y = C.Y;
    P.Z = C.Z;
}

bool TCorvela::InsideView(const TSkyPoint& P) const {
    // Offsets this large (or not numbers) are far outside any view.
    if (!(std::fabs(P.X) < 1e15 && std::fabs(P.Y) < 1e15)) return false;
    int64_t x = CenterX - rtl::Round(P.Y);
    int64_t y = rtl::Round(P.X) + CenterY;
    return x > 0 && x < ViewWidth && y > 0 && y < ViewHeight;
}

void TCorvela::AddToLabel(TGroupRecord& G, const TSkyPoint& P) const {
    double n = G.LabelCount;
    G.LabelX = (n * G.LabelX + CenterX - P.Y) / (n + 1);
    G.LabelY = (n * G.LabelY + CenterY + P.X) / (n + 1);
    G.LabelCount += 1;
    G.HasLabel = true;
}

void TCorvela::Update() {
    CenterX = ViewWidth / 2;
    CenterY = ViewHeight / 2;
    DayNumber = static_cast<double>(::DayNumber(Year, Month, Day, Hour, Minute, TimeZone));
    SiderealAngle = -Longitude - 2 * Pi * SiderealRate * DayNumber - SiderealOffset;
    const double eps = static_cast<double>(Obliquity(DayNumber));
    const bool ground = (DisplayFlags & dfGround) != 0;
    const int32_t stars = std::clamp<int32_t>(StarCount, 0, StarCapacity);

    // Stars.
    for (int32_t i = 1; i <= stars; ++i) SetUnitCached(Stars[i], StarCache[i]);
    PrecessToDate(Stars, 1, stars);
    ProjectPoints(Stars, 1, stars);

    // Constellation labels: the mean screen position of the bright stars in view.
    for (int g = 1; g <= ConstellationCapacity; ++g) {
        TGroupRecord& c = Constellations[g];
        c.LabelX = NoLabel;
        c.LabelY = NoLabel;
        c.LabelCount = 0;
        c.HasLabel = false;
    }
    for (int32_t i = 1; i <= stars; ++i) {
        const TSkyPoint& s = Stars[i];
        if (s.Visible && s.Z >= 0 && s.Mag <= StarLimit && s.Group >= 1 &&
            s.Group <= ConstellationCapacity && InsideView(s))
            AddToLabel(Constellations[s.Group], s);
    }

    // Asterism labels: the ends of their figure segments in view. A record
    // out of range ends the table.
    for (int g = 1; g <= AsterismCapacity; ++g) {
        TGroupRecord& a = Asterisms[g];
        a.LabelX = NoLabel;
        a.LabelY = NoLabel;
        a.LabelCount = 0;
        a.HasLabel = false;
    }
    for (int k = 1; k <= LineCapacity; ++k) {
        const TLineRecord& l = AsterLines[k];
        if (l.StarA < 0 || l.StarA > stars || l.StarB < 0 || l.StarB > stars || l.Group < 0 ||
            l.Group > AsterismCapacity)
            break;
        if (l.StarA == 0 || l.StarB == 0) continue;
        const TSkyPoint& a = Stars[l.StarA];
        const TSkyPoint& b = Stars[l.StarB];
        if (!(a.Visible && a.Z >= 0 && b.Visible && b.Z >= 0) || l.Group < 1) continue;
        if (InsideView(a)) AddToLabel(Asterisms[l.Group], a);
        if (InsideView(b)) AddToLabel(Asterisms[l.Group], b);
    }

    // Ecliptic of date; sine and cosine exchanged, so point i lies at
    // ecliptic longitude 90 - 5i degrees.
    Rotation obliquity(eps);
    for (int i = 1; i <= RingPointCount; ++i) {
        TSkyPoint& p = Ecliptic[i];
        double cl = std::cos(p.Lat);
        p.X = std::sin(p.Lon) * cl;
        p.Y = std::cos(p.Lon) * cl;
        p.Z = std::sin(p.Lat);
        RotX(obliquity, p.Y, p.Z);
    }
    ProjectPoints(Ecliptic, 1, RingPointCount);

    // Galactic equator: inclined 63 degrees, node at 283 degrees.
    Rotation inclination(Rad(63)), node(Rad(283));
    for (int i = 1; i <= RingPointCount; ++i) {
        TSkyPoint& p = GalacticEquator[i];
        double cl = std::cos(p.Lat);
        p.X = std::sin(p.Lon) * cl;
        p.Y = std::cos(p.Lon) * cl;
        p.Z = std::sin(p.Lat);
        RotX(inclination, p.Y, p.Z);
        RotZ(node, p.X, p.Y);
    }
    PrecessToDate(GalacticEquator, 1, RingPointCount);
    ProjectPoints(GalacticEquator, 1, RingPointCount);

    // Horizon: already in the horizontal frame and always shown.
    const Rotation viewAzimuth(-ViewAzimuth), viewAltitude(ViewAltitude);
    for (int i = 1; i <= HorizonCount; ++i) {
        TSkyPoint& p = Horizon[i];
        SetUnitCached(p, HorizonCache[i]);
        p.Visible = true;
        ProjectHorizontal(p, viewAzimuth, viewAltitude, Zoom);
    }

    // Grid (equator of date) and its labels.
    for (int r = 1; r <= GridRingCount; ++r) {
        for (int c = 1; c <= RingPointCount; ++c) SetUnitCached(Grid[r][c], GridCache[r][c]);
        ProjectPoints(Grid[r], 1, RingPointCount);
    }
    for (int n = 5; n <= LabelCapacity; ++n) SetUnitCached(LabelPos[n], LabelCache[n]);
    ProjectPoints(LabelPos, 5, LabelCapacity);

    // Sun, Moon and planets.
    ComputeSolarSystem(DayNumber);
    MoonPhase = static_cast<double>(SolarBodies[2].Phase);
    for (int j = 1; j <= BodyCount; ++j) {
        TSkyPoint& p = Bodies[j];
        p.Lon = static_cast<double>(SolarBodies[j].RA);
        p.Lat = static_cast<double>(SolarBodies[j].Dec);
        p.Mag = SolarBodies[j].Magnitude;
        SetUnit(p, p.Lon, p.Lat);
        p.Visible = true;
    }
    ProjectPoints(Bodies, 1, BodyCount);

    // The direction of the Moon's path.
    const double moonLon = static_cast<double>(SolarBodies[2].EclLon);
    const double moonLat = static_cast<double>(SolarBodies[2].EclLat);
    MoonTrack[1].Lon = moonLon - MoonTrackStep;
    MoonTrack[2].Lon = moonLon + MoonTrackStep;
    for (int k = 1; k <= 2; ++k) {
        TSkyPoint& p = MoonTrack[k];
        p.Lat = moonLat;
        SetUnit(p, p.Lon, p.Lat);
        RotX(obliquity, p.Y, p.Z);
    }
    ProjectPoints(MoonTrack, 1, 2);

    // The Moon seen from the observer rather than the Earth's centre: lowered
    // by its parallax times the cosine of its altitude.
    {
        TSkyPoint& m = Bodies[2];
        SetUnit(m, m.Lon, m.Lat);
        RotZ(Rotation(SiderealAngle), m.X, m.Y);
        Tilt(Rotation(Latitude), m.X, m.Z);
        m.Visible = m.Z >= 0 || !ground;
        m.Z -= std::asin(1 / static_cast<double>(SolarBodies[2].Distance));
        ProjectHorizontal(m, viewAzimuth, viewAltitude, Zoom);
    }

    // Boundaries (equinox 1900) and deep-sky objects (2000), to the date.
    for (int i = 1; i <= BoundaryCapacity; ++i) SetUnitCached(Boundaries[i], BoundaryCache[i]);
    PrecessYears(Boundaries, 1900, 2000, 1, BoundaryCapacity);
    PrecessToDate(Boundaries, 1, BoundaryCapacity);
    ProjectPoints(Boundaries, 1, BoundaryCapacity);

    for (int i = 1; i <= DeepSkyCapacity; ++i) SetUnitCached(DeepSky[i], DeepSkyCache[i]);
    PrecessToDate(DeepSky, 1, DeepSkyCapacity);
    ProjectPoints(DeepSky, 1, DeepSkyCapacity);

    if (AutoTrack) LocateObject(TargetId);

    // The target in the horizontal frame, TargetZ the sine of its altitude.
    TSkyPoint t;
    SetUnit(t, TargetRA, TargetDec);
    RotZ(Rotation(SiderealAngle), t.X, t.Y);
    Tilt(Rotation(Latitude), t.X, t.Z);
    TargetX = t.X;
    TargetY = t.Y;
    TargetZ = t.Z;
}

void TCorvela::LocateObject(int32_t Id) {
    const TGroupRecord* group = nullptr;
    if (Id > 1000) {
        if (Id - 1000 > DeepSkyCapacity) return;
        TargetRA = DeepSky[Id - 1000].Lon;
        TargetDec = DeepSky[Id - 1000].Lat;
        return;
    } else if (Id > 200) {
        if (Id - 200 > AsterismCapacity) return;
        group = &Asterisms[Id - 200];
    } else if (Id > 100) {
        if (Id - 100 > BodyCount) return;
        TargetRA = Bodies[Id - 100].Lon;
        TargetDec = Bodies[Id - 100].Lat;
        return;
    } else {
        if (Id < 1) return;
        group = &Constellations[Id];
    }
    DayNumber = static_cast<double>(::DayNumber(Year, Month, Day, Hour, Minute, TimeZone));
    TSkyPoint one[2];
    TSkyPoint& p = one[1];
    SetUnit(p, group->RA, group->Dec);
    Precess(one, 1, 1, static_cast<double>(Obliquity(DayNumber)), Rad(PrecessionRate * DayNumber));
    TargetRA = static_cast<double>(Norm2Pi(AngleOf(p.X, p.Y)));
    TargetDec = static_cast<double>(NormPi(AngleOf(std::sqrt(p.X * p.X + p.Y * p.Y), p.Z)));
}

void TCorvela::DrawPolyline(TPolylineCanvas& Canvas, std::span<const TSkyPoint> Points,
                            int32_t First, int32_t Last) const {
    First = std::max<int32_t>(First, 1);
    Last = std::min<int32_t>(Last, static_cast<int32_t>(Points.size()) - 1);
    if (Last < First) return;
    auto usable = [this](const TSkyPoint& p) {
        return p.Z >= 0 && p.Visible && std::fabs(p.Y) < CenterX && std::fabs(p.X) < CenterY;
    };
    // Screen point of `end`; when it lies very far out it is moved back along
    // the segment from `anchor`, which lies in the view.
    auto screen = [this](const TSkyPoint& end, const TSkyPoint& anchor, int& sx, int& sy) {
        double x = end.X, y = end.Y;
        double far = std::max(std::fabs(x), std::fabs(y));
        if (!(far <= FarOffset)) {
            if (std::isnan(far)) return false;
            double t = FarOffset / far;
            x = anchor.X + (x - anchor.X) * t;
            y = anchor.Y + (y - anchor.Y) * t;
            if (!std::isfinite(x) || !std::isfinite(y)) return false;
        }
        sx = CenterX - static_cast<int>(rtl::Round(y));
        sy = static_cast<int>(rtl::Round(x)) + CenterY;
        return true;
    };
    const TSkyPoint* prev = &Points[Last];
    for (int32_t k = First; k <= Last; ++k) {
        const TSkyPoint* cur = &Points[k];
        bool prevUsable = usable(*prev);
        if (prevUsable || usable(*cur)) {
            const TSkyPoint& anchor = prevUsable ? *prev : *cur;
            int x0, y0, x1, y1;
            if (screen(*prev, anchor, x0, y0) && screen(*cur, anchor, x1, y1)) {
                Canvas.MoveTo(x0, y0);
                Canvas.LineTo(x1, y1);
            }
        }
        prev = cur;
    }
}

bool TCorvela::IsDaytime() const {
    return (DisplayFlags & dfGround) != 0 && Bodies[1].Visible;
}

// ---------------------------------------------------------------------------
// Observation settings

namespace {

constexpr std::string_view SettingsKeyName = "\\Software\\Corvela\\";

// A stored angle: an 8-byte binary double that is a place angle (for a
// latitude, one within 90 degrees).
bool ReadAngle(const rtl::SettingsKey& key, std::string_view name, double& value,
               bool (*isPlace)(double) = IsPlaceAngle) {
    uint8_t bytes[8];
    if (!key.ReadBinary(name, bytes, sizeof bytes)) return false;
    double v = 0;
    ByteReader(bytes, sizeof bytes).field(v);
    if (!isPlace(v)) return false;
    value = v;
    return true;
}

// What the readers above take for a place the model may hold beyond them:
// a latitude past a pole is the pole, a longitude past a turn the same
// meridian within it, no number at all zero.
double StoredLatitude(double v) {
    if (IsPlaceLatitude(v)) return v;
    return std::isnan(v) ? 0 : std::clamp(v, -std::numbers::pi / 2, std::numbers::pi / 2);
}

double StoredLongitude(double v) {
    if (IsPlaceAngle(v)) return v;
    return std::isfinite(v) ? std::fmod(v, 2 * std::numbers::pi) : 0;
}

void WriteAngle(rtl::SettingsKey& key, std::string_view name, double value) {
    ByteWriter w;
    w.field(value);
    key.WriteBinary(name, w.data().data(), w.size());
}

bool ReadInt(const rtl::SettingsKey& key, std::string_view name, int32_t& value) {
    uint32_t v;
    if (!key.ReadDWord(name, v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A mode is kept as its low 32 bits and comes back sign-extended.
bool ReadMode(const rtl::SettingsKey& key, std::string_view name, int64_t& value) {
    int32_t v;
    if (!ReadInt(key, name, v)) return false;
    value = v;
    return true;
}

} // namespace

void TCorvela::LoadSettings() {
    rtl::SettingsKey key;
    if (!key.OpenKey(SettingsKeyName, false)) return;
    // Each value goes straight into its field; the first that cannot be read
    // stops the reading, and the key is written whole again.
    bool complete = ReadAngle(key, "Latitude", Latitude, IsPlaceLatitude) &&
                    ReadAngle(key, "Longitude", Longitude) && ReadInt(key, "TimeZone", TimeZone) &&
                    ReadMode(key, "Mode1", Mode1) && ReadMode(key, "Mode2", Mode2) &&
                    ReadMode(key, "Mode3", Mode3) && ReadMode(key, "Mode4", Mode4) &&
                    ReadInt(key, "City", City);
    key.CloseKey();
    if (!complete) SaveSettings();
}

bool TCorvela::SaveSettings() {
    rtl::SettingsKey key;
    if (!key.OpenKey(SettingsKeyName, true)) return false;
    // All eight values in one replace of the stored key.
    key.BeginUpdate();
    WriteAngle(key, "Latitude", StoredLatitude(Latitude));
    WriteAngle(key, "Longitude", StoredLongitude(Longitude));
    key.WriteDWord("TimeZone", static_cast<uint32_t>(TimeZone));
    key.WriteDWord("Mode1", static_cast<uint32_t>(Mode1));
    key.WriteDWord("Mode2", static_cast<uint32_t>(Mode2));
    key.WriteDWord("Mode3", static_cast<uint32_t>(Mode3));
    key.WriteDWord("Mode4", static_cast<uint32_t>(Mode4));
    key.WriteDWord("City", static_cast<uint32_t>(City));
    key.EndUpdate();
    return true;
}

void TCorvela::ReadLocation(double& Latitude, double& Longitude, int32_t& City, int32_t& TimeZone) {
    rtl::SettingsKey key;
    if (!key.OpenKey(SettingsKeyName, false)) return;
    bool complete = ReadAngle(key, "Latitude", Latitude, IsPlaceLatitude) &&
                    ReadAngle(key, "Longitude", Longitude) && ReadInt(key, "TimeZone", TimeZone) &&
                    ReadInt(key, "City", City);
    key.CloseKey();
    if (!complete) SaveSettings();
}
