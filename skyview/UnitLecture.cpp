/*
 * Loads and plays a programme, a file of steps that each hold a date and time, a place, a view
 * direction, display flags and overlays. LoadProgram reads the whole file and LoadHeader only its
 * title and text lines; a leading 'F' or 'R' byte picks which comes first. ApplyStep copies one
 * step into the global SkyModel and the overlay state, and Seek and NextStep choose which step.
 * TickStep runs once per tick: it counts down the step's ticks, then moves time, view and place
 * toward the next step one unit or degree at a time, tracked by the shared TimeDone, ViewDone and
 * PlaceDone flags that ApplyStep clears. The user's time zone is held while steps at listed cities
 * change it, and RestoreUserTimeZone gives it back.
 */
#include "UnitLecture.h"

#include "FilePath.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitStar.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <optional>

TLecture* Lecture = nullptr;
bool TimeDone = false;
bool ViewDone = false;
bool PlaceDone = false;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180;
constexpr double kDeg359 = 359 * kDegree;
constexpr double kHalfPi = std::numbers::pi / 2;

constexpr int64_t kDateLimit = lecture::DateLimit;

constexpr int32_t cmdProgramStep = 3002;

// Converts on the first call and keeps the result in the caller's static string; because an empty
// cache means "not yet converted", a conversion that yields nothing is redone on every call.
const std::string& Cp936(const char* utf8, std::string& cache) {
    if (cache.empty()) cache = rtl::Utf8ToCp936(utf8);
    return cache;
}

const std::string& UnknownTitle() {
    static std::string text;
    return Cp936("未知格式", text);
}

const std::string& UnknownMessage() {
    static std::string text;
    return Cp936("    您所读取的文件为未知的格式，可能为新版本《Qorvane》的天文节目格式，"
                 "请访问Tavrin工作室网站并下载最新版本的《Qorvane》。",
                 text);
}

// Negative counts become zero as well as oversized ones being cut to the capacity.
int32_t ClampCount(int32_t n, int32_t capacity) {
    return std::clamp(n, 0, capacity);
}

// Rounds toward negative infinity, unlike the / operator: FloorDiv(-7, 2) gives q = -3, the
// remainder is nonzero and the signs differ, so the result is -4. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian day count of a date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March so that the leap day falls at the end of a year; January and
    // February belong to the year before. Traced for 1970-01-01: y = 1969, era 4, yoe 369, doy
    // 306, doe 135080, and 584388 + 135080 - 719468 gives day 0.
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    // Day of the year counted from 1 March: March is month 0 here and February month 11, so
    // February 1 gives (153 * 11 + 2) / 5 = 337.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: day 0 gives 1970-01-01. An era is 146097 days, which is 400
// Gregorian years.
void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    // The three subtracted and added terms remove the leap days of the 4-, 100- and 400-year
    // cycles before dividing by 365.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// Gives the distance from current to target going the increasing way, in [0, 2π]. For example,
// target 0.1 and current 6.2 give -6.1, plus 2π ≈ 0.183.
double DistanceWrapped(double target, double current) {
    double d = target - current;
    if (!std::isfinite(d)) return 0; // nowhere to go: counts as there
    // Reducing large differences first keeps the two loops below to a pass or two, whatever the
    // size of the input.
    if (std::fabs(d) > 2 * kTwoPi) d = std::fmod(d, kTwoPi);
    while (d < 0) d += kTwoPi;
    while (d > kTwoPi) d -= kTwoPi;
    return d;
}

// One degree toward (targetAround, targetUpDown), turning the first axis the
// shorter way before the second. lowerClamp is applied after moving down.
int MoveToward(double& around, double& upDown, double targetAround, double targetUpDown,
               double lowerClamp) {
    // Only one axis moves per call. A wrapped distance of at most π turns the first axis upward
    // and a larger one turns it downward; a distance within one degree of either side counts as
    // arrived. The codes 201, 203, 204 and 202 name the direction moved, and 0 means both axes are
    // within a degree.
    double d = DistanceWrapped(targetAround, around);
    if (d > kDegree && d <= kPi) {
        around += kDegree;
        if (around > kTwoPi) around -= kTwoPi;
        return 201;
    }
    if (d > kPi && d < kDeg359) {
        around -= kDegree;
        if (around < 0) around += kTwoPi;
        return 203;
    }
    double a = upDown - targetUpDown;
    if (a > kDegree) {
        upDown -= kDegree;
        if (upDown <= lowerClamp) upDown = lowerClamp;
        return 204;
    }
    if (a < -kDegree) {
        upDown += kDegree;
        if (upDown >= kHalfPi) upDown = kHalfPi;
        return 202;
    }
    return 0;
}

// The user's own time zone while a programme tells its clock times in the
// zones of its cities.
bool userZoneHeld = false;
// Meaningful only while userZoneHeld is set.
int32_t userZone = 0;

// A step at a city of the list tells its clock time in that city's zone;
// one at a typed place in the user's.
void UseZoneOfStepPlace(int32_t city) {
    // Only the first call of a programme captures the zone, so a city's zone set by an earlier
    // step is never taken for the user's. A city of 0 or beyond CityCount uses the user's zone.
    TCorvela& m = *SkyModel;
    if (!userZoneHeld) {
        userZone = m.TimeZone;
        userZoneHeld = true;
    }
    m.TimeZone = city >= 1 && city <= CityCount ? Cities[city].TimeZone : userZone;
}

// Aims the view at the tracked object where it stands at the model's time
// now, not where the last frame saw it.
void AimAtTarget() {
    // Update first recomputes the target's position for the current time. Azimuth comes from the
    // target's x and y; altitude comes from its horizontal distance and z.
    TCorvela& m = *SkyModel;
    m.Update();
    m.ViewAzimuth = static_cast<double>(Norm2Pi(AngleOf(m.TargetX, m.TargetY)));
    m.ViewAltitude = static_cast<double>(
        NormPi(AngleOf(std::sqrt(m.TargetX * m.TargetX + m.TargetY * m.TargetY), m.TargetZ)));
}

void ReadHeader(ByteReader& r, TLecture& l) {
    r.field(l.Title);
    int32_t m = l.LineCount; // an unreadable count leaves it as it was
    r.field(m);
    // Lines are 256 bytes on disk. For example, a count of 14 against a capacity of 10 reads 10
    // lines and skips 4 × 256 bytes; a negative count keeps nothing and skips nothing.
    int32_t kept = ClampCount(m, LectureHeaderLineCapacity);
    l.LineCount = kept;
    for (int32_t i = 1; i <= kept; ++i) r.field(l.Lines[i]);
    // Lines beyond the ten the player holds are passed over.
    if (m > kept) r.skip(static_cast<size_t>(m - kept) * 256);
}

// The step count of a file, or -1 for a file to refuse. A count larger than
// the rest of the file can hold is cut to what it can.
int32_t ReadStepCount(ByteReader& r) {
    int32_t n = 0;
    r.field(n);
    if (n < 0) return -1;
    // Rounded up, so a last step only partly present still counts: 250 bytes left with 100-byte
    // steps allow 3.
    size_t fits = (r.remaining() + LectureStepSize - 1) / LectureStepSize;
    if (static_cast<size_t>(n) > fits) n = static_cast<int32_t>(fits);
    return n;
}

void SetUnknownFormat(TLecture& l) {
    l.Title = UnknownTitle();
    l.LineCount = 1;
    l.Lines[1] = UnknownMessage();
}

// Steps is indexed from 1, and slot 0 stays unused, hence n + 1 entries. Each step is sanitized as
// soon as it is read.
void ReadSteps(ByteReader& r, TLecture& l, int32_t n) {
    l.Steps.resize(static_cast<size_t>(n) + 1);
    l.StepCount = n;
    l.CurrentStep = 0;
    for (int32_t i = 1; i <= n; ++i) {
        lecture::ReadStep(r, l.Steps[i]);
        lecture::SanitizeStep(l.Steps[i]);
    }
}

// The whole programme file; nothing when there is no such file.
std::optional<std::vector<uint8_t>> ReadProgramFile(std::string_view FileName) {
    // When the file is missing or not a regular file, both loaders return and leave the lecture as
    // it was.
    std::filesystem::path path = rtl::MapFileName(FileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return rtl::ReadWholeFile(path);
}

} // namespace

// In an 'F' file the steps come before the header; in an 'R' file the header comes first. Any
// other letter, or a negative count, replaces the header with the unknown-format text and leaves
// only the unused slot 0 of the steps.
void TLecture::LoadProgram(std::string_view FileName) {
    std::optional<std::vector<uint8_t>> bytes = ReadProgramFile(FileName);
    if (!bytes) return;
    ByteReader r(*bytes);
    uint8_t letter = 0;
    r.field(letter);

    int32_t n = -1;
    if (letter == 'F') {
        n = ReadStepCount(r);
        if (n >= 0) {
            ReadSteps(r, *this, n);
            ReadHeader(r, *this);
            return;
        }
    } else if (letter == 'R') {
        ReadHeader(r, *this);
        n = ReadStepCount(r);
        if (n >= 0) {
            ReadSteps(r, *this, n);
            return;
        }
    }
    SetUnknownFormat(*this);
    StepCount = 0;
    CurrentStep = 0;
    Steps.resize(1);
}

void TLecture::LoadHeader(std::string_view FileName) {
    std::optional<std::vector<uint8_t>> bytes = ReadProgramFile(FileName);
    if (!bytes) return;
    ByteReader r(*bytes);
    uint8_t letter = 0;
    r.field(letter);

    // Steps are skipped rather than read, and only the header is kept. On refusal, only the header
    // is replaced and the steps stay as they were.
    if (letter == 'F') {
        int32_t n = ReadStepCount(r);
        if (n >= 0) {
            r.skip(static_cast<size_t>(n) * LectureStepSize);
            StepCount = 0;
            Steps.resize(1);
            CurrentStep = 0;
            ReadHeader(r, *this);
            return;
        }
    } else if (letter == 'R') {
        ReadHeader(r, *this);
        StepCount = 0;
        Steps.resize(1);
        return;
    }
    SetUnknownFormat(*this);
}

// With Force set, all three groups are applied whatever the step's own flags say; Seek passes true
// and NextStep passes false. The tracking flag, target and tick count are always taken, and the
// three done flags are cleared so that TickStep starts each transition afresh.
void TLecture::ApplyStep(int32_t N, bool Force) {
    if (N < 1 || N > StepCount || static_cast<size_t>(N) >= Steps.size()) return;
    const TLectureStep& s = Steps[N];
    TCorvela& m = *SkyModel;
    if (Force || s.ApplyView) {
        m.Year = s.Year;
        m.Month = s.Month;
        m.Day = s.Day;
        m.Hour = s.Hour;
        m.Minute = s.Minute;
        m.Longitude = s.Longitude;
        m.Latitude = s.Latitude;
        m.ViewAzimuth = s.ViewAzimuth;
        m.ViewAltitude = s.ViewAltitude;
        m.City = s.City;
        UseZoneOfStepPlace(s.City);
    }
    if (Force || s.ApplyDisplay) {
        m.DisplayFlags = s.DisplayFlags;
        m.StarLimit = s.StarLimit;
    }
    if (Force || s.ApplyOverlay) {
        // Counts are clamped again for steps that did not come from a file.
        StepHighlightCount = ClampCount(s.HighlightCount, StepHighlightCapacity);
        StepMarkCount = ClampCount(s.MarkCount, StepMarkCapacity);
        StepLineCount = ClampCount(s.LineCount, StepLineCapacity);
        StepLabelCount = ClampCount(s.LabelCount, StepLabelCapacity);
        StepHighlights = s.Highlights;
        StepMarks = s.Marks;
        StepLines = s.Lines;
        StepLabels = s.Labels;
        // The star count of each label is clamped to its own capacity as well.
        for (TStepLabel& l : StepLabels) l.Count = ClampCount(l.Count, LabelStarCapacity);
        m.SelectedId = s.SelectedId;
        // The stored constellation flags are taken only when the step selects something.
        if (s.SelectedId > 0) SelConstFlags = s.SelConstFlags;
    }
    m.AutoTrack = s.AutoTrack != 0;
    m.TargetId = s.TargetId;
    TicksLeft = s.Ticks;
    TimeDone = false;
    ViewDone = false;
    PlaceDone = false;
}

void TLecture::Seek(int32_t Delta) {
    if (StepCount <= 0) return;
    // Adding in 64 bits keeps CurrentStep + Delta from overflowing. For example, step 3 with Delta
    // -5 gives -2, so CurrentStep becomes 0 while step 1 is shown.
    int64_t step = int64_t{CurrentStep} + Delta;
    if (step <= 0) {
        CurrentStep = 0;
        ApplyStep(1, true);
        return;
    }
    CurrentStep =
        static_cast<int32_t>(std::min<int64_t>(step, std::numeric_limits<int32_t>::max()));
    ApplyStep(CurrentStep, true);
    // Aiming comes after the step is applied, so the view points at the target as of the step's
    // new time.
    if (SkyModel->AutoTrack) AimAtTarget();
}

void TLecture::NextStep() {
    // Saturates at the int32 maximum. The step is applied only in the parts its flags ask for.
    if (CurrentStep < std::numeric_limits<int32_t>::max()) ++CurrentStep;
    ApplyStep(CurrentStep, false);
}

// Returns true when the caller may go on to the next step. Step 0 returns true at once, and the
// last step returns false because it has nothing to move toward. Only once TicksLeft reaches zero
// does a transition run. Bits 1, 2 and 4 of Transitions select time, view and place; a cleared bit
// counts that part as done, and each part repeats on later ticks until it is done.
bool TLecture::TickStep() {
    if (StepCount <= 0) return false;
    if (CurrentStep <= 0) return true;
    if (CurrentStep >= StepCount || static_cast<size_t>(CurrentStep) + 1 >= Steps.size())
        return false;
    if (TicksLeft > std::numeric_limits<int32_t>::min()) --TicksLeft;
    if (TicksLeft > 0) return false;

    const TLectureStep& s = Steps[CurrentStep];
    const TLectureStep& t = Steps[CurrentStep + 1];
    TCorvela& m = *SkyModel;

    if (!(s.Transitions & 1)) {
        TimeDone = true;
    } else if (!TimeDone) {
        AddTimeStep(m.Year, m.Month, m.Day, m.Hour, m.Minute, s.TimeStepUnit, s.TimeStepAmount);
        if (m.AutoTrack) AimAtTarget();
        long double d = DayNumber(m.Year, m.Month, m.Day, m.Hour, m.Minute, 0);
        long double e = DayNumber(t.Year, t.Month, t.Day, t.Hour, t.Minute, 0);
        // Comparing day numbers lets an overshoot count as arrival: 7-minute steps toward a time
        // 10 minutes ahead arrive on the second tick, at 14 minutes.
        TimeDone = (s.TimeStepAmount > 0 && d >= e) || (s.TimeStepAmount < 0 && d <= e);
    }

    if (!(s.Transitions & 2)) {
        ViewDone = true;
    } else if (!ViewDone) {
        ViewDone = MoveViewToward(t.ViewAzimuth, t.ViewAltitude) == 0;
    }

    if (!(s.Transitions & 4)) {
        PlaceDone = true;
    } else if (!PlaceDone) {
        int r = MovePlaceToward(t.Longitude, t.Latitude);
        PlaceDone = r == 0;
        // Once the place leaves a listed city, the city number is cleared.
        if (r != 0) m.City = 0;
    }
    return TimeDone && ViewDone && PlaceDone;
}

int MoveViewToward(double Azimuth, double Altitude) {
    TCorvela& m = *SkyModel;
    // With the ground shown, the view stops at the horizon instead of going below it.
    double lower = (m.DisplayFlags & dfGround) ? 0.0 : -kHalfPi;
    return MoveToward(m.ViewAzimuth, m.ViewAltitude, Azimuth, Altitude, lower);
}

int MovePlaceToward(double Longitude, double Latitude) {
    TCorvela& m = *SkyModel;
    // The place has no ground: a latitude stops only at the south pole.
    return MoveToward(m.Longitude, m.Latitude, Longitude, Latitude, -kHalfPi);
}

void AddTimeStep(int32_t& Year, int32_t& Month, int32_t& Day, int32_t& Hour, int32_t& Minute,
                 int32_t Unit, int32_t Amount) {
    // 64-bit and closed-form: the same results as carrying one unit at a
    // time, in constant time for any amount.
    int64_t year = Year, month = Month, day = Day, hour = Hour, minute = Minute;
    // Unit 1 adds minutes, 2 days and 3 years; any other unit adds nothing but still normalizes.
    // For example, 31 Jan 23:50 plus 20 minutes gives minute 70, then hour 24, then day 32, which
    // counts from 1 January to 1 February 00:10. Likewise 2024-02-29 plus one year gives 2025 with
    // day 29 from 1 February, which is 1 March.
    if (Unit == 1)
        minute += Amount;
    else if (Unit == 2)
        day += Amount;
    else if (Unit == 3)
        year += Amount;

    hour += FloorDiv(minute, 60);
    minute -= FloorDiv(minute, 60) * 60;
    day += FloorDiv(hour, 24);
    hour -= FloorDiv(hour, 24) * 24;
    // A month outside 1..12 (only a programme file can give one) is carried
    // into the year first, so that the month lengths are always known.
    year += FloorDiv(month - 1, 12);
    month -= FloorDiv(month - 1, 12) * 12;
    CivilFromDays(DaysFromCivil(year, month, 1) + (day - 1), year, month, day);

    // Only the year can leave the range here; month, day, hour and minute are already normal.
    Year = static_cast<int32_t>(std::clamp(year, -kDateLimit, kDateLimit));
    Month = static_cast<int32_t>(month);
    Day = static_cast<int32_t>(day);
    Hour = static_cast<int32_t>(hour);
    Minute = static_cast<int32_t>(minute);
}

void RestoreUserTimeZone() {
    // Clearing the hold lets the next programme capture the zone afresh.
    if (!userZoneHeld) return;
    SkyModel->TimeZone = userZone;
    userZoneHeld = false;
}

void StartProgramStatus() {
    TStatusRecord& s = StatusStack[0];
    s.PendingCommand = 0;
    s.Command = cmdProgramStep;
    s.PathCount = 0;
    s.State = 2;
    s.Period = 1;
    // Slot 0 of the status stack now runs the programme-step command, with a period of one tick,
    // under the programme's title.
    s.Text = Lecture->Title;
}

void FillStoryFromStep(int32_t N, int32_t WidthPx, int32_t CharPx) {
    const TLecture& l = *Lecture;
    TActiveStory& a = ActiveStory;
    // Step 0, or a number outside the steps, shows the programme's own title and header lines.
    if (N > l.StepCount || static_cast<size_t>(std::max(N, 0)) >= l.Steps.size()) N = 0;
    if (N < 0) N = 0;
    a.Title = N == 0 ? l.Title : l.Steps[N].Caption;
    // Every line is cleared first, so a shorter story keeps none of the previous one's lines.
    for (ShortString& line : a.Lines) line = std::string_view();

    const ShortString* first;
    int32_t count;
    if (N == 0) {
        first = &l.Lines[1];
        count = ClampCount(l.LineCount, LectureHeaderLineCapacity);
    } else {
        first = &l.Steps[N].TextLines[0];
        count = ClampCount(l.Steps[N].TextLineCount, StepTextLineCapacity);
    }
    a.Text.clear();
    for (int32_t i = 0; i < count; ++i) a.Text += first[i].view();

    int64_t w = CharPx > 0 ? WidthPx / CharPx : 0;
    // The width in bytes is rounded down to even. For example, 500 px at 8 px per character gives
    // 62, so a 130-byte line is cut at 0, 62 and 124 into three pieces. A line of exactly 124
    // bytes also gets an empty third piece. When the width is under 2, the lines stay empty and
    // FirstLine and LineCount are left as they were.
    if (w % 2 != 0) w -= 1;
    if (w < 2) return;
    int32_t filled = 0;
    for (int32_t i = 0; i < count && filled < StoryLineCapacity; ++i) {
        std::string_view source = first[i].view();
        int64_t length = static_cast<int64_t>(source.size());
        int64_t pieces = std::min<int64_t>(length / w + 1, StoryLineCapacity);
        for (int64_t j = 0; j < pieces && filled < StoryLineCapacity; ++j) {
            int64_t from = j * w;
            a.Lines[filled++] = from < length ? source.substr(from, w) : std::string_view();
        }
    }
    a.FirstLine = 0;
    a.LineCount = filled;
}

void InitUnitLecture() {
    // The object is created once and later reset in place, so holders of the pointer stay valid.
    // The held zone is dropped without being restored.
    if (!Lecture) Lecture = new TLecture();
    userZoneHeld = false;
    *Lecture = TLecture();
    Lecture->Title = rtl::Utf8ToCp936("新节目");
    Lecture->LineCount = 0;
    Lecture->Author = rtl::Utf8ToCp936("制作：Tavrin工作室");
}

void DoneUnitLecture() {
    delete Lecture;
    Lecture = nullptr;
}
