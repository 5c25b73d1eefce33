// The bundled programmes, as the build put them into the working folder,
// played over the bundled sky catalogue with a recompute on every tick.
#include "ProgrammeDriver.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitStar.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <set>
#include <string>

namespace {

std::filesystem::path RunFolder() {
    const char* run = std::getenv("CORVELA_RUN_DIR");
    return std::filesystem::path(run ? run : "run");
}

bool DoubleByteOnly(std::string_view gb) {
    for (unsigned char c : gb)
        if (c < 0x80) return false;
    return true;
}

// A fresh current folder holding the programme (and the catalogue, when the
// working folder has it); the player opens the programme by its
// ".\天文节目\" name, as the dispatcher does.
class SampleProgramme {
public:
    explicit SampleProgramme(const char* utf8Name) {
        InitUnitAstro();
        InitUnitStar();
        InitUnitLecture();
        StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
        std::filesystem::path file = RunFolder() / "天文节目" / utf8Name;
        found = std::filesystem::exists(file);
        if (!found) return;
        std::filesystem::create_directory("天文节目");
        std::filesystem::copy_file(file, std::filesystem::path("天文节目") / utf8Name);
        name = rtl::Utf8ToCp936(std::string(".\\天文节目\\") + utf8Name);
        if (std::filesystem::exists(RunFolder() / "StarData.dat")) {
            std::filesystem::copy_file(RunFolder() / "StarData.dat", "StarData.dat");
            SkyModel->LoadStarData();
        }
        // The programmes' city: its record tells their clock times' zone.
        std::filesystem::copy_file(RunFolder() / "CityInfo.dat", "CityInfo.dat");
        savedCities = CityCount;
        CityCount = 0;
        InitUnitCity();
        // As a first start has it: the user's zone is 0, whatever the
        // programme's city.
        TCorvela& m = *SkyModel;
        m.ViewWidth = 800;
        m.ViewHeight = 432;
        m.Zoom = 800 * 2 / 3;
        m.RotateStep = 4;
    }
    ~SampleProgramme() {
        DoneUnitStar();
        CityCount = savedCities;
    }
    int32_t savedCities = 0;
    TempFolder folder;
    bool found = false;
    std::string name;
};

void Recompute() {
    if (SkyModel->StarCount > 0) SkyModel->Update();
}

void LoadsWithCatalogueStarsAndDoubleByteTexts(const std::string& name) {
    Lecture->LoadHeader(name);
    EXPECT_EQ(Lecture->StepCount, 0);
    std::string title = Lecture->Title.str();
    EXPECT_GE(Lecture->LineCount, 1);

    Lecture->LoadProgram(name);
    EXPECT_EQ(Lecture->Title.str(), title);
    ASSERT_GE(Lecture->StepCount, 5);
    EXPECT_TRUE(DoubleByteOnly(title));
    for (int i = 1; i <= Lecture->LineCount; ++i)
        EXPECT_TRUE(DoubleByteOnly(Lecture->Lines[i].view()));

    const TCorvela& m = *SkyModel;
    auto star = [](int32_t n) { return n >= 1 && n <= CatalogueStarCount; };
    for (int n = 1; n <= Lecture->StepCount; ++n) {
        SCOPED_TRACE(n);
        const TLectureStep& s = Lecture->Steps[n];
        EXPECT_TRUE(DoubleByteOnly(s.Caption.view()));
        EXPECT_TRUE(s.HasText);
        EXPECT_GE(s.TextLineCount, 1);
        for (int i = 0; i < s.TextLineCount; ++i)
            EXPECT_TRUE(DoubleByteOnly(s.TextLines[i].view()));
        // A marked star belongs to a constellation the step shows.
        std::set<int32_t> shown;
        for (int i = 0; i < s.HighlightCount; ++i) shown.insert(s.Highlights[i].Id);
        if (s.SelectedId > 0) shown.insert(s.SelectedId);
        for (int i = 0; i < s.MarkCount; ++i) {
            int32_t n = s.Marks[i].Star;
            ASSERT_TRUE(star(n));
            EXPECT_TRUE(DoubleByteOnly(s.Marks[i].Text.view()));
            if (m.StarCount > 0) {
                EXPECT_TRUE(shown.count(m.Stars[n].Group)) << "star " << n;
            }
        }
        for (int i = 0; i < s.LineCount; ++i)
            EXPECT_TRUE(star(s.Lines[i].StarA) && star(s.Lines[i].StarB));
        for (int i = 0; i < s.LabelCount; ++i) {
            EXPECT_GE(s.Labels[i].Count, 1);
            for (int k = 0; k < s.Labels[i].Count; ++k) EXPECT_TRUE(star(s.Labels[i].Stars[k]));
            EXPECT_TRUE(DoubleByteOnly(s.Labels[i].Text.view()));
        }
        EXPECT_EQ(s.City, 5);
    }
}

// On the screen's sky area, in front of the viewer.
bool InView(const TSkyPoint& p) {
    const TCorvela& m = *SkyModel;
    const double x = m.CenterX - p.Y, y = m.CenterY + p.X;
    return p.Visible && p.Z >= 0 && x > 0 && x < m.ViewWidth && y > 0 && y < m.ViewHeight;
}

// While a step is shown, before its transitions start, the stars it marks
// are in view; the body it follows is in view on every tick.
void ShowsWhatTheStepNarrates(const TLectureStep& s, bool countingDown) {
    const TCorvela& m = *SkyModel;
    for (int i = 0; i < s.MarkCount && countingDown; ++i) {
        EXPECT_TRUE(InView(m.Stars[s.Marks[i].Star])) << "marked star " << s.Marks[i].Star;
    }
    if (s.AutoTrack && s.TargetId > 100 && s.TargetId <= 110) {
        EXPECT_TRUE(InView(m.Bodies[s.TargetId - 100])) << "tracked body " << s.TargetId;
    }
}

void PlaysToItsEndAndBack(const std::string& name) {
    ASSERT_EQ(SkyModel->TimeZone, 0);
    ASSERT_GE(CityCount, 5);
    EXPECT_EQ(Cities[5].TimeZone, 8); // Beijing
    Lecture->LoadProgram(name);
    StartProgramStatus();
    EXPECT_EQ(StatusStack[0].Text, Lecture->Title);

    // The panel before the first step: title and header lines.
    FillStoryFromStep(Lecture->CurrentStep, 510, 6);
    EXPECT_EQ(ActiveStory.Title, Lecture->Title);
    EXPECT_GE(ActiveStory.LineCount, Lecture->LineCount);

    ProgrammeDriver play;
    int ticks = 0;
    int last = 0;
    bool inOrder = true;
    std::set<int> seen;
    while (ticks < 200000 && play.Tick()) {
        ++ticks;
        Recompute();
        const int now = Lecture->CurrentStep;
        if (now >= 1 && SkyModel->StarCount > 0 && (seen.insert(now).second || ticks % 10 == 0)) {
            SCOPED_TRACE("step " + std::to_string(now) + ", " + std::to_string(Lecture->TicksLeft) +
                         " ticks left");
            ShowsWhatTheStepNarrates(Lecture->Steps[now], Lecture->TicksLeft > 0);
        }
        if (Lecture->CurrentStep != last) {
            inOrder = inOrder && Lecture->CurrentStep == last + 1;
            last = Lecture->CurrentStep;
            FillStoryFromStep(last, 510, 6);
            EXPECT_EQ(ActiveStory.Title, Lecture->Steps[last].Caption);
            EXPECT_GE(ActiveStory.LineCount, 1);
        }
    }
    EXPECT_LT(ticks, 200000) << "the programme never ended";
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(Lecture->CurrentStep, Lecture->StepCount);
    if (SkyModel->StarCount > 0) {
        EXPECT_EQ(seen.size(), static_cast<size_t>(Lecture->StepCount));
    }
    // Every step shows for its ticks: the programme runs for a minute or
    // more, not for seconds or hours.
    EXPECT_GT(ticks, 30 * 30);
    EXPECT_LT(ticks, 30 * 600);
    const TLectureStep& end = Lecture->Steps[Lecture->StepCount];
    EXPECT_EQ(SkyModel->Year, end.Year);
    EXPECT_EQ(SkyModel->Day, end.Day);

    play.PlayDirection = -1;
    while (play.Tick()) Recompute();
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(SkyModel->Day, Lecture->Steps[1].Day);
}

void CheckProgramme(const char* utf8Name, void (*more)() = nullptr) {
    SampleProgramme programme(utf8Name);
    ASSERT_TRUE(programme.found) << RunFolder() / "天文节目" / utf8Name;
    {
        SCOPED_TRACE("loading");
        LoadsWithCatalogueStarsAndDoubleByteTexts(programme.name);
    }
    {
        SCOPED_TRACE("playing");
        PlaysToItsEndAndBack(programme.name);
    }
    if (more) more();
}

// The steps named after phases stand at those phases: new Moon (phase
// angle pi), first quarter, full Moon (0), last quarter, new Moon again.
void MoonStandsAtItsPhases() {
    if (SkyModel->StarCount == 0) return;
    const double pi = std::numbers::pi;
    const std::pair<int, double> phases[] = {
        {1, pi}, {3, 1.5 * pi}, {5, 0}, {7, 0.5 * pi}, {9, pi}};
    for (auto [step, phase] : phases) {
        SCOPED_TRACE(step);
        Lecture->CurrentStep = 0;
        Lecture->Seek(step);
        Recompute();
        double d = std::remainder(SkyModel->MoonPhase - phase, 2 * pi);
        EXPECT_LT(std::fabs(d), 10 * pi / 180);
    }
}

} // namespace

TEST(SampleProgramme, WinterSky) {
    CheckProgramme("冬季星空.shw");
}

TEST(SampleProgramme, MoonPhases) {
    CheckProgramme("月相变化.shw", MoonStandsAtItsPhases);
}
