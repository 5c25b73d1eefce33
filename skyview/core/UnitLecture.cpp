#include "UnitLecture.h"

#include "FilePath.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitStar.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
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

// What a refused file leaves in the player: a title and one line (UTF-8).
struct TRefusal {
    const char* Title;
    const char* Line;
};

constexpr TRefusal UnknownFormat{
    "未知格式", "    您所读取的文件为未知的格式，可能为新版本《Qorvane》的天文节目格式，"
                "请访问Tavrin工作室网站并下载最新版本的《Qorvane》。"};
constexpr TRefusal TooLarge{"文件过大",
                            "    这个天文节目文件超过64MB，不是能播放的节目文件，没有读取。"};
constexpr TRefusal Missing{"找不到文件", "    找不到这个天文节目文件，它可能已被移走或删除。"};

int32_t ClampCount(int32_t n, int32_t capacity) {
    return std::clamp(n, 0, capacity);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian day count of a date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

double DistanceWrapped(double target, double current) {
    double d = target - current;
    if (!std::isfinite(d)) return 0; // nowhere to go: counts as there
    if (std::fabs(d) > 2 * kTwoPi) d = std::fmod(d, kTwoPi);
    while (d < 0) d += kTwoPi;
    while (d > kTwoPi) d -= kTwoPi;
    return d;
}

// One degree toward (targetAround, targetUpDown), turning the first axis the
// shorter way before the second. lowerClamp is applied after moving down.
// Where a clamp holds the second axis in place it can get no nearer: that
// counts as arrived, so that a move toward a target past it ends.
int MoveToward(double& around, double& upDown, double targetAround, double targetUpDown,
               double lowerClamp) {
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
        double down = upDown - kDegree;
        if (down <= lowerClamp) down = lowerClamp;
        if (down == upDown) return 0;
        upDown = down;
        return 204;
    }
    if (a < -kDegree) {
        double up = upDown + kDegree;
        if (up >= kHalfPi) up = kHalfPi;
        if (up == upDown) return 0;
        upDown = up;
        return 202;
    }
    return 0;
}

// A setting of the user's that a programme overrides, held from the
// programme's first override until the programme is left.
struct TUserSetting {
    bool Held = false;
    int32_t Value = 0;
    void Hold(int32_t current) {
        if (Held) return;
        Value = current;
        Held = true;
    }
};

// The user's own time zone while a programme tells its clock times in the
// zones of its cities, and faint limit while it shows its own.
TUserSetting userZone, userLimit;

// A step at a city of the list tells its clock time in that city's zone;
// one at a typed place in the user's.
void UseZoneOfStepPlace(int32_t city) {
    TCorvela& m = *SkyModel;
    userZone.Hold(m.TimeZone);
    m.TimeZone = city >= 1 && city <= CityCount ? Cities[city].TimeZone : userZone.Value;
}

void UseStarLimitOfStep(int32_t limit) {
    TCorvela& m = *SkyModel;
    userLimit.Hold(m.StarLimit);
    m.StarLimit = limit;
}

// Aims the view at the tracked object where it stands at the model's time
// now, not where the last frame saw it.
void AimAtTarget() {
    TCorvela& m = *SkyModel;
    m.Update();
    m.ViewAzimuth = static_cast<double>(Norm2Pi(AngleOf(m.TargetX, m.TargetY)));
    m.ViewAltitude = static_cast<double>(
        NormPi(AngleOf(std::sqrt(m.TargetX * m.TargetX + m.TargetY * m.TargetY), m.TargetZ)));
}

// Far more than any real programme (well over a thousand steps); larger files
// are refused unread.
constexpr uint64_t kProgramSizeLimit = uint64_t{64} << 20;
constexpr size_t kHeaderFixed = 256 + 4; // title, line count
constexpr size_t kLineSize = 256;

// Where the parts of a programme file lie, found from its counts and its
// size before anything of the player changes. Not Whole for an unknown
// letter, a negative count, or a file that ends inside its header or a step.
struct TProgramLayout {
    bool Whole = false;
    bool StepsFirst = false;
    int32_t StepCount = 0, LineCount = 0;
    uint64_t StepsAt = 0, HeaderAt = 0;
};

// Up to `length` bytes at `offset`; fewer where the file ends.
using TReadAt = std::function<std::vector<uint8_t>(uint64_t offset, size_t length)>;

TProgramLayout FindLayout(uint64_t size, const TReadAt& at) {
    TProgramLayout l;
    auto count = [&](uint64_t offset, int32_t& v) {
        std::vector<uint8_t> b = at(offset, 4);
        if (b.size() < 4) return false;
        ByteReader(b).field(v);
        return v >= 0;
    };
    std::vector<uint8_t> letter = at(0, 1);
    if (letter.empty()) return l;
    uint64_t end = 0;
    if (letter[0] == 'F') {
        l.StepsFirst = true;
        l.StepsAt = 5;
        if (!count(1, l.StepCount)) return l;
        l.HeaderAt = l.StepsAt + uint64_t(l.StepCount) * LectureStepSize;
        if (!count(l.HeaderAt + 256, l.LineCount)) return l;
        end = l.HeaderAt + kHeaderFixed + uint64_t(l.LineCount) * kLineSize;
    } else if (letter[0] == 'R') {
        l.HeaderAt = 1;
        if (!count(l.HeaderAt + 256, l.LineCount)) return l;
        uint64_t stepCountAt = l.HeaderAt + kHeaderFixed + uint64_t(l.LineCount) * kLineSize;
        if (!count(stepCountAt, l.StepCount)) return l;
        l.StepsAt = stepCountAt + 4;
        end = l.StepsAt + uint64_t(l.StepCount) * LectureStepSize;
    } else {
        return l;
    }
    l.Whole = end <= size;
    return l;
}

// The title and the header lines the player holds (lines beyond ten are
// passed over); false when the file gave less than the layout promised.
bool ReadHeader(const TProgramLayout& layout, const TReadAt& at, TLecture& l) {
    int32_t kept = ClampCount(layout.LineCount, LectureHeaderLineCapacity);
    size_t length = kHeaderFixed + size_t(kept) * kLineSize;
    std::vector<uint8_t> b = at(layout.HeaderAt, length);
    if (b.size() < length) return false;
    ByteReader r(b);
    r.field(l.Title);
    r.skip(4);
    l.LineCount = kept;
    for (int32_t i = 1; i <= kept; ++i) r.field(l.Lines[i]);
    return true;
}

void Refuse(TLecture& l, const TRefusal& why) {
    l.Title = rtl::Utf8ToCp936(why.Title);
    l.LineCount = 1;
    l.Lines[1] = rtl::Utf8ToCp936(why.Line);
}

// The file on disk, or nothing when there is none.
std::optional<std::filesystem::path> ProgramFile(std::string_view FileName) {
    std::filesystem::path path = rtl::MapFileName(FileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

uint64_t SizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

void DropSteps(TLecture& l) {
    l.StepCount = 0;
    l.Steps.resize(1);
}

} // namespace

// A file that is not there, too large, or not whole is refused with a title
// and one line that say so, and no steps: the player never shows a part of
// one programme under another's title.
void TLecture::LoadProgram(std::string_view FileName) {
    auto refuse = [this](const TRefusal& why) {
        Refuse(*this, why);
        DropSteps(*this);
        CurrentStep = 0;
    };
    std::optional<std::filesystem::path> path = ProgramFile(FileName);
    if (!path) return refuse(Missing);
    if (SizeOf(*path) > kProgramSizeLimit) return refuse(TooLarge);
    const std::vector<uint8_t> bytes = rtl::ReadFileStart(*path, kProgramSizeLimit);
    TReadAt at = [&bytes](uint64_t offset, size_t length) {
        if (offset >= bytes.size()) return std::vector<uint8_t>();
        auto from = bytes.begin() + static_cast<ptrdiff_t>(offset);
        return std::vector<uint8_t>(
            from, from + static_cast<ptrdiff_t>(std::min<uint64_t>(length, bytes.size() - offset)));
    };
    TProgramLayout layout = FindLayout(bytes.size(), at);
    if (!layout.Whole) return refuse(UnknownFormat);

    ByteReader r(bytes);
    r.seek(static_cast<size_t>(layout.StepsAt));
    std::vector<TLectureStep> steps(static_cast<size_t>(layout.StepCount) + 1);
    // Entry 0 stays empty. (No range adaptor: clang 14 cannot build them
    // over this standard library.)
    for (size_t k = 1; k < steps.size(); ++k) {
        TLectureStep& s = steps[k];
        lecture::ReadStep(r, s);
        lecture::SanitizeStep(s);
        // A date the calendar lacks (month or day 0, 31 April, 24:60) is
        // carried into the one it stands for, as the time steps carry.
        AddTimeStep(s.Year, s.Month, s.Day, s.Hour, s.Minute, 0, 0);
    }
    ReadHeader(layout, at, *this);
    Steps = std::move(steps);
    StepCount = layout.StepCount;
    CurrentStep = 0;
}

// Reads the counts and the header only, never the steps; refuses what the
// full load would refuse.
void TLecture::LoadHeader(std::string_view FileName) {
    std::optional<std::filesystem::path> path = ProgramFile(FileName);
    if (!path) return Refuse(*this, Missing);
    uint64_t size = SizeOf(*path);
    if (size > kProgramSizeLimit) return Refuse(*this, TooLarge);
    TReadAt at = [&path](uint64_t offset, size_t length) {
        return rtl::ReadFileRange(*path, offset, length);
    };
    TProgramLayout layout = FindLayout(size, at);
    TLecture header;
    if (!layout.Whole || !ReadHeader(layout, at, header)) return Refuse(*this, UnknownFormat);
    Title = header.Title;
    LineCount = header.LineCount;
    Lines = header.Lines;
    DropSteps(*this);
    if (layout.StepsFirst) CurrentStep = 0;
}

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
        UseStarLimitOfStep(s.StarLimit);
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
        for (TStepLabel& l : StepLabels) l.Count = ClampCount(l.Count, LabelStarCapacity);
        m.SelectedId = s.SelectedId;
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
    int64_t step = int64_t{CurrentStep} + Delta;
    if (step <= 0) {
        CurrentStep = 0;
        ApplyStep(1, true);
        return;
    }
    CurrentStep =
        static_cast<int32_t>(std::min<int64_t>(step, std::numeric_limits<int32_t>::max()));
    ApplyStep(CurrentStep, true);
    if (SkyModel->AutoTrack) AimAtTarget();
}

void TLecture::NextStep() {
    if (CurrentStep < std::numeric_limits<int32_t>::max()) ++CurrentStep;
    ApplyStep(CurrentStep, false);
}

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
        if (r != 0) m.City = 0;
    }
    return TimeDone && ViewDone && PlaceDone;
}

int MoveViewToward(double Azimuth, double Altitude) {
    TCorvela& m = *SkyModel;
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

    Year = static_cast<int32_t>(std::clamp(year, -kDateLimit, kDateLimit));
    Month = static_cast<int32_t>(month);
    Day = static_cast<int32_t>(day);
    Hour = static_cast<int32_t>(hour);
    Minute = static_cast<int32_t>(minute);
}

void LeaveProgrammeTimeZone() {
    // Date, time and place stay as the programme left them, and so does the
    // zone in force: even halfway between a city and a typed place, another
    // zone would turn the sky shown into another moment.
    userZone = {};
}

void LeaveProgrammeStarLimit() {
    if (userLimit.Held) SkyModel->StarLimit = userLimit.Value;
    userLimit = {};
}

void StartProgramStatus() {
    TStatusRecord& s = StatusStack[0];
    s.PendingCommand = 0;
    s.Command = cmdProgramStep;
    s.PathCount = 0;
    s.State = 2;
    s.Period = 1;
    s.Text = Lecture->Title;
}

void FillStoryFromStep(int32_t N, int32_t WidthPx, int32_t CharPx) {
    const TLecture& l = *Lecture;
    TActiveStory& a = ActiveStory;
    if (N > l.StepCount || static_cast<size_t>(std::max(N, 0)) >= l.Steps.size()) N = 0;
    if (N < 0) N = 0;
    a.Title = N == 0 ? l.Title : l.Steps[N].Caption;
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
    if (!Lecture) Lecture = new TLecture();
    userZone = {};
    userLimit = {};
    *Lecture = TLecture();
    Lecture->Title = rtl::Utf8ToCp936("新节目");
    Lecture->LineCount = 0;
    Lecture->Author = rtl::Utf8ToCp936("制作：Tavrin工作室");
}

void DoneUnitLecture() {
    delete Lecture;
    Lecture = nullptr;
}
