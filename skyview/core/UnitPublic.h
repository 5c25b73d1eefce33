// State shared by the sky view's frame loop, dispatcher, story panel and
// programme player: the three command tickers, the live status record, the
// story panel with its line breaking, and the step overlay that a programme
// step hands to the sky drawing.
#pragma once

#include "RecordIO.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A periodic command source driven by the frame loop.
struct TTicker {
    bool Active = false;
    int32_t State = 0;
    int32_t Command = 0;
    int32_t Counter = 0; // never reset on firing
    int32_t Period = 0;  // fires when Counter mod Period = 0
};

// The frame loop's ticker rule: counts one tick and tells whether the ticker
// fires now. A Period below 1 (only a broken options file can give one)
// fires on every tick.
bool TickTicker(TTicker& t);

extern TTicker RepeatTicker; // button repeat (State 1) and panel slide (State 2)
extern TTicker ScrollTicker; // story ticker, one pixel per firing

// The sky model's state after one go-to step.
struct TPathEntry {
    double Latitude = 0, Longitude = 0;
    int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0;
    double ViewAltitude = 0, ViewAzimuth = 0;
};

constexpr int PathCapacity = 3000;

// The status ticker: time flow (State 1), go-to or programme (State 2).
struct TStatusRecord : TTicker {
    ShortString Text;
    std::array<TPathEntry, PathCapacity + 1> Path{}; // entries 1..3000; 0 unused
    int32_t PathCount = 0;
    int32_t PendingCommand = 0; // above 1000: dispatched before Command
};

// Only entry 0 is live.
extern std::array<TStatusRecord, 1> StatusStack;

constexpr int StoryLineCapacity = 50;

// The story panel.
struct TActiveStory {
    bool Shown = false;
    int32_t PanelState = 0; // 1 panel up, 2 slid down (ticker strip)
    ShortString Title;
    std::string Text; // the whole text last given to SetStoryText
    std::array<ShortString, StoryLineCapacity> Lines{};
    int32_t FirstLine = 0;
    int32_t LineCount = 0;
    int32_t ScrollOffset = 0;
};

extern TActiveStory ActiveStory;

// Fills ActiveStory from a title and a text (CP936 bytes). Mode 0 cuts every
// w bytes, w = WidthPx div CharPx made even; mode 1 wraps at blanks within
// w characters. A cut inside a double-byte character is kept: the drawing
// drops the lone byte. Any other mode, or a width too small for one
// character, only sets Title and Text and empties the lines.
void SetStoryText(std::string_view Title, std::string_view Text, int32_t Mode, int32_t WidthPx,
                  int32_t CharPx);
void HideStory();
void ResetStatus();

// Step overlay records. Their byte layouts are those of the programme files.
struct TStepHighlight { // 24 bytes
    int32_t Id = 0;     // constellation 1..100, or asterism number + 200
    int32_t ShowName = 0;
    int32_t ShowLines = 0;
    int32_t ShowStarNames = 0;
    int32_t ShowBayer = 0;
    int32_t ShowBoundary = 0;
};

struct TSelConstFlags { // 24 bytes; Id is not read
    int32_t Id = 0;
    int32_t ShowName = 0;
    int32_t ShowLines = 0;
    int32_t ShowStarNames = 0;
    int32_t ShowBayer = 0;
    int32_t ShowBoundary = 0;
};

struct TStepMark { // 532 bytes
    int32_t Star = 0;
    int32_t WithCircle = 0;
    int32_t WithText = 0;
    int32_t WithName = 0;
    int32_t Reserved1 = 0;
    ShortString Text;
    std::array<uint8_t, 256> Reserved2{};
};

struct TStepLine { // 12 bytes
    int32_t StarA = 0;
    int32_t StarB = 0;
    int32_t Color = 0; // COLORREF: red in the low byte
};

constexpr int LabelStarCapacity = 20;

struct TStepLabel { // 340 bytes
    std::array<int32_t, LabelStarCapacity> Stars{};
    int32_t Count = 0;
    ShortString Text;
};

constexpr int StepHighlightCapacity = 20;
constexpr int StepMarkCapacity = 50;
constexpr int StepLineCapacity = 50;
constexpr int StepLabelCapacity = 20;

// Counts always lie within the capacities: the programme loader clamps the
// counts it reads. Star numbers are not checked here; the drawing skips those
// outside 1..StarCount.
extern std::array<TStepHighlight, StepHighlightCapacity> StepHighlights;
extern std::array<TStepMark, StepMarkCapacity> StepMarks;
extern std::array<TStepLine, StepLineCapacity> StepLines;
extern std::array<TStepLabel, StepLabelCapacity> StepLabels;
extern int32_t StepHighlightCount, StepMarkCount, StepLineCount, StepLabelCount;
extern TSelConstFlags SelConstFlags;

// Kind 1 lines, 2 Bayer letters, 3 name, 4 star names of constellation Id;
// kind 5 asterism number Id (1..400).
bool IsStepHighlighted(int32_t Kind, int32_t Id);

void InitUnitPublic();
void DoneUnitPublic();

// Field-by-field record I/O of the overlay records.
namespace overlay {
void Read(ByteReader& r, TStepHighlight& h);
void Read(ByteReader& r, TSelConstFlags& f);
void Read(ByteReader& r, TStepMark& m);
void Read(ByteReader& r, TStepLine& l);
void Read(ByteReader& r, TStepLabel& l);
void Write(ByteWriter& w, const TStepHighlight& h);
void Write(ByteWriter& w, const TSelConstFlags& f);
void Write(ByteWriter& w, const TStepMark& m);
void Write(ByteWriter& w, const TStepLine& l);
void Write(ByteWriter& w, const TStepLabel& l);
} // namespace overlay
