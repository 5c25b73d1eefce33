/*
 * Tests of the programme player: the byte layout of one step record, loading and previewing
 * programme files in their F and R layouts, and refusing, clamping or carrying damaged values. It
 * also covers applying a step to the shared SkyModel, seeking and ticked play through
 * ProgrammeDriver, and each step's time zone. The Player fixture resets SkyModel and the step
 * overlay globals to one known state before each test. Installed or loaded steps sit at
 * Steps[1..StepCount], and the tests move through them with Seek, TickStep, NextStep and
 * ProgrammeDriver::Tick. Tests without the fixture check AddTimeStep's date carries on their own.
 */
#include "ProgrammeDriver.h"
#include "RecordIO.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitStar.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Degrees to radians; the model and the step records hold angles in radians, so cases written in
// degrees are multiplied by this and read back divided by it.
constexpr double kDeg = std::numbers::pi / 180;

// The player's titles and messages are CP936 bytes, so UTF-8 literals are converted before they
// are compared with them.
std::string Gb(const char* utf8) {
    return rtl::Utf8ToCp936(utf8);
}

// SkyModel is created only on the first SetUp and then reused, so every field a test can change is
// set back here. SelConstFlags starts with ShowBoundary 1 so that ApplyStep tests can see whether
// a step replaced it.
class Player : public ::testing::Test {
protected:
    void SetUp() override {
        InitUnitLecture();
        if (!SkyModel) SkyModel = new TCorvela();
        TCorvela& m = *SkyModel;
        m.Year = 2002;
        m.Month = 12;
        m.Day = 15;
        m.Hour = m.Minute = 0;
        m.Longitude = -120 * kDeg;
        m.Latitude = 40 * kDeg;
        m.ViewAzimuth = 0;
        m.ViewAltitude = 40 * kDeg;
        m.City = 0;
        m.DisplayFlags = 0;
        m.StarLimit = 100;
        m.AutoTrack = false;
        m.TargetId = m.SelectedId = 0;
        m.TargetX = m.TargetY = m.TargetZ = 0;
        StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
        SelConstFlags = {};
        SelConstFlags.ShowBoundary = 1;
    }
    TempFolder folder;
};

// The step's place, view and StarLimit of 55 differ from the fixture's model, so whether a step
// was applied shows in the model; any field not set here keeps TLectureStep's default.
TLectureStep Step(int y, int mo, int d, int h, int mi) {
    TLectureStep s;
    s.Year = y;
    s.Month = mo;
    s.Day = d;
    s.Hour = h;
    s.Minute = mi;
    s.Longitude = 116 * kDeg;
    s.Latitude = 40 * kDeg;
    s.ViewAzimuth = 180 * kDeg;
    s.ViewAltitude = 30 * kDeg;
    s.StarLimit = 55;
    return s;
}

// Installs steps straight into the player (element 0 unused).
void Install(const std::vector<TLectureStep>& steps) {
    // Steps[0] is a blank placeholder so that step n is Steps[n]; CurrentStep 0 means no step is
    // shown yet.
    Lecture->Steps.assign(1, TLectureStep{});
    Lecture->Steps.insert(Lecture->Steps.end(), steps.begin(), steps.end());
    Lecture->StepCount = static_cast<int32_t>(steps.size());
    Lecture->CurrentStep = 0;
}

void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// One step serialized as a file holds it; comparing these bytes compares every field of two steps
// at once.
std::vector<uint8_t> StepBytes(const TLectureStep& s) {
    ByteWriter w;
    lecture::WriteStep(w, s);
    return w.data();
}

// memcpy because the offset need not be aligned for an int32_t; the bytes are read in host order.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Gives each field checked in StepRecordOffsets its own value and sets the last element of each
// array (Marks[49], Labels[19], TextLines[49]), so a wrong element size moves a value off its
// expected offset. DisplayFlags has bits above 32.
TLectureStep Distinct() {
    TLectureStep s = Step(2024, 1, 15, 21, 30);
    s.ApplyOverlay = 1;
    s.HasText = 2;
    s.ApplyView = 3;
    s.ApplyDisplay = 4;
    s.HighlightCount = 1;
    s.Highlights[0] = {60, 1, 1, 0, 1, 0};
    s.MarkCount = 1;
    s.Marks[49].Star = 777;
    s.LineCount = 1;
    s.Lines[0] = {1713, 1790, 0x0000FF};
    s.LabelCount = 1;
    s.Labels[19].Count = 3;
    s.Caption = "Cap";
    s.TextLines[49] = "last";
    s.TextLineCount = 2;
    s.City = 7;
    s.DisplayFlags = int64_t{0x7F} << 40 | dfGround;
    s.Ticks = 90;
    s.Transitions = 7;
    s.TimeStepUnit = 2;
    s.TimeStepAmount = -1;
    s.AutoTrack = 1;
    s.TargetId = 102;
    s.SelectedId = 60;
    s.SelConstFlags = {0, 1, 2, 3, 4, 5};
    return s;
}

} // namespace

TEST(LectureFile, StepRecordOffsets) {
    static_assert(sizeof(TLectureStep) == LectureStepSize);
    TLectureStep s = Distinct();
    std::vector<uint8_t> b = StepBytes(s);
    // The record has no padding beyond the struct's: its size equals sizeof(TLectureStep). The
    // four one-byte flags take bytes 0 to 3, with ApplyOverlay first and ApplyDisplay last.
    ASSERT_EQ(b.size(), 47696u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(Int32At(b, 4), 1);
    EXPECT_EQ(Int32At(b, 20), 60);
    // Marks start at 500 and are 532 bytes each, so Marks[49].Star is at 500 + 49 * 532 = 26568.
    EXPECT_EQ(Int32At(b, 500 + 49 * 532), 777);
    EXPECT_EQ(Int32At(b, 27100), 1713);
    // Labels start at 27700, 340 bytes each, with Count 80 bytes into a label.
    EXPECT_EQ(Int32At(b, 27700 + 19 * 340 + 80), 3);
    // Caption is length-prefixed: "Cap" puts 3 at its first byte. TextLines are 256-byte strings
    // from 34756, and "last" puts 4 in the length byte of the fiftieth.
    EXPECT_EQ(b[34500], 3);
    EXPECT_EQ(b[34756 + 49 * 256], 4);
    EXPECT_EQ(Int32At(b, 47556), 2);
    EXPECT_EQ(Int32At(b, 47560), 2024);
    EXPECT_EQ(Int32At(b, 47576), 30);
    // The doubles follow the int32 date fields after 4 bytes of padding: Minute ends at 47580 and
    // Longitude starts at 47584.
    double lon;
    std::memcpy(&lon, b.data() + 47584, 8);
    EXPECT_EQ(lon, 116 * kDeg);
    EXPECT_EQ(Int32At(b, 47600), 7);
    double az;
    std::memcpy(&az, b.data() + 47608, 8);
    EXPECT_EQ(az, 180 * kDeg);
    int64_t flags;
    std::memcpy(&flags, b.data() + 47632, 8);
    EXPECT_EQ(flags, s.DisplayFlags);
    EXPECT_EQ(Int32At(b, 47640), 55);
    EXPECT_EQ(Int32At(b, 47644), 90);
    EXPECT_EQ(Int32At(b, 47656), -1);
    EXPECT_EQ(b[47660], 1);
    EXPECT_EQ(Int32At(b, 47664), 102);
    EXPECT_EQ(Int32At(b, 47668), 60);
    // SelConstFlags is six 4-byte fields from 47672; the sixth holds 5.
    EXPECT_EQ(Int32At(b, 47672 + 20), 5);

    // Reading back must consume the record exactly and write the same bytes again, so ReadStep and
    // WriteStep agree field for field.
    ByteReader r(b);
    TLectureStep back;
    lecture::ReadStep(r, back);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(StepBytes(back), b);
}

// F and R files hold the same title, lines and steps in different orders: F has its steps before
// the header, R after it. Loading either must give identical steps.
TEST_F(Player, FAndRFilesLoadAlike) {
    std::vector<TLectureStep> steps = {Distinct(), Step(2024, 2, 1, 20, 0)};
    std::vector<ShortString> lines = {ShortString("one"), ShortString("two")};
    WriteFile("f.shw", lecture::WriteProgram('F', "Title", lines, steps));
    WriteFile("r.shw", lecture::WriteProgram('R', "Title", lines, steps));

    Lecture->LoadProgram("f.shw");
    EXPECT_EQ(Lecture->StepCount, 2);
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(Lecture->Steps.size(), 3u);
    EXPECT_EQ(Lecture->Title, "Title");
    EXPECT_EQ(Lecture->LineCount, 2);
    EXPECT_EQ(Lecture->Lines[2], "two");
    std::vector<uint8_t> first = StepBytes(Lecture->Steps[1]);
    std::vector<uint8_t> second = StepBytes(Lecture->Steps[2]);
    EXPECT_EQ(first, StepBytes(steps[0]));

    // CurrentStep and Title are changed first so that the second load must set both again; the
    // ".\\" prefix checks that such a path is opened as well.
    Lecture->CurrentStep = 2;
    Lecture->Title = "x";
    Lecture->LoadProgram(".\\r.shw");
    EXPECT_EQ(Lecture->StepCount, 2);
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(Lecture->Title, "Title");
    EXPECT_EQ(Lecture->Lines[1], "one");
    EXPECT_EQ(StepBytes(Lecture->Steps[1]), first);
    EXPECT_EQ(StepBytes(Lecture->Steps[2]), second);
}

TEST_F(Player, UnknownLetterAndPreview) {
    const std::string unknown = Gb("未知格式");
    const std::string message =
        Gb("    您所读取的文件为未知的格式，可能为新版本《Qorvane》的天文节目格式，请访问Tavrin"
           "工作室网站并下载最新版本的《Qorvane》。");
    std::vector<uint8_t> bytes = lecture::WriteProgram('F', "T", {}, {Step(2024, 1, 1, 0, 0)});
    // Only the upper-case letters are formats; a lower-case f, like an empty file, is an unknown
    // format.
    bytes[0] = 'f';
    WriteFile("lower.shw", bytes);
    WriteFile("empty.shw", {});

    for (const char* name : {"lower.shw", "empty.shw"}) {
        SCOPED_TRACE(name);
        // A step is installed and shown before each load, so the checks below show that refusing a
        // file also drops the programme held before it, leaving only the placeholder step.
        Install({Step(2024, 1, 1, 0, 0)});
        Lecture->CurrentStep = 1;
        Lecture->LoadProgram(name);
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->LineCount, 1);
        EXPECT_EQ(Lecture->Lines[1].str(), message);
        EXPECT_EQ(Lecture->StepCount, 0);
        EXPECT_EQ(Lecture->CurrentStep, 0);
        EXPECT_EQ(Lecture->Steps.size(), 1u);
    }

    // The preview of an unknown file keeps the steps and the current step.
    Install({Step(2024, 1, 1, 0, 0), Step(2024, 1, 2, 0, 0)});
    Lecture->CurrentStep = 2;
    // LoadHeader is the preview: it reads the title and lines only.
    Lecture->LoadHeader("lower.shw");
    EXPECT_EQ(Lecture->Title.str(), unknown);
    EXPECT_EQ(Lecture->StepCount, 2);
    EXPECT_EQ(Lecture->CurrentStep, 2);

    // An "R" preview drops the steps but keeps the current step; an "F"
    // preview resets it.
    std::vector<TLectureStep> five(5, Step(2024, 1, 1, 0, 0));
    WriteFile("r.shw", lecture::WriteProgram('R', "R title", {ShortString("intro")}, five));
    WriteFile("f.shw", lecture::WriteProgram('F', "F title", {}, five));
    Install(five);
    Lecture->CurrentStep = 5;
    // After an R preview, CurrentStep 5 is kept while StepCount becomes 0.
    Lecture->LoadHeader("r.shw");
    EXPECT_EQ(Lecture->CurrentStep, 5);
    EXPECT_EQ(Lecture->StepCount, 0);
    EXPECT_EQ(Lecture->Steps.size(), 1u);
    EXPECT_EQ(Lecture->Title, "R title");
    EXPECT_EQ(Lecture->Lines[1], "intro");
    Lecture->LoadHeader("f.shw");
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(Lecture->Title, "F title");
    EXPECT_EQ(Lecture->LineCount, 0);

    // A missing file says so, and no other programme's text or steps stay.
    Install(five);
    Lecture->LoadHeader("none.shw");
    EXPECT_EQ(Lecture->Title.str(), Gb("找不到文件"));
    EXPECT_EQ(Lecture->LineCount, 1);
    EXPECT_EQ(Lecture->StepCount, 5) << "a preview leaves the steps, as for an unknown letter";
    Lecture->LoadProgram("none.shw");
    EXPECT_EQ(Lecture->Title.str(), Gb("找不到文件"));
    EXPECT_EQ(Lecture->StepCount, 0);
    EXPECT_EQ(Lecture->Steps.size(), 1u);

    // An empty programme loads with its title and plays to its end at once.
    WriteFile("zero.shw", lecture::WriteProgram('F', "Zero", {}, {}));
    Lecture->LoadProgram("zero.shw");
    EXPECT_EQ(Lecture->Title, "Zero");
    EXPECT_EQ(Lecture->StepCount, 0);
    ProgrammeDriver play;
    EXPECT_FALSE(play.Tick());
}

TEST_F(Player, StartAndAuthor) {
    EXPECT_EQ(Lecture->Title.str(), Gb("新节目"));
    EXPECT_NE(Lecture->Author.str().find(Gb("Tavrin工作室")), std::string::npos);
    EXPECT_EQ(Lecture->StepCount, 0);
    EXPECT_TRUE(Lecture->Steps.empty());

    Lecture->Title = "Show";
    TStatusRecord& s = StatusStack[0];
    s.Active = true;
    s.Counter = 17;
    s.PendingCommand = 1002;
    s.PathCount = 40;
    // Starting a programme sets Command 3002, State 2 and Period 1 and clears PendingCommand and
    // PathCount; Active and Counter are kept as they were.
    StartProgramStatus();
    EXPECT_EQ(s.Command, 3002);
    EXPECT_EQ(s.State, 2);
    EXPECT_EQ(s.Period, 1);
    EXPECT_EQ(s.PendingCommand, 0);
    EXPECT_EQ(s.PathCount, 0);
    EXPECT_EQ(s.Text, "Show");
    EXPECT_TRUE(s.Active);
    EXPECT_EQ(s.Counter, 17);
}

// Files that lie about their sizes never drive a read, write or allocation
// past what the player holds.
TEST_F(Player, HostileFilesAreClampedOrRefused) {
    const std::string unknown = Gb("未知格式");
    // Overwrites the step count in place. An F file has it right after the letter. An R file with
    // no lines has it after the letter, the 256-byte title and the 4-byte line count: 1 + 256 + 4
    // = 261.
    auto withCount = [](char letter, int32_t n) {
        std::vector<uint8_t> b = lecture::WriteProgram(letter, "H", {}, {Step(2024, 1, 1, 0, 0)});
        size_t at = letter == 'F' ? 1 : 1 + 256 + 4;
        std::memcpy(b.data() + at, &n, 4);
        return b;
    };
    for (char letter : {'F', 'R'}) {
        SCOPED_TRACE(letter);
        WriteFile("neg.shw", withCount(letter, -1));
        Lecture->LoadProgram("neg.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->StepCount, 0);

        // A count far beyond the file: it ends inside a step.
        WriteFile("huge.shw", withCount(letter, std::numeric_limits<int32_t>::max()));
        // A step is installed first so the refusal must also clear steps held from before.
        Install({Step(2024, 1, 1, 0, 0)});
        Lecture->LoadProgram("huge.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->StepCount, 0);
        EXPECT_EQ(Lecture->Steps.size(), 1u);
        // Set so that a refused preview must overwrite the title, not leave the last one.
        Lecture->Title = "before";
        Lecture->LoadHeader("huge.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
    }

    // Twelve header lines: ten kept, the other two passed over so that the
    // steps of an "R" file are still found.
    std::vector<ShortString> twelve;
    // The Lines array keeps at most ten header lines.
    for (int i = 1; i <= 12; ++i) twelve.emplace_back("line " + std::to_string(i));
    WriteFile("lines.shw", lecture::WriteProgram('R', "L", twelve, {Step(2031, 5, 6, 7, 8)}));
    Lecture->LoadProgram("lines.shw");
    EXPECT_EQ(Lecture->LineCount, 10);
    EXPECT_EQ(Lecture->Lines[10], "line 10");
    ASSERT_EQ(Lecture->StepCount, 1);
    EXPECT_EQ(Lecture->Steps[1].Year, 2031);
    // Counts of lines far beyond the file, or below zero.
    for (int32_t lines : {2000000000, -1}) {
        SCOPED_TRACE(lines);
        std::vector<uint8_t> b = lecture::WriteProgram('F', "L", twelve, {});
        // In an F file with no steps the line count follows the letter, the step count and the
        // title: 1 + 4 + 256 = 261.
        std::memcpy(b.data() + 1 + 4 + 256, &lines, 4);
        WriteFile("many.shw", b);
        Lecture->LoadProgram("many.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->LineCount, 1);
    }

    // Counts, angles, dates and numbers inside a step.
    TLectureStep bad = Step(2024, 1, 1, 0, 0);
    // ApplyOverlay is set so that Seek copies the clamped highlight and label arrays into the
    // overlay globals below.
    bad.ApplyOverlay = 1;
    bad.HighlightCount = 1000;
    bad.MarkCount = -5;
    bad.LineCount = 51;
    bad.LabelCount = 21;
    bad.Labels[0].Count = 99;
    bad.TextLineCount = 51;
    bad.Longitude = std::numeric_limits<double>::infinity();
    bad.Latitude = std::nan("");
    bad.ViewAzimuth = 1e300;
    bad.ViewAltitude = -std::numeric_limits<double>::infinity();
    bad.Year = std::numeric_limits<int32_t>::max();
    bad.Minute = std::numeric_limits<int32_t>::min();
    bad.City = 5000;
    bad.TargetId = 99999;
    bad.SelectedId = 150;
    WriteFile("bad.shw", lecture::WriteProgram('F', "B", {}, {bad, bad}));
    Lecture->LoadProgram("bad.shw");
    ASSERT_EQ(Lecture->StepCount, 2);
    const TLectureStep& s = Lecture->Steps[1];
    // Counts are clamped to the array sizes the record holds: 20 highlights, 50 marks, lines and
    // text lines, 20 labels and 20 entries in a label; a negative count becomes 0.
    EXPECT_EQ(s.HighlightCount, 20);
    EXPECT_EQ(s.MarkCount, 0);
    EXPECT_EQ(s.LineCount, 50);
    EXPECT_EQ(s.LabelCount, 20);
    EXPECT_EQ(s.Labels[0].Count, 20);
    EXPECT_EQ(s.TextLineCount, 50);
    // Angles that are infinite or not a number become 0, and a huge but finite azimuth is brought
    // within one turn.
    EXPECT_EQ(s.Longitude, 0);
    EXPECT_EQ(s.Latitude, 0);
    EXPECT_TRUE(std::fabs(s.ViewAzimuth) < 2 * std::numbers::pi);
    EXPECT_EQ(s.ViewAltitude, 0);
    EXPECT_LE(std::abs(s.Year), 1000000);
    EXPECT_TRUE(s.Minute >= 0 && s.Minute <= 59) << s.Minute;
    // City, TargetId and SelectedId values the player does not accept become 0.
    EXPECT_EQ(s.City, 0);
    EXPECT_EQ(s.TargetId, 0);
    EXPECT_EQ(s.SelectedId, 0);

    // Such a programme applies, fills the panel and plays without hanging.
    Lecture->Seek(1);
    EXPECT_EQ(StepHighlightCount, 20);
    EXPECT_EQ(StepLabelCount, 20);
    EXPECT_EQ(StepLabels[0].Count, 20);
    FillStoryFromStep(1, 240, 6);
    EXPECT_EQ(ActiveStory.LineCount, 50);
    // An amount of INT32_MAX minutes on each move of the time transition; the 500-tick bound ends
    // the loop whether or not play stops, and the year must still stay within a million.
    Lecture->Steps[1].Transitions = 7;
    Lecture->Steps[1].TimeStepUnit = 3;
    Lecture->Steps[1].TimeStepAmount = std::numeric_limits<int32_t>::max();
    ProgrammeDriver play;
    for (int i = 0; i < 500 && play.Tick(); ++i) {
    }
    EXPECT_LE(std::abs(SkyModel->Year), 1000000);
}

// A latitude or a view altitude past the pole is damage: the step keeps it
// at the pole, and playing toward it ends.
TEST_F(Player, AnglesPastThePoleAreKeptAtThePoleAndTheMovesTowardThemEnd) {
    TLectureStep start = Step(2024, 1, 1, 20, 0);
    start.ApplyView = start.ApplyDisplay = 1;
    start.Ticks = 1;
    start.Transitions = 2 | 4; // view and place
    struct Case {
        const char* what;
        double latitude, altitude; // degrees, as the file holds them
        bool ground;               // in force while the view moves
        double keptLatitude, keptAltitude;
    } cases[] = {
        {"north of the north pole", 120, 95, false, 90, 90},
        {"south of the south pole", -100, -120, false, -90, -90},
        {"below the nadir with the ground shown", 30, -200, true, 30, -90},
        {"at the poles", 90, -90, false, 90, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLectureStep s = start;
        s.DisplayFlags = c.ground ? dfGround : 0;
        // Step 2 differs from step 1 in latitude, view altitude and 3 degrees of longitude, so
        // both the view and the place move toward it.
        TLectureStep t = s;
        t.Latitude = c.latitude * kDeg;
        t.ViewAltitude = c.altitude * kDeg;
        t.Longitude = s.Longitude + 3 * kDeg;
        WriteFile("pole.shw", lecture::WriteProgram('F', "P", {}, {s, t}));
        Lecture->LoadProgram("pole.shw");
        ASSERT_EQ(Lecture->StepCount, 2);
        // The clamp happens at load, before play: Steps[2] already holds the pole or the nadir.
        EXPECT_DOUBLE_EQ(Lecture->Steps[2].Latitude, c.keptLatitude * kDeg);
        EXPECT_DOUBLE_EQ(Lecture->Steps[2].ViewAltitude, c.keptAltitude * kDeg);

        // 2000 ticks bounds the loop, so a move that can never reach its target fails the check
        // instead of hanging.
        ProgrammeDriver play;
        int ticks = 0;
        while (ticks < 2000 && play.Tick()) ++ticks;
        EXPECT_LT(ticks, 2000) << "the moves toward step 2 never arrived";
        EXPECT_EQ(Lecture->CurrentStep, 2);
        EXPECT_LE(std::fabs(SkyModel->Latitude), std::numbers::pi / 2);
    }
}

// A file that ends early is refused like one of an unknown format, and
// shows nothing of the programme the player held before.
TEST_F(Player, ProgrammesEndingInsideTheirHeaderOrAStepAreRefused) {
    const std::string unknown = Gb("未知格式");
    std::vector<TLectureStep> two = {Step(2024, 3, 4, 5, 6), Step(2025, 1, 1, 0, 0)};
    std::vector<ShortString> lines = {ShortString("a"), ShortString("b")};
    // Sizes in these files: the header is a 256-byte title, a 4-byte line count and two 256-byte
    // lines, 772 bytes. The steps are a 4-byte count and two 47696-byte records, 95396 bytes.
    const size_t header = 256 + 4 + 2 * 256, steps = 4 + 2 * size_t{LectureStepSize};
    struct Case {
        const char* name;
        char letter;
        size_t length; // the file cut to this many bytes
    } cases[] = {
        {"F: inside the step count", 'F', 3},
        {"F: inside the first step", 'F', 1 + 4 + 100},
        {"F: inside the second step, after its year", 'F', 1 + 4 + LectureStepSize + 47564},
        {"F: no header", 'F', 1 + steps},
        {"F: inside the title", 'F', 1 + steps + 10},
        {"F: inside the line count", 'F', 1 + steps + 258},
        {"F: inside the last line", 'F', 1 + steps + header - 1},
        {"R: inside the title", 'R', 100},
        {"R: inside the lines", 'R', 1 + 260 + 300},
        {"R: no steps", 'R', 1 + header},
        {"R: inside the step count", 'R', 1 + header + 2},
        {"R: inside the last step", 'R', 1 + header + steps - 1},
        {"300 bytes", 'F', 300},
    };
    const std::vector<uint8_t> good =
        lecture::WriteProgram('F', "Good", {ShortString("kept")}, two);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> b = lecture::WriteProgram(c.letter, "Damaged", lines, two);
        ASSERT_LT(c.length, b.size());
        b.resize(c.length);
        WriteFile("damaged.shw", b);
        WriteFile("good.shw", good);

        // A whole programme is loaded first, so the damaged file must also drop it.
        Lecture->LoadProgram("good.shw");
        ASSERT_EQ(Lecture->StepCount, 2);
        Lecture->LoadProgram("damaged.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->LineCount, 1);
        EXPECT_EQ(Lecture->StepCount, 0);
        EXPECT_EQ(Lecture->Steps.size(), 1u);
        ProgrammeDriver play;
        EXPECT_FALSE(play.Tick()) << "nothing to play";

        // The preview of a damaged file must not leave the last header line visible either.
        Lecture->LoadHeader("good.shw");
        ASSERT_EQ(Lecture->Title, "Good");
        Lecture->LoadHeader("damaged.shw");
        EXPECT_EQ(Lecture->Title.str(), unknown);
        EXPECT_EQ(Lecture->LineCount, 1);
        EXPECT_NE(Lecture->Lines[1], "kept");
    }
    // Whole files with bytes after their end load as before.
    for (char letter : {'F', 'R'}) {
        // Seven stray bytes past the last field are ignored, in both layouts.
        std::vector<uint8_t> b = lecture::WriteProgram(letter, "Whole", lines, two);
        b.resize(b.size() + 7, 0xEE);
        WriteFile("long.shw", b);
        Lecture->LoadProgram("long.shw");
        EXPECT_EQ(Lecture->Title, "Whole");
        EXPECT_EQ(Lecture->StepCount, 2);
        EXPECT_EQ(Lecture->Steps[2].Year, 2025);
    }
}

TEST_F(Player, ProgrammesBeyondTheSizeLimitAreRefusedUnread) {
    // Sparse: larger than the limit on disk, nothing much written.
    std::vector<uint8_t> start = lecture::WriteProgram('F', "Big", {}, {});
    // The step count claims 1500 steps. The file is then extended sparsely to 64 MiB + 1 bytes, so
    // it is refused for its size before any step is read.
    int32_t n = 1500;
    std::memcpy(start.data() + 1, &n, 4);
    WriteFile("big.shw", start);
    std::filesystem::resize_file("big.shw", uint64_t{64} << 20 | 1);
    Install({Step(2024, 1, 1, 0, 0)});
    Lecture->LoadHeader("big.shw");
    EXPECT_EQ(Lecture->Title.str(), Gb("文件过大"));
    EXPECT_EQ(Lecture->LineCount, 1);
    EXPECT_NE(Lecture->Lines[1].str().find(Gb("64MB")), std::string::npos);
    Lecture->Title = "before";
    Lecture->LoadProgram("big.shw");
    EXPECT_EQ(Lecture->Title.str(), Gb("文件过大"));
    EXPECT_EQ(Lecture->StepCount, 0);
    EXPECT_EQ(Lecture->Steps.size(), 1u);
}

TEST_F(Player, StepDatesTheCalendarLacksAreCarried) {
    struct Case {
        int y, mo, d, h, mi;
        int Y, Mo, D, H, Mi;
    } cases[] = {
        {2024, 3, 0, 20, 0, 2024, 2, 29, 20, 0},    // day 0
        {2024, 0, 15, 20, 0, 2023, 12, 15, 20, 0},  // month 0
        {0, 0, 0, 0, 0, -1, 11, 30, 0, 0},          // the all-zero step
        {2023, 4, 31, 8, 0, 2023, 5, 1, 8, 0},      // 31 April
        {2023, 12, 31, 23, 60, 2024, 1, 1, 0, 0},   // minute 60
        {2024, 2, 29, 24, 0, 2024, 3, 1, 0, 0},     // hour 24
        {2024, 6, 15, 21, 30, 2024, 6, 15, 21, 30}, // kept
    };
    // An R file is used here; the carried dates below are read from its steps after load.
    std::vector<TLectureStep> steps;
    for (const Case& c : cases) steps.push_back(Step(c.y, c.mo, c.d, c.h, c.mi));
    WriteFile("dates.shw", lecture::WriteProgram('R', "D", {}, steps));
    Lecture->LoadProgram("dates.shw");
    ASSERT_EQ(Lecture->StepCount, static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const TLectureStep& s = Lecture->Steps[i + 1];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Year, c.Y);
        EXPECT_EQ(s.Month, c.Mo);
        EXPECT_EQ(s.Day, c.D);
        EXPECT_EQ(s.Hour, c.H);
        EXPECT_EQ(s.Minute, c.Mi);
    }
}

TEST_F(Player, ApplyStepByFlagsOrForced) {
    TLectureStep s = Distinct();
    s.ApplyView = 0;
    s.ApplyDisplay = 0;
    s.ApplyOverlay = 0;
    Install({s});
    TCorvela& m = *SkyModel;
    // Not forced and with every apply flag off, the date, StarLimit and overlays stay as they
    // were. AutoTrack, TargetId and the step's tick count still take the step's values.
    Lecture->ApplyStep(1, false);
    EXPECT_EQ(m.Year, 2002);
    EXPECT_EQ(m.StarLimit, 100);
    EXPECT_EQ(StepHighlightCount, 0);
    EXPECT_TRUE(m.AutoTrack); // always
    EXPECT_EQ(m.TargetId, 102);
    EXPECT_EQ(Lecture->TicksLeft, 90);

    // Forced, every part of the step is applied whatever its flags.
    Lecture->ApplyStep(1, true);
    EXPECT_EQ(m.Year, 2024);
    EXPECT_EQ(m.Minute, 30);
    EXPECT_EQ(m.City, 7);
    EXPECT_EQ(m.ViewAzimuth, 180 * kDeg);
    EXPECT_EQ(m.DisplayFlags, s.DisplayFlags); // all 64 bits
    EXPECT_EQ(m.StarLimit, 55);
    EXPECT_EQ(StepHighlightCount, 1);
    EXPECT_EQ(StepHighlights[0].Id, 60);
    EXPECT_EQ(StepLines[0].StarA, 1713);
    EXPECT_EQ(m.SelectedId, 60);
    EXPECT_EQ(SelConstFlags.ShowBoundary, 5);

    // No selection: SelConstFlags stays.
    s.SelectedId = 0;
    // SelConstFlags is cleared as well, so the ShowBoundary 5 left from the last apply shows it
    // was not touched.
    s.SelConstFlags = {};
    Install({s});
    Lecture->ApplyStep(1, true);
    EXPECT_EQ(m.SelectedId, 0);
    EXPECT_EQ(SelConstFlags.ShowBoundary, 5);

    // Out of range: nothing.
    m.Year = 1;
    // Step 0 is the placeholder and step 2 is past StepCount 1; neither changes the model.
    Lecture->ApplyStep(0, true);
    Lecture->ApplyStep(2, true);
    EXPECT_EQ(m.Year, 1);
}

TEST_F(Player, SeekAndContinuousPlay) {
    TLectureStep a = Step(2024, 1, 1, 20, 0);
    a.Ticks = 3;
    a.HasText = 1;
    TLectureStep b = Step(2024, 1, 2, 20, 0);
    b.Ticks = 0;
    TLectureStep c = Step(2024, 1, 3, 20, 0);
    c.Ticks = 1;
    c.HasText = 1;
    Install({a, b, c});

    // Continuous play: step 1 on the first tick; 3 ticks; step 2 lasts one
    // tick (Ticks 0); step 3 is the last and play ends on the next tick.
    ProgrammeDriver play;
    // Records the step shown after each tick that continues play.
    std::vector<int> trace;
    while (play.Tick()) trace.push_back(Lecture->CurrentStep);
    EXPECT_EQ(trace, (std::vector<int>{1, 1, 1, 2, 3}));
    EXPECT_EQ(play.Refills, 3); // steps 1 and 3 have text, and the end

    // Backward: one step per tick, then step 0 showing step 1.
    play.PlayDirection = -1;
    trace.clear();
    while (play.Tick()) trace.push_back(Lecture->CurrentStep);
    EXPECT_EQ(trace, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(SkyModel->Day, 1);

    // Single steps apply the whole step whatever its flags.
    play.PlayDirection = 1;
    play.ContinuousPlay = false;
    // Day 9 is unlike any step's day, so the tick must reapply step 1, whose Day is 1.
    SkyModel->Day = 9;
    play.Tick();
    EXPECT_EQ(Lecture->CurrentStep, 1);
    EXPECT_EQ(SkyModel->Day, 1);
    Lecture->Seek(-1);
    EXPECT_EQ(Lecture->CurrentStep, 0);
    // A seek below step 0 stops at 0, and leaves the model as step 1 set it.
    Lecture->Seek(-5);
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(SkyModel->Day, 1);

    // Tracking aims the view after a seek at the target where it stands at
    // the step's moment, not where the last recompute left it.
    TCorvela& m = *SkyModel;
    Lecture->Steps[2].AutoTrack = 1;
    Lecture->Steps[2].TargetId = 102; // the Moon
    m.TargetX = 0;
    m.TargetY = 1; // due east, on the horizon
    m.TargetZ = 0;
    Lecture->Seek(2);
    EXPECT_EQ(Lecture->CurrentStep, 2);
    const double az = m.ViewAzimuth, alt = m.ViewAltitude;
    // The view after the seek must not point due east, where the stale TargetX/Y/Z left the
    // target.
    EXPECT_GT(std::fabs(az - std::numbers::pi / 2), 0.2);
    m.Update(); // as the frame of that moment sees it
    // Once Update recomputes the target, the view matches it. The azimuth is the angle of
    // (TargetX, TargetY), and the altitude's sine is TargetZ, which holds only for a target of
    // unit length.
    EXPECT_NEAR(az, static_cast<double>(Norm2Pi(AngleOf(m.TargetX, m.TargetY))), 1e-9);
    EXPECT_NEAR(std::sin(alt), m.TargetZ, 1e-9);

    // No steps: nothing moves.
    Install({});
    Lecture->Seek(1);
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_FALSE(Lecture->TickStep());
}

TEST_F(Player, AStepAtAListedCityTellsItsClockTimeInThatCitysZone) {
    const int32_t savedCount = CityCount;
    // Cities are numbered from 1; with CityCount 2, city 3 is past the list and counts as a typed
    // place.
    CityCount = 2;
    Cities[1].TimeZone = 8;
    Cities[2].TimeZone = -5;
    TCorvela& m = *SkyModel;
    m.TimeZone = 0; // the user's

    TLectureStep beijing = Step(2025, 1, 20, 22, 0);
    beijing.City = 1;
    beijing.Transitions = 4; // moves on to a typed place
    TLectureStep typed = Step(2025, 1, 20, 22, 0);
    typed.Longitude = 100 * kDeg;
    TLectureStep keepsPlace = Step(2025, 1, 20, 22, 0);
    keepsPlace.City = 2; // not applied: no view, no place
    TLectureStep york = keepsPlace;
    york.ApplyView = 1;
    TLectureStep unlisted = Step(2025, 1, 20, 22, 0);
    unlisted.City = 3;
    Install({beijing, typed, keepsPlace, york, unlisted});

    struct Expect {
        int step;
        int32_t zone;
    };
    // Step 3 is left out here. Step 5 names city 3, past the list, and takes the user's zone, 0.
    // Seeking step 1 again shows a city's zone returns after a typed place.
    for (Expect e : {Expect{1, 8}, Expect{2, 0}, Expect{4, -5}, Expect{5, 0}, Expect{1, 8}}) {
        SCOPED_TRACE(e.step);
        Lecture->CurrentStep = 0;
        Lecture->Seek(e.step);
        EXPECT_EQ(m.TimeZone, e.zone);
    }
    // 22:00 in Beijing is 14:00 UT.
    m.Update();
    EXPECT_DOUBLE_EQ(m.DayNumber, static_cast<double>(DayNumber(2025, 1, 20, 14, 0, 0)));

    // The place moving away from the city keeps the step's zone while the
    // step is shown.
    Lecture->TickStep();
    EXPECT_EQ(m.City, 0);
    EXPECT_EQ(m.TimeZone, 8);
    // Applied by its flags, a step without its place keeps the zone in force.
    Lecture->CurrentStep = 2;
    Lecture->NextStep();
    EXPECT_EQ(m.TimeZone, 8);

    // Leaving the programme halfway to a typed place keeps the zone in
    // force, which the next programme takes as the user's.
    LeaveProgrammeTimeZone();
    EXPECT_EQ(m.TimeZone, 8);
    m.TimeZone = 3;
    LeaveProgrammeTimeZone();
    EXPECT_EQ(m.TimeZone, 3);

    // Left at a listed city, the place keeps that city's zone; at a typed
    // place (a city number past the list is one) the user's.
    for (Expect e : {Expect{4, -5}, Expect{2, 3}, Expect{5, 3}}) {
        SCOPED_TRACE(e.step);
        Lecture->CurrentStep = 0;
        Lecture->Seek(e.step);
        LeaveProgrammeTimeZone();
        EXPECT_EQ(m.TimeZone, e.zone);
        m.TimeZone = 3;
    }
    CityCount = savedCount;
}

// TimeStepUnit 1 is minutes, 2 days and 3 years, as CarryLiterally below adds them. ticksToArrive
// counts TickStep calls up to and including the one that returns true.
TEST_F(Player, TimeTransitions) {
    struct Case {
        const char* what;
        int unit, amount;
        TLectureStep next;
        int ticksToArrive; // -1: not within 2000 ticks
    };
    // 20:00 to 21:00 by 10 minutes is six moves. Moving away from an earlier target arrives on the
    // first tick. One day back from 1 January 20:00 reaches 29 December 20:00 on the third move.
    const Case cases[] = {
        {"an hour in minutes", 1, 10, Step(2024, 1, 1, 21, 0), 6},
        {"same moment still moves once", 1, 1, Step(2024, 1, 1, 20, 0), 1},
        {"earlier with a positive amount", 2, 1, Step(2023, 1, 1, 0, 0), 1},
        {"earlier with a negative amount", 2, -1, Step(2023, 12, 29, 20, 0), 3},
        {"amount 0 never arrives", 1, 0, Step(2024, 1, 1, 21, 0), -1},
        {"years", 3, 1, Step(2027, 1, 1, 20, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TLectureStep s = Step(2024, 1, 1, 20, 0);
        s.Transitions = 1;
        s.TimeStepUnit = c.unit;
        s.TimeStepAmount = c.amount;
        s.Ticks = 1;
        Install({s, c.next});
        Lecture->Seek(1);
        int ticks = 0;
        while (ticks < 2000 && !Lecture->TickStep()) ++ticks;
        EXPECT_EQ(ticks < 2000 ? ticks + 1 : -1, c.ticksToArrive);
    }
}

// The first move comes on tick max(Ticks, 1): a step with Ticks 0 or 1 moves on the first tick,
// and one with 3 on the third.
TEST_F(Player, TicksBeforeTheFirstMove) {
    for (int ticks : {0, 1, 3}) {
        SCOPED_TRACE(ticks);
        TLectureStep s = Step(2024, 1, 1, 20, 0);
        s.Transitions = 2;
        s.Ticks = ticks;
        TLectureStep t = s;
        t.ViewAzimuth = s.ViewAzimuth + 10 * kDeg;
        Install({s, t});
        Lecture->Seek(1);
        int firstMove = 0;
        for (int tick = 1; tick <= 5 && !firstMove; ++tick) {
            Lecture->TickStep();
            if (SkyModel->ViewAzimuth != s.ViewAzimuth) firstMove = tick;
        }
        EXPECT_EQ(firstMove, std::max(ticks, 1));
    }
}

TEST_F(Player, MoveDeadBandsAndClamps) {
    TCorvela& m = *SkyModel;
    struct Case {
        const char* what;
        double fromAz, fromAlt, toAz, toAlt;
        bool ground;
        int result;
        double az, alt; // after the move
    };
    // Each move is one degree. A target within a degree counts as arrived and no move is made,
    // hence 0. Azimuth takes the shorter way round and wraps past 360. Altitude stops at ±90, or
    // at the horizon when the ground is shown, and a view held there counts as arrived.
    const Case cases[] = {
        {"half a degree ahead", 10, 20, 10.5, 20, false, 0, 10, 20},
        {"half a degree behind", 10, 20, 9.5, 20, false, 0, 10, 20},
        {"two degrees ahead", 10, 20, 12, 20, false, 201, 11, 20},
        {"181 degrees: the other way", 10, 20, 191, 20, false, 203, 9, 20},
        {"across south", 359.5, 20, 2, 20, false, 201, 0.5, 20},
        {"down from 0.5 with ground", 0, 0.5, 0, -30, true, 204, 0, 0},
        {"held at the horizon by the ground: arrived", 0, 0, 0, -30, true, 0, 0, 0},
        {"below the horizon with ground: up to it", 0, -30, 0, -60, true, 204, 0, 0},
        {"down without ground", 0, -89.5, 0, -95, false, 204, 0, -90},
        {"held at the nadir: arrived", 0, -90, 0, -95, false, 0, 0, -90},
        {"up to the zenith", 0, 89.5, 0, 95, false, 202, 0, 90},
        {"held at the zenith: arrived", 0, 90, 0, 95, false, 0, 0, 90},
        {"altitude within a degree", 0, 20, 0, 20.9, false, 0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.ViewAzimuth = c.fromAz * kDeg;
        m.ViewAltitude = c.fromAlt * kDeg;
        m.DisplayFlags = c.ground ? dfGround : 0;
        EXPECT_EQ(MoveViewToward(c.toAz * kDeg, c.toAlt * kDeg), c.result);
        EXPECT_NEAR(m.ViewAzimuth / kDeg, c.az, 1e-9);
        EXPECT_NEAR(m.ViewAltitude / kDeg, c.alt, 1e-9);
    }

    // The place: west of -120 degrees wraps to 239; the south pole holds
    // whatever the ground.
    m.Longitude = -120 * kDeg;
    m.Latitude = 0;
    // One degree west of -120 is -121, which wraps to 239.
    EXPECT_EQ(MovePlaceToward(-150 * kDeg, 0), 203);
    EXPECT_NEAR(m.Longitude / kDeg, 239, 1e-9);
    m.DisplayFlags = dfGround;
    m.Longitude = 0;
    m.Latitude = -89.5 * kDeg;
    EXPECT_EQ(MovePlaceToward(0, -100 * kDeg), 204);
    EXPECT_NEAR(m.Latitude / kDeg, -90, 1e-9);
    EXPECT_EQ(MovePlaceToward(0, -100 * kDeg), 0) << "the pole is as far as a place goes";

    // A place transition drops the city on its first move.
    TLectureStep s = Step(2024, 1, 1, 20, 0);
    s.Transitions = 4;
    s.City = 3;
    TLectureStep t = s;
    t.Longitude = s.Longitude + 2.5 * kDeg;
    Install({s, t});
    Lecture->Seek(1);
    EXPECT_EQ(m.City, 3);
    // 2.5 degrees of longitude take three ticks: moves to 1 and 2 degrees, then the last half
    // degree is within the dead band and arrives.
    EXPECT_FALSE(Lecture->TickStep());
    EXPECT_EQ(m.City, 0);
    EXPECT_FALSE(Lecture->TickStep());
    EXPECT_TRUE(Lecture->TickStep());

    // Targets that are not finite or far off the scale take constant time.
    const double inf = std::numeric_limits<double>::infinity();
    m.ViewAzimuth = 1;
    m.ViewAltitude = 0.2;
    // Non-finite targets count as arrived at once and leave the view finite; a finite 1e300 does
    // not return -1.
    EXPECT_EQ(MoveViewToward(inf, std::nan("")), 0);
    EXPECT_EQ(MoveViewToward(-inf, 0.2), 0);
    EXPECT_NE(MoveViewToward(1e300, 0.2), -1);
    EXPECT_EQ(MovePlaceToward(std::nan(""), inf), 202);
    EXPECT_TRUE(std::isfinite(m.ViewAzimuth));
}

namespace {

// Carrying one unit at a time, for comparison with ordinary amounts.
void CarryLiterally(int32_t& y, int32_t& mo, int32_t& d, int32_t& h, int32_t& mi, int unit,
                    int amount) {
    if (unit == 1) mi += amount;
    if (unit == 2) d += amount;
    if (unit == 3) y += amount;
    // The Gregorian rule; DaysInMonth and DaysInMonthLeap are indexed by month number, 1 to 12.
    auto leap = [](int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); };
    auto len = [&](int32_t month, int32_t year) {
        return leap(year) ? DaysInMonthLeap[month] : DaysInMonth[month];
    };
    while (mi > 59) mi -= 60, h += 1;
    while (mi < 0) mi += 60, h -= 1;
    while (h > 23) h -= 24, d += 1;
    while (h < 0) h += 24, d -= 1;
    // Carries whole months one at a time, so the loop's length grows with the amount; the random
    // spans below are kept small for that reason.
    while (d > len(mo, y)) {
        d -= len(mo, y);
        if (++mo > 12) mo = 1, ++y;
    }
    while (d < 1) {
        if (mo == 1)
            mo = 12, --y;
        else
            --mo;
        d += len(mo, y);
    }
}

} // namespace

TEST(TimeStep, Carries) {
    struct Case {
        int y, mo, d, h, mi, unit, amount;
        int ey, emo, ed, eh, emi;
    };
    // 29 February plus a year carries to 1 March. An unknown unit adds nothing. Month 13 and month
    // 0 are carried even with amount 0.
    const Case cases[] = {
        {2002, 12, 31, 23, 59, 1, 1, 2003, 1, 1, 0, 0},
        {2004, 2, 29, 12, 0, 3, 1, 2005, 3, 1, 12, 0},
        {2002, 12, 25, 0, 0, 2, 14, 2003, 1, 8, 0, 0},
        {2003, 12, 25, 0, 0, 2, 14, 2004, 1, 8, 0, 0},
        {2003, 3, 1, 0, 0, 2, -1, 2003, 2, 28, 0, 0},
        {2004, 3, 1, 0, 0, 2, -1, 2004, 2, 29, 0, 0},
        {1900, 3, 1, 0, 0, 2, -1, 1900, 2, 28, 0, 0},
        {2000, 3, 1, 0, 0, 2, -1, 2000, 2, 29, 0, 0},
        {2003, 1, 1, 0, 0, 1, -1, 2002, 12, 31, 23, 59},
        {2003, 5, 5, 5, 5, 7, 99, 2003, 5, 5, 5, 5}, // unknown unit
        {2003, 13, 1, 0, 0, 1, 0, 2004, 1, 1, 0, 0}, // month 13 carried
        {2003, 0, 31, 0, 0, 1, 0, 2002, 12, 31, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t y = c.y, mo = c.mo, d = c.d, h = c.h, mi = c.mi;
        AddTimeStep(y, mo, d, h, mi, c.unit, c.amount);
        EXPECT_EQ(std::vector<int>({y, mo, d, h, mi}),
                  std::vector<int>({c.ey, c.emo, c.ed, c.eh, c.emi}))
            << c.y << "-" << c.mo << "-" << c.d << " unit " << c.unit << " amount " << c.amount;
    }

    // Ordinary amounts give exactly what carrying one unit at a time gives.
    std::mt19937 random(7);
    // The fixed seed makes the same 3000 cases on every run.
    for (int i = 0; i < 3000; ++i) {
        int unit = 1 + static_cast<int>(random() % 3);
        // Spans of about two million minutes, forty thousand days or four hundred years keep
        // CarryLiterally's loops short.
        int span = unit == 1 ? 2000000 : unit == 2 ? 40000 : 400;
        int amount = static_cast<int>(random() % (2 * span + 1)) - span;
        // Days of 1 to 28 make every start date valid in any month of any year.
        int32_t y = 1600 + static_cast<int32_t>(random() % 800), mo = 1 + random() % 12,
                d = 1 + random() % 28, h = random() % 24, mi = random() % 60;
        int32_t ly = y, lmo = mo, ld = d, lh = h, lmi = mi;
        AddTimeStep(y, mo, d, h, mi, unit, amount);
        CarryLiterally(ly, lmo, ld, lh, lmi, unit, amount);
        ASSERT_EQ(std::vector<int>({y, mo, d, h, mi}), std::vector<int>({ly, lmo, ld, lh, lmi}))
            << "case " << i;
    }

    // Any amount, however large, in constant time and without overflow.
    const int32_t big = std::numeric_limits<int32_t>::max();
    const int32_t small = std::numeric_limits<int32_t>::min();
    for (auto [unit, amount] : {std::pair{1, big}, std::pair{1, small}, std::pair{2, big},
                                std::pair{2, small}, std::pair{3, big}, std::pair{3, small}}) {
        // Every field starts at INT32_MAX, so the carry must not overflow in any unit; only ranges
        // are checked, not exact values.
        int32_t y = big, mo = 12, d = big, h = big, mi = big;
        AddTimeStep(y, mo, d, h, mi, unit, amount);
        EXPECT_LE(std::abs(y), 1000000);
        EXPECT_TRUE(mo >= 1 && mo <= 12);
        EXPECT_TRUE(d >= 1 && d <= 31);
        EXPECT_TRUE(h >= 0 && h <= 23);
        EXPECT_TRUE(mi >= 0 && mi <= 59);
    }
}

// FillStoryFromStep(0, ...) and any step number outside 1..StepCount show the programme's title
// and header lines; a real step shows its Caption and TextLines.
TEST_F(Player, FillStoryFromStep) {
    Lecture->Title = "Title";
    Lecture->LineCount = 2;
    Lecture->Lines[1] = std::string(40, 'a');
    Lecture->Lines[2] = "";
    TLectureStep s = Step(2024, 1, 1, 0, 0);
    s.Caption = "Caption";
    s.TextLineCount = 50;
    for (auto& line : s.TextLines) line = std::string(255, 'b');
    TLectureStep odd = s;
    odd.TextLineCount = 1;
    // One byte of x then 84 bytes of 0xB0: the 84-byte panel line ends between the two bytes of
    // the last pair.
    odd.TextLines[0] = "x" + std::string(84, '\xB0');
    Install({s, odd});

    // Header lines: a 40-byte line gives two panel lines, an empty one one.
    FillStoryFromStep(0, 240, 6);
    EXPECT_EQ(ActiveStory.Title, "Title");
    EXPECT_EQ(ActiveStory.LineCount, 3);
    EXPECT_EQ(ActiveStory.Lines[0].size(), 40u);
    EXPECT_TRUE(ActiveStory.Lines[1].empty());
    EXPECT_EQ(ActiveStory.Text, std::string(40, 'a'));

    // 50 lines of 255 bytes fill the 50 panel lines; the rest is dropped.
    ActiveStory.FirstLine = 9;
    // At width 510 a panel line holds 84 bytes, so each 255-byte line makes four panel lines and
    // the 50-line limit is reached. Text still keeps every byte, and FirstLine returns to the top.
    FillStoryFromStep(1, 510, 6);
    EXPECT_EQ(ActiveStory.Title, "Caption");
    EXPECT_EQ(ActiveStory.LineCount, 50);
    EXPECT_EQ(ActiveStory.FirstLine, 0);
    EXPECT_EQ(ActiveStory.Lines[3].size(), 3u); // 255 = 3 * 84 + 3
    EXPECT_EQ(ActiveStory.Text.size(), 50u * 255u);

    // A cut inside a double-byte character is kept as it falls.
    FillStoryFromStep(2, 510, 6);
    EXPECT_EQ(ActiveStory.LineCount, 2);
    EXPECT_EQ(ActiveStory.Lines[1].str(), "\xB0");

    // Past the last step, and before the first: title and header lines.
    FillStoryFromStep(3, 240, 6);
    EXPECT_EQ(ActiveStory.Title, "Title");
    FillStoryFromStep(-4, 240, 6);
    EXPECT_EQ(ActiveStory.Title, "Title");
    EXPECT_EQ(ActiveStory.LineCount, 3);
}
