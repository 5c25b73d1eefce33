// The bundled programmes, as the build put them into the working folder.
#include "ProgrammeDriver.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitStar.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// Uses CORVELA_RUN_DIR when it is set, else a folder named "run" relative to the current folder,
// and returns its "天文节目" subfolder.
std::filesystem::path ProgrammeFolder() {
    const char* run = std::getenv("CORVELA_RUN_DIR");
    return std::filesystem::path(run ? run : "run") / "天文节目";
}

// True only when every byte is 0x80 or above, so any ASCII byte fails: "ab" fails at 'a' (0x61).
// An empty view passes because the loop never runs.
bool DoubleByteOnly(std::string_view gb) {
    for (unsigned char c : gb)
        if (c < 0x80) return false;
    return true;
}

class SampleProgramme : public ::testing::TestWithParam<const char*> {
protected:
    // Resets the lecture state, makes the shared sky model only if none exists yet, and zeroes the
    // step overlay counters, so that no earlier test leaves marks behind. The ASSERT stops the
    // setup when the bundled file is missing.
    void SetUp() override {
        InitUnitLecture();
        if (!SkyModel) SkyModel = new TCorvela();
        StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
        std::filesystem::path file = ProgrammeFolder() / GetParam();
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        // The player opens programmes by their ".\天文节目\" name in the
        // current folder, as the dispatcher does.
        std::filesystem::create_directory("天文节目");
        // With default options copy_file throws if the target already exists, so each test needs a
        // current folder that does not yet hold this copy.
        std::filesystem::copy_file(file, std::filesystem::path("天文节目") / GetParam());
        // The player takes the name in CP936 with backslashes, so the UTF-8 path is converted
        // here.
        name_ = rtl::Utf8ToCp936(std::string(".\\天文节目\\") + GetParam());
    }
    TempFolder folder_;
    std::string name_;
};

} // namespace

// LoadHeader alone must fill the title and the header lines but no steps. LoadProgram must keep
// the same title and add at least five steps. Every text must be double-byte, every star reference
// must be a catalogue star, and every step must carry city 5.
TEST_P(SampleProgramme, LoadsWithCatalogueStarsAndDoubleByteTexts) {
    Lecture->LoadHeader(name_);
    EXPECT_EQ(Lecture->StepCount, 0);
    std::string title = Lecture->Title.str();
    EXPECT_GE(Lecture->LineCount, 1);

    Lecture->LoadProgram(name_);
    EXPECT_EQ(Lecture->Title.str(), title);
    ASSERT_GE(Lecture->StepCount, 5);
    EXPECT_TRUE(DoubleByteOnly(title));
    for (int i = 1; i <= Lecture->LineCount; ++i)
        EXPECT_TRUE(DoubleByteOnly(Lecture->Lines[i].view()));

    // Star numbers are one-based, so 0 and anything above CatalogueStarCount fail.
    auto star = [](int32_t n) { return n >= 1 && n <= CatalogueStarCount; };
    for (int n = 1; n <= Lecture->StepCount; ++n) {
        SCOPED_TRACE(n);
        const TLectureStep& s = Lecture->Steps[n];
        EXPECT_TRUE(DoubleByteOnly(s.Caption.view()));
        EXPECT_TRUE(s.HasText);
        EXPECT_GE(s.TextLineCount, 1);
        for (int i = 0; i < s.TextLineCount; ++i)
            EXPECT_TRUE(DoubleByteOnly(s.TextLines[i].view()));
        for (int i = 0; i < s.MarkCount; ++i) {
            EXPECT_TRUE(star(s.Marks[i].Star));
            EXPECT_TRUE(DoubleByteOnly(s.Marks[i].Text.view()));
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

TEST_P(SampleProgramme, PlaysToItsEndAndBack) {
    Lecture->LoadProgram(name_);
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
    // The cap keeps a programme that never stops from hanging the test, and the check after the
    // loop reports it. Tick returns false once playing ends.
    while (ticks < 200000 && play.Tick()) {
        ++ticks;
        if (Lecture->CurrentStep != last) {
            // inOrder stays false once any change skips or goes back, for example from step 2
            // straight to step 4.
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
    // Every step shows for its ticks; the programme runs for minutes, not
    // for seconds or hours.
    EXPECT_GT(ticks, 30 * 30);
    EXPECT_LT(ticks, 30 * 600);
    const TLectureStep& end = Lecture->Steps[Lecture->StepCount];
    // Playing forward leaves the model's date at the last step's date.
    EXPECT_EQ(SkyModel->Year, end.Year);
    EXPECT_EQ(SkyModel->Day, end.Day);

    // Played backwards, the programme must run down to step 0 and leave the date of step 1. This
    // loop has no cap.
    play.PlayDirection = -1;
    while (play.Tick()) {
    }
    EXPECT_EQ(Lecture->CurrentStep, 0);
    EXPECT_EQ(SkyModel->Day, Lecture->Steps[1].Day);
}

// Each bundled programme runs both tests. The lambda gives ASCII names for the two instances.
INSTANTIATE_TEST_SUITE_P(Bundled, SampleProgramme,
                         ::testing::Values("冬季星空.shw", "月相变化.shw"), [](const auto& info) {
                             return info.index == 0 ? "WinterSky" : "MoonPhases";
                         });
