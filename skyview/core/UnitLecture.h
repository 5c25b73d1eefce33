// Astronomy programmes: the ".shw" file format, its two loaders, and the
// player that applies steps to the sky model and animates the sky from one
// step toward the next.
//
// The main form drives the player from its dispatcher (programme start,
// the programme tick, single steps) and refills the story panel with
// FillStoryFromStep; nothing here calls back into the form, and no
// operation here requests a recompute: the caller does after each tick.
#pragma once

#include "RecordIO.h"
#include "UnitPublic.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

constexpr int LectureStepSize = 47696;
constexpr int StepTextLineCapacity = 50;
constexpr int LectureHeaderLineCapacity = 10;

// One programme step, laid out as stored in the file (offsets in comments).
struct TLectureStep {
    uint8_t ApplyOverlay = 0;                                       // 0
    uint8_t HasText = 0;                                            // 1
    uint8_t ApplyView = 0;                                          // 2
    uint8_t ApplyDisplay = 0;                                       // 3
    int32_t HighlightCount = 0;                                     // 4
    int32_t MarkCount = 0;                                          // 8
    int32_t LineCount = 0;                                          // 12
    int32_t LabelCount = 0;                                         // 16
    std::array<TStepHighlight, StepHighlightCapacity> Highlights{}; // 20
    std::array<TStepMark, StepMarkCapacity> Marks{};                // 500
    std::array<TStepLine, StepLineCapacity> Lines{};                // 27100
    std::array<TStepLabel, StepLabelCapacity> Labels{};             // 27700
    ShortString Caption;                                            // 34500
    std::array<ShortString, StepTextLineCapacity> TextLines{};      // 34756; text lines 1..50
    int32_t TextLineCount = 0;                                      // 47556
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;     // 47560..47576
    int32_t Reserved1 = 0;                                          // 47580
    double Longitude = 0;                                           // 47584, radians, east positive
    double Latitude = 0;                                            // 47592
    int32_t City = 0;                   // 47600, 1-based city number, 0 none
    int32_t Reserved2 = 0;              // 47604
    double ViewAzimuth = 0;             // 47608
    double ViewAltitude = 0;            // 47616
    double Reserved3 = 0;               // 47624
    int64_t DisplayFlags = 0;           // 47632
    int32_t StarLimit = 0;              // 47640
    int32_t Ticks = 0;                  // 47644
    int32_t Transitions = 0;            // 47648: bit 0 time, bit 1 view, bit 2 place
    int32_t TimeStepUnit = 0;           // 47652: 1 minutes, 2 days, 3 years
    int32_t TimeStepAmount = 0;         // 47656
    uint8_t AutoTrack = 0;              // 47660
    std::array<uint8_t, 3> Reserved4{}; // 47661
    int32_t TargetId = 0;               // 47664
    int32_t SelectedId = 0;             // 47668
    TSelConstFlags SelConstFlags;       // 47672
};

class TLecture {
public:
    std::vector<TLectureStep> Steps; // steps 1..StepCount; element 0 unused
    int32_t StepCount = 0;
    ShortString Title;
    int32_t LineCount = 0;
    std::array<ShortString, LectureHeaderLineCapacity + 1> Lines{}; // 1..10; 0 unused
    ShortString Author;
    int32_t CurrentStep = 0;
    int32_t TicksLeft = 0;

    // FileName is CP936, as ".\天文节目\冬季星空.shw". A file that is not
    // there, over 64 MB, or of another format or cut short leaves a title
    // and a line saying so; LoadProgram then holds no steps. LoadHeader
    // reads only the counts and the header.
    void LoadProgram(std::string_view FileName);
    void LoadHeader(std::string_view FileName);
    void ApplyStep(int32_t N, bool Force);
    void Seek(int32_t Delta);
    void NextStep();
    bool TickStep();
};

extern TLecture* Lecture;
extern bool TimeDone, ViewDone, PlaceDone;

// Results: 201 azimuth/longitude up, 202 altitude/latitude up, 203
// azimuth/longitude down, 204 altitude/latitude down, 0 arrived.
int MoveViewToward(double Azimuth, double Altitude);
int MovePlaceToward(double Longitude, double Latitude);
void AddTimeStep(int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                 int32_t Unit, int32_t Amount);
void StartProgramStatus();
// Applying a step's place puts its city's time zone in force (a typed place
// the user's own). Leaving the programme keeps the zone in force, and the
// next programme takes that as the user's.
void LeaveProgrammeTimeZone();
// Applying a step's display puts its faint limit in force; leaving the
// programme gives back the user's own, the one before the programme's first.
void LeaveProgrammeStarLimit();
void FillStoryFromStep(int32_t N, int32_t WidthPx, int32_t CharPx);

void InitUnitLecture();
void DoneUnitLecture();

// The ".shw" record layout, field by field. Reading takes what is left: a
// short input leaves the remaining fields as they were.
namespace lecture {
// Far beyond any real programme, and inside the range the calendar routines
// handle without overflow: dates are held within this many years (and
// months, days, hours, minutes) of zero.
constexpr int64_t DateLimit = 1000000;
// Object ids that name an entry of the sky model's tables; those a step may
// select (constellations and asterisms).
bool NamesObject(int32_t id);
bool NamesSelectable(int32_t id);
void ReadStep(ByteReader& r, TLectureStep& s);
void WriteStep(ByteWriter& w, const TLectureStep& s);
// Brings what a file may hold into what the player can use: counts into
// their tables, angles finite and within a turn or two, latitudes and view
// altitudes within 90 degrees, dates within a million years, city and
// object numbers onto existing entries (else 0).
void SanitizeStep(TLectureStep& s);
// A whole file: format letter 'F' (steps, then header) or 'R' (header, then
// steps).
std::vector<uint8_t> WriteProgram(char Letter, std::string_view Title,
                                  const std::vector<ShortString>& Lines,
                                  const std::vector<TLectureStep>& Steps);
} // namespace lecture
