// The ".shw" record layout, shared by the player and the programme compiler.
#include "UnitLecture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int64_t kDateLimit = lecture::DateLimit;
// City indexes from 0 to 800 are kept; any other value becomes 0 below.
constexpr int32_t kCityCapacity = 800;

int32_t ClampCount(int32_t n, int32_t capacity) {
    return std::clamp(n, 0, capacity);
}

// Widening to 64 bits lets the bound ±DateLimit be compared without overflow. Only the range is
// enforced here, not calendar validity.
int32_t ClampDate(int32_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kDateLimit, kDateLimit));
}

// A finite angle of ordinary size is kept bit for bit.
double SaneAngle(double a) {
    // NaN and infinities become 0.
    if (!std::isfinite(a)) return 0;
    // Only angles beyond ±4π are reduced, keeping their sign; for example, 20 becomes about 1.15,
    // which is 20 − 3·2π.
    if (std::fabs(a) > 2 * kTwoPi) return std::fmod(a, kTwoPi);
    return a;
}

// Nothing lies past a pole: a move toward it would stop there and never
// arrive, and the settings store takes no such latitude.
double SaneElevation(double a) {
    return std::clamp(SaneAngle(a), -std::numbers::pi / 2, std::numbers::pi / 2);
}

} // namespace

namespace lecture {

// The accepted ranges are 1–111, 201–600 and 1001–1100.
bool NamesObject(int32_t id) {
    return (id >= 1 && id <= 111) || (id >= 201 && id <= 600) || (id >= 1001 && id <= 1100);
}

// This is a narrower set than NamesObject: 101–111 and 1001–1100 are excluded.
bool NamesSelectable(int32_t id) {
    return (id >= 1 && id <= 100) || (id >= 201 && id <= 600);
}

// Fields are read in exactly the order WriteStep writes them. Every array slot is read whatever
// the counts say, so the counts never move where the next step begins.
void ReadStep(ByteReader& r, TLectureStep& s) {
    r.field(s.ApplyOverlay);
    r.field(s.HasText);
    r.field(s.ApplyView);
    r.field(s.ApplyDisplay);
    r.field(s.HighlightCount);
    r.field(s.MarkCount);
    r.field(s.LineCount);
    r.field(s.LabelCount);
    // Unused slots past each count are still read, and must be, to keep the file position right.
    for (auto& h : s.Highlights) overlay::Read(r, h);
    for (auto& m : s.Marks) overlay::Read(r, m);
    for (auto& l : s.Lines) overlay::Read(r, l);
    for (auto& l : s.Labels) overlay::Read(r, l);
    r.field(s.Caption);
    for (auto& t : s.TextLines) r.field(t);
    r.field(s.TextLineCount);
    r.field(s.Year);
    r.field(s.Month);
    r.field(s.Day);
    r.field(s.Hour);
    r.field(s.Minute);
    r.field(s.Reserved1);
    r.field(s.Longitude);
    r.field(s.Latitude);
    r.field(s.City);
    r.field(s.Reserved2);
    r.field(s.ViewAzimuth);
    r.field(s.ViewAltitude);
    r.field(s.Reserved3);
    r.field(s.DisplayFlags);
    r.field(s.StarLimit);
    r.field(s.Ticks);
    r.field(s.Transitions);
    r.field(s.TimeStepUnit);
    r.field(s.TimeStepAmount);
    r.field(s.AutoTrack);
    r.bytes(s.Reserved4.data(), s.Reserved4.size());
    r.field(s.TargetId);
    r.field(s.SelectedId);
    overlay::Read(r, s.SelConstFlags);
}

// This must stay field for field in step with ReadStep, or every later step and the header would
// be read from the wrong offset.
void WriteStep(ByteWriter& w, const TLectureStep& s) {
    w.field(s.ApplyOverlay);
    w.field(s.HasText);
    w.field(s.ApplyView);
    w.field(s.ApplyDisplay);
    w.field(s.HighlightCount);
    w.field(s.MarkCount);
    w.field(s.LineCount);
    w.field(s.LabelCount);
    for (const auto& h : s.Highlights) overlay::Write(w, h);
    for (const auto& m : s.Marks) overlay::Write(w, m);
    for (const auto& l : s.Lines) overlay::Write(w, l);
    for (const auto& l : s.Labels) overlay::Write(w, l);
    w.field(s.Caption);
    for (const auto& t : s.TextLines) w.field(t);
    w.field(s.TextLineCount);
    w.field(s.Year);
    w.field(s.Month);
    w.field(s.Day);
    w.field(s.Hour);
    w.field(s.Minute);
    w.field(s.Reserved1);
    w.field(s.Longitude);
    w.field(s.Latitude);
    w.field(s.City);
    w.field(s.Reserved2);
    w.field(s.ViewAzimuth);
    w.field(s.ViewAltitude);
    w.field(s.Reserved3);
    w.field(s.DisplayFlags);
    w.field(s.StarLimit);
    w.field(s.Ticks);
    w.field(s.Transitions);
    w.field(s.TimeStepUnit);
    w.field(s.TimeStepAmount);
    w.field(s.AutoTrack);
    w.bytes(s.Reserved4.data(), s.Reserved4.size());
    w.field(s.TargetId);
    w.field(s.SelectedId);
    overlay::Write(w, s.SelConstFlags);
}

// Counts are clamped to the array capacities so loops driven by them stay in bounds. Label counts
// are clamped in every slot, used or not.
void SanitizeStep(TLectureStep& s) {
    s.HighlightCount = ClampCount(s.HighlightCount, StepHighlightCapacity);
    s.MarkCount = ClampCount(s.MarkCount, StepMarkCapacity);
    s.LineCount = ClampCount(s.LineCount, StepLineCapacity);
    s.LabelCount = ClampCount(s.LabelCount, StepLabelCapacity);
    for (TStepLabel& l : s.Labels) l.Count = ClampCount(l.Count, LabelStarCapacity);
    s.TextLineCount = ClampCount(s.TextLineCount, StepTextLineCapacity);
    // Dates are only bounded here; an impossible date such as month 0 is left for the caller to
    // carry into a real one.
    s.Year = ClampDate(s.Year);
    s.Month = ClampDate(s.Month);
    s.Day = ClampDate(s.Day);
    s.Hour = ClampDate(s.Hour);
    s.Minute = ClampDate(s.Minute);
    s.Longitude = SaneAngle(s.Longitude);
    // Latitude and view altitude go through SaneElevation, which also caps them at ±π/2.
    s.Latitude = SaneElevation(s.Latitude);
    s.ViewAzimuth = SaneAngle(s.ViewAzimuth);
    s.ViewAltitude = SaneElevation(s.ViewAltitude);
    if (s.City < 0 || s.City > kCityCapacity) s.City = 0;
    // An id outside its ranges becomes 0.
    if (!NamesObject(s.TargetId)) s.TargetId = 0;
    if (!NamesSelectable(s.SelectedId)) s.SelectedId = 0;
}

// The first byte is the letter. For 'R', the title, line count and lines come before the step
// count and steps; for any other letter the steps come first. The player's layout finder reads
// back only 'F' and 'R'.
std::vector<uint8_t> WriteProgram(char Letter, std::string_view Title,
                                  const std::vector<ShortString>& Lines,
                                  const std::vector<TLectureStep>& Steps) {
    ByteWriter w;
    // Only the letter's low byte is stored.
    w.field(static_cast<uint8_t>(Letter));
    auto header = [&] {
        w.field(ShortString(Title));
        w.field(static_cast<int32_t>(Lines.size()));
        for (const ShortString& l : Lines) w.field(l);
    };
    auto steps = [&] {
        w.field(static_cast<int32_t>(Steps.size()));
        for (const TLectureStep& s : Steps) WriteStep(w, s);
    };
    if (Letter == 'R') {
        header();
        steps();
    } else {
        steps();
        header();
    }
    // The finished buffer is moved out rather than copied.
    return std::move(w.data());
}

} // namespace lecture
