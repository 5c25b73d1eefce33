// The sky model: one object holding every table the sky view draws or
// hit-tests (horizon and ground scenery, grid and labels, ecliptic and
// galactic rings, stars, figures, names, boundaries, deep-sky objects, the
// Sun, Moon and planets), the observer's place and time, the view, the
// display flags and the selection; and the operations that fill, recompute,
// draw and persist it.
//
// Tables the rest of the program indexes from 1 keep that numbering: each is
// one element longer and element 0 is unused (always zero). Angles are
// radians. The object is made once (InitUnitStar) and never copied.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "PolylineCanvas.h"
#include "RecordIO.h"

// One point of a point table. Lon/Lat are the catalogue angles; X, Y, Z are
// a work vector that ends as screen offsets (X down, Y left, in pixels) and
// depth (>= 0 in front).
struct TSkyPoint {
    double Lon = 0;    // RA, ecliptic or galactic longitude, or azimuth from south
    double Lat = 0;    // Dec, latitude or altitude; scenery: horizon point 1..72
    int32_t Mag = 0;   // magnitude x 10; boundary: > 0 ends a ring; board: > 0 shown
    int32_t Group = 0; // star: constellation 1..100; boundary: constellation of the ring
    double X = 0;
    double Y = 0;
    double Z = 0;
    bool Visible = false; // false when below the horizon while the ground is shown
    int32_t Kind = 0;     // scenery: picture pattern number
    char Letter = 0;      // star: Bayer letter as the Latin letter of the Symbol font
};

// One figure segment between two stars.
struct TLineRecord {
    int32_t StarA = 0;
    int32_t StarB = 0;
    int32_t Group = 0; // constellation or asterism number; <= 0 none
};

// One constellation or asterism.
struct TGroupRecord {
    int32_t Spare = 0; // carried from the file, unused
    bool HasLabel = false;
    ShortString NameCN;
    ShortString NameEN;
    ShortString Text3; // carried from the file, unused
    ShortString MarkNameEN;
    double RA = 0;  // centre, equinox 2000
    double Dec = 0; // centre, equinox 2000
    double LabelX = 0;
    double LabelY = 0;
    int32_t LabelCount = 0;
};

// One name or label text.
struct TNameRecord {
    int32_t Star = 0; // star names: number of the named star
    ShortString NameCN;
    ShortString NameEN; // deep sky: also the picture name; empty hides the object
    int32_t Kind = 0;   // star names: drawn only when 2
};

// Display flags: bits of TCorvela::DisplayFlags, Mode1 (names) and Mode2 (lines).
inline constexpr int64_t dfConstName = 0x1;
inline constexpr int64_t dfAlphaBetName = 0x2;
inline constexpr int64_t dfStarName = 0x4;
inline constexpr int64_t dfSunName = 0x8;
inline constexpr int64_t dfMessierName = 0x10;
inline constexpr int64_t dfOfficeName = 0x20;
inline constexpr int64_t dfNet = 0x100;
inline constexpr int64_t dfEcliptic = 0x200;
inline constexpr int64_t dfMilkWay = 0x400;
inline constexpr int64_t dfConst = 0x800;
inline constexpr int64_t dfOffice = 0x1000;
inline constexpr int64_t dfGround = 0x10000;

// Table capacities.
inline constexpr int HorizonCount = 72;
inline constexpr int SceneryCount = 58;
inline constexpr int GridRingCount = 41;
inline constexpr int RingPointCount = 72;
inline constexpr int StarCapacity = 4000;
inline constexpr int LineCapacity = 1000;
inline constexpr int AsterismCapacity = 400;
inline constexpr int StarNameCapacity = 100;
inline constexpr int ConstellationCapacity = 100;
inline constexpr int LabelCapacity = 160;
inline constexpr int BodyCount = 11;
inline constexpr int BoundaryCapacity = 1600;
inline constexpr int DeepSkyCapacity = 100;

// Stars in use once StarData.dat has been found.
inline constexpr int32_t CatalogueStarCount = 3144;

class TCorvela {
public:
    TCorvela() = default;
    TCorvela(const TCorvela&) = delete;
    TCorvela& operator=(const TCorvela&) = delete;

    // Tables.
    TSkyPoint Horizon[HorizonCount + 1]{};
    TSkyPoint Scenery[SceneryCount + 1]{};                   // 1..50 trees, 51..58 direction boards
    TSkyPoint Grid[GridRingCount + 1][RingPointCount + 1]{}; // 1..17 parallels, 18..41 meridians
    TSkyPoint Ecliptic[RingPointCount + 1]{};
    TSkyPoint GalacticEquator[RingPointCount + 1]{};
    TSkyPoint Stars[StarCapacity + 1]{};
    TLineRecord ConstLines[LineCapacity + 1]{};
    TLineRecord AsterLines[LineCapacity + 1]{};
    TGroupRecord Asterisms[AsterismCapacity + 1]{}; // object ids 201..600
    TNameRecord StarNames[StarNameCapacity + 1]{};
    TGroupRecord Constellations[ConstellationCapacity + 1]{}; // object ids 1..100
    TSkyPoint LabelPos[LabelCapacity + 1]{};                  // 5..140 filled
    TNameRecord LabelText[LabelCapacity + 1]{};
    TSkyPoint Bodies[BodyCount + 1]{};            // Sun, Moon, Mercury..Pluto, anti-solar point
    TSkyPoint Boundaries[BoundaryCapacity + 1]{}; // equinox 1900
    TSkyPoint DeepSky[DeepSkyCapacity + 1]{};     // object ids 1001..1100
    TNameRecord DeepSkyNames[DeepSkyCapacity + 1]{};

    // Scalars.
    double MoonPhase = 0;     // 0..2pi; new Moon pi, full Moon 0 or 2pi
    TSkyPoint MoonTrack[3]{}; // 5 degrees behind (1) and ahead (2) of the Moon
    double DayNumber = 0;
    int32_t StarCount = 0;
    int32_t TimeZone = 0; // whole hours, east positive
    double Longitude = 0; // east positive
    double Latitude = 0;  // north positive
    int32_t City = 0;     // 1-based city number; 0 = entered by hand
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    double ViewAzimuth = 0; // 0 = south, growing toward east
    double ViewAltitude = 0;
    int32_t ViewWidth = 0;
    int32_t ViewHeight = 0;
    int32_t CenterX = 0;
    int32_t CenterY = 0;
    double SiderealAngle = 0;
    int32_t Zoom = 0;
    int64_t DisplayFlags = 0;
    int64_t Mode1 = 0; // name flags chosen
    int64_t Mode2 = 0; // line flags chosen
    int64_t Mode3 = 0; // kept in the settings only
    int64_t Mode4 = 0; // kept in the settings only
    bool NamesOn = false;
    bool LinesOn = false;
    bool GroundOn = false;
    int32_t SelectedId = 0; // constellation 1..100 or asterism 201..600; 0 none
    std::string StoryCN;
    std::string StoryEN;
    int32_t Language = 0;  // 0 Chinese, 1 English
    int32_t StarLimit = 0; // faint limit, magnitude x 10
    double TargetRA = 0;
    double TargetDec = 0;
    double TargetX = 0; // target in the horizontal frame: toward south,
    double TargetY = 0; // toward east,
    double TargetZ = 0; // toward the zenith
    bool AutoTrack = false;
    int32_t TargetId = 0;
    int32_t RotateStep = 0; // degrees per direction step

    // Fixed tables: horizon, scenery, grid, ring start points, grid labels.
    void InitSky();
    // Reads StarData.dat from the current folder when it exists. Returns what
    // makes it no whole catalogue (CP936 reasons, empty when it is whole or
    // missing); what it holds is read all the same.
    std::vector<std::string> LoadStarData();
    // Story Index from StoryAll.dat into StoryCN and StoryEN.
    void LoadStory(int32_t Index);
    // What keeps StoryAll.dat from giving the story of every constellation
    // the catalogue names (CP936 reasons); raises EInOutError when the file
    // cannot be read.
    std::vector<std::string> StoryFileFaults() const;

    // Recomputes every projected point, label, body and the target.
    void Update();
    // Projects entries First..Last (unit vectors of the equatorial frame of
    // date) to screen offsets and depth.
    void ProjectPoints(std::span<TSkyPoint> Points, int32_t First, int32_t Last);
    // Turns unit vectors of the equinox 2000 to the equinox of DayNumber.
    void PrecessToDate(std::span<TSkyPoint> Points, int32_t First, int32_t Last);
    // Turns unit vectors from the equinox FromYear to the equinox ToYear.
    void PrecessYears(std::span<TSkyPoint> Points, double FromYear, double ToYear, int32_t First,
                      int32_t Last);
    // Aims TargetRA/TargetDec at an object id; an id naming no entry changes nothing.
    void LocateObject(int32_t Id);
    // Draws the closed ring First..Last of a projected table.
    void DrawPolyline(TPolylineCanvas& Canvas, std::span<const TSkyPoint> Points, int32_t First,
                      int32_t Last) const;
    // The ground is shown and the Sun stood above the horizon at the last Update.
    bool IsDaytime() const;

    // Observer's place and display modes from and to the per-user settings.
    void LoadSettings();
    // False, with nothing written, when the settings cannot be opened or
    // created; a refused write raises.
    bool SaveSettings();
    void ReadLocation(double& Latitude, double& Longitude, int32_t& City, int32_t& TimeZone);

private:
    // Unit vectors of catalogue angles from the last recompute: a point whose
    // Lon and Lat are unchanged reuses its vector instead of new sines and
    // cosines. Purely a cache; every value equals a fresh computation.
    struct TUnitCache {
        double Lon, Lat, X, Y, Z;
        bool Valid;
    };
    TUnitCache HorizonCache[HorizonCount + 1]{};
    TUnitCache GridCache[GridRingCount + 1][RingPointCount + 1]{};
    TUnitCache StarCache[StarCapacity + 1]{};
    TUnitCache LabelCache[LabelCapacity + 1]{};
    TUnitCache BoundaryCache[BoundaryCapacity + 1]{};
    TUnitCache DeepSkyCache[DeepSkyCapacity + 1]{};

    static void SetUnitCached(TSkyPoint& P, TUnitCache& C);
    void AddToLabel(TGroupRecord& G, const TSkyPoint& P) const;
    bool InsideView(const TSkyPoint& P) const;
};

// The one sky model, made by InitUnitStar and freed by DoneUnitStar.
extern TCorvela* SkyModel;
// Time-flow step: unit (1 minutes, 2 days, 3 years) and number of units.
extern int32_t TimeStepUnit;
extern int32_t TimeStepAmount;

// Unit start-up: seeds the tree layout from the clock, sets the time step,
// makes SkyModel with its fixed tables and defaults. Each program calls it
// after InitUnitAstro and before InitUnitCity, before any window exists.
void InitUnitStar();
// Frees SkyModel.
void DoneUnitStar();

namespace star {

// StarData.dat: nine tables, each from its record 1, as LoadStarData reads
// them and EncodeStarData writes them.
inline constexpr size_t StarDataSize = 1028800;
struct TStarDataBlock {
    const char* Name;
    size_t Offset;
    size_t RecordSize;
    size_t Records;
};
// The tables' places in the file, in file order.
std::vector<TStarDataBlock> StarDataBlocks();
// The file's bytes for the model's catalogue tables.
std::vector<uint8_t> EncodeStarData(const TCorvela& Sky);

// The generator behind the tree layout; InitUnitStar seeds it from the clock,
// tests seed it themselves for a repeatable layout.
void SeedRandom(uint64_t Seed);
// A whole number 0..n-1, uniform; 0 when n <= 0.
int32_t Random(int32_t n);

} // namespace star
