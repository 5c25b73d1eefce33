// The dispatcher: view turns and their limits, dials, display toggles, the
// view lock, story and bottom panel, playback and the dialog commands.
#include "SkyFormFixture.h"

#include "Cursors.h"
#include "DialogTestSupport.h"
#include "RecordIO.h"
#include "UnitConfig.h"
#include "UnitString.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <fstream>
#include <numbers>

namespace {

// Used where the tests need exact radians: the altitude clamps are compared with π/2 itself, and a
// typed longitude is built as 60·π/180.
constexpr double kPi = std::numbers::pi;

struct ButtonCentre {
    int x, y;
};

// Finds a button's centre in scene pixels: RoleButton maps the role to a SceneButtons index, and
// the button's X and Y are added to the origin of section 2, the bottom panel, plus half its size.
// A button at X 10, width 60, in a panel at X 0 has its centre at x = 10 + 0 + 30 = 40. The tests
// treat role 1 as the compass and role 2 as the altitude dial.
ButtonCentre CentreOfRole(int role) {
    const TButtonRecord& b = SceneButtons[RoleButton[role]];
    const TSectionRecord& p = SceneSections[2];
    return {b.X + p.X + b.Width / 2, b.Y + p.Y + b.Height / 2};
}

// Dialogs that record their openings and hand back a prepared choice.
class FakeDialogs : public TSkyDialogs {
public:
    void ShowAbout() override { Opened("about"); }
    // ConfigTurnsMusicOn stands for the user ticking the music option: the global BackgroundMusic
    // is set while the dialog is open, so the dispatcher must act on it afterwards.
    void ShowConfig() override {
        Opened("config");
        if (ConfigTurnsMusicOn) BackgroundMusic = true;
    }
    // Keeps the find callback the dispatcher hands over and returns the prepared Choice. In these
    // tests its first field gives the tool mode that follows (1 a programme, 2 finding an object,
    // 3 time flow), and its second gives a programme file name.
    TStarToolChoice ShowStarTool(TFindProc FindProc) override {
        Opened("startool");
        GivenFindProc = FindProc;
        return Choice;
    }
    void ShowHelp() override { Opened("help"); }

    // Records the dialog's name and whether the status ticker was running at that moment.
    // DialogsPauseTheStatusTickerAndRestoreIt uses this to see which dialogs pause it.
    void Opened(const std::string& name) {
        Log.push_back(name);
        ActiveWhileOpen.push_back(StatusStack[0].Active);
    }

    std::vector<std::string> Log;
    // One entry per opening, in the same order as Log.
    std::vector<bool> ActiveWhileOpen;
    TStarToolChoice Choice;
    TFindProc GivenFindProc = nullptr;
    bool ConfigTurnsMusicOn = false;
};

// A programme of these steps in the programme folder.
void WriteProgramme(const char* name, const char* title, const std::vector<TLectureStep>& steps) {
    // create_directory returns false without throwing when the folder already exists, so several
    // programmes can be written in one test. The path is relative to the current directory.
    fs::create_directory("天文节目");
    std::vector<uint8_t> bytes = lecture::WriteProgram('F', title, {}, steps);
    // The temporary stream is flushed and closed at the end of the statement. Binary mode keeps
    // the serialised bytes unchanged.
    std::ofstream(fs::path("天文节目") / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

} // namespace

using SkyCommandTest = SkyFormTest;

TEST_F(SkyCommandTest, StartsWithTheGroundOnTheNamesOffAndThePanelUp) {
    EXPECT_EQ(Sky().DisplayFlags, dfGround);
    EXPECT_TRUE(Sky().GroundOn);
    // Button 9 starts pressed, matching the ground being on.
    EXPECT_EQ(SceneButtons[9].State & bsPressed, bsPressed);
    // The sky is 800 by 432 and the bottom panel starts at y 432, directly below it. The panel
    // slide test starts from these numbers.
    EXPECT_EQ(Form().SkyHeight, 432);
    EXPECT_EQ(Sky().ViewHeight, 432);
    EXPECT_EQ(Sky().ViewWidth, 800);
    EXPECT_EQ(Sky().Zoom, 533);
    EXPECT_EQ(Sky().RotateStep, 4);
    EXPECT_EQ(SceneSections[2].Y, 432);
    // The status ticker is set up for time stepping but not running.
    EXPECT_EQ(StatusStack[0].Command, cmdTimeStep);
    EXPECT_EQ(StatusStack[0].Text, GetResStr(17));
    EXPECT_FALSE(StatusStack[0].Active);
    EXPECT_EQ(ActiveStory.PanelState, 1);
    EXPECT_TRUE(Form().RecomputeRequest);
    EXPECT_GT(Sky().StarCount, 0); // the catalogue was loaded
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// RotateStep is 4 degrees. Turning left adds it and wraps: 358 + 4 = 362 becomes 2. Turning right
// subtracts it: 2 − 4 gives 358, and 0 gives 356. Looking up from 88 clamps at 90. Looking down
// stops at 0 with the ground, so 2 and 4 both give 0. Without the ground it stops at −90.
TEST_F(SkyCommandTest, TurnsWrapAndTheAltitudeStopsAtItsLimits) {
    struct Case {
        TCommandCode code;
        bool ground;
        double az, alt;         // degrees before
        double wantAz, wantAlt; // degrees after
        int cursor;
    } cases[] = {
        {cmdTurnLeft, true, 358, 10, 2, 10, 3},
        {cmdTurnLeft, true, 100, 10, 104, 10, 3},
        {cmdTurnRight, true, 2, 10, 358, 10, 4},
        {cmdTurnRight, true, 0, 10, 356, 10, 4},
        {cmdLookUp, true, 0, 88, 0, 90, 1},
        {cmdLookUp, true, 0, 90, 0, 90, 1},
        {cmdLookDown, true, 0, 2, 0, 0, 2},
        {cmdLookDown, true, 0, 4, 0, 0, 2}, // not above 0 becomes 0
        {cmdLookDown, false, 0, 2, 0, -2, 2},
        {cmdLookDown, false, 0, -88, 0, -90, 2},
    };
    for (const Case& c : cases) {
        // The lower altitude limit depends on the ground, so it is set before each case.
        skyview::SetGround(c.ground);
        Sky().ViewAzimuth = c.az * kDeg;
        Sky().ViewAltitude = c.alt * kDeg;
        // Cleared so that the check after the command proves the command itself asked for a
        // recompute.
        Form().RecomputeRequest = false;
        Form().DoCommand(c.code);
        EXPECT_NEAR(Sky().ViewAzimuth / kDeg, c.wantAz, 1e-9) << c.code << " " << c.az;
        EXPECT_NEAR(Sky().ViewAltitude / kDeg, c.wantAlt, 1e-9) << c.code << " " << c.alt;
        EXPECT_TRUE(Form().RecomputeRequest);
        // Each direction has its own cursor slot: left 3, right 4, up 1, down 2.
        EXPECT_EQ(Form().DXDraw->CursorSlot(), c.cursor);
    }
    // The clamps give the limits exactly.
    Sky().ViewAltitude = 88 * kDeg;
    Form().DoCommand(cmdLookUp);
    // Exact equality: the clamp stores π/2 itself, not 88 + 4 degrees converted from degrees.
    EXPECT_EQ(Sky().ViewAltitude, kPi / 2);
    skyview::SetGround(false);
    Sky().ViewAltitude = -88 * kDeg;
    Form().DoCommand(cmdLookDown);
    EXPECT_EQ(Sky().ViewAltitude, -kPi / 2);
    // Ending the repeat puts the default cursor back.
    Form().DoCommand(cmdStopRepeat);
    EXPECT_EQ(Form().DXDraw->CursorSlot(), plat::crDefault);
}

// The compass turns the view by the click's direction from the dial centre. Straight up keeps the
// azimuth, right turns −90, left +90, below 180, and up-right −45, always starting from 100
// degrees.
TEST_F(SkyCommandTest, CompassAndAltitudeDialClicks) {
    const ButtonCentre compass = CentreOfRole(1);
    struct CompassCase {
        int dx, dy;
        double turn; // added to the azimuth, degrees
    } compassCases[] = {{0, -30, 0}, {30, 0, -90}, {-30, 0, 90}, {0, 30, 180}, {20, -20, -45}};
    for (const CompassCase& c : compassCases) {
        Sky().ViewAzimuth = 100 * kDeg;
        SceneMouse.X = compass.x + c.dx;
        SceneMouse.Y = compass.y + c.dy;
        Form().DoCommand(cmdCompass);
        // The same direction, whichever turn the azimuth is in.
        EXPECT_NEAR(std::remainder(Sky().ViewAzimuth / kDeg - (100 + c.turn), 360), 0, 1e-9)
            << c.dx << "," << c.dy;
    }

    // On the dial's left half the altitude follows the angle of the click: level gives 0, up-left
    // gives 45, and down-left gives −45, raised to 0 with the ground. The cases on the right give
    // only the poles: level or above gives 90, below gives −90, which becomes 0 with the ground.
    const ButtonCentre dial = CentreOfRole(2);
    struct DialCase {
        int dx, dy;
        bool ground;
        double alt; // degrees
    } dialCases[] = {
        {-30, 0, true, 0},     {-30, -30, true, 45}, {-30, 30, true, 0},
        {-30, 30, false, -45}, {30, 10, true, 0},    {30, 10, false, -90},
        {30, -10, true, 90},   {30, 0, true, 90},    {0, -20, false, 90},
    };
    for (const DialCase& c : dialCases) {
        skyview::SetGround(c.ground);
        Sky().ViewAltitude = 20 * kDeg;
        SceneMouse.X = dial.x + c.dx;
        SceneMouse.Y = dial.y + c.dy;
        Form().DoCommand(cmdAltitudeDial);
        EXPECT_NEAR(Sky().ViewAltitude / kDeg, c.alt, 1e-9) << c.dx << "," << c.dy << c.ground;
    }
    // A click on the very centre changes nothing.
    Sky().ViewAltitude = 20 * kDeg;
    Form().RecomputeRequest = false;
    SceneMouse.X = dial.x;
    SceneMouse.Y = dial.y;
    Form().DoCommand(cmdAltitudeDial);
    EXPECT_EQ(Sky().ViewAltitude, 20 * kDeg);
    EXPECT_FALSE(Form().RecomputeRequest);
}

// Mode1 holds the name flags and Mode2 the line flags. Each toggle ORs its set into DisplayFlags
// or removes it, and the ground flag is kept.
TEST_F(SkyCommandTest, DisplayTogglesAndTheGroundResetOfTheAltitude) {
    Sky().Mode1 = dfConstName | dfStarName;
    Sky().Mode2 = dfConst | dfNet;
    Form().RecomputeRequest = false;
    Form().DoCommand(cmdToggleNames);
    EXPECT_EQ(Sky().DisplayFlags, dfGround | dfConstName | dfStarName);
    EXPECT_TRUE(Sky().NamesOn);
    Form().DoCommand(cmdToggleLines);
    EXPECT_EQ(Sky().DisplayFlags, dfGround | dfConstName | dfStarName | dfConst | dfNet);
    EXPECT_TRUE(Sky().LinesOn);
    EXPECT_FALSE(Form().RecomputeRequest); // names and lines need no recompute
    Form().DoCommand(cmdToggleNames);
    EXPECT_EQ(Sky().DisplayFlags, dfGround | dfConst | dfNet);
    EXPECT_FALSE(Sky().NamesOn);

    // Unlike names and lines, the ground changes what is drawn below the horizon, so this toggle
    // does request a recompute.
    Form().DoCommand(cmdToggleGround);
    EXPECT_FALSE(Sky().DisplayFlags & dfGround);
    EXPECT_FALSE(Sky().GroundOn);
    EXPECT_TRUE(Form().RecomputeRequest);
    // A view below the horizon, −30 degrees, is lifted to 0 when the ground comes back.
    Sky().ViewAltitude = -30 * kDeg;
    Form().DoCommand(cmdToggleGround);
    EXPECT_TRUE(Sky().GroundOn);
    EXPECT_EQ(Sky().ViewAltitude, 0);

    // Language: text language and model follow each other.
    Form().DoCommand(cmdLanguage);
    EXPECT_EQ(Form().TextLanguage, 1);
    EXPECT_EQ(Sky().Language, 1);
    Form().DoCommand(cmdLanguage);
    EXPECT_EQ(Form().TextLanguage, 0);
    EXPECT_EQ(Sky().Language, 0);
}

TEST_F(SkyCommandTest, SelectionFlagsDeselectAndCommandsWithoutEffect) {
    // Each selection command flips one field between 0 and 1. From this start, ShowBoundary ends
    // at 0 while the other three end at 1.
    SelConstFlags = {0, 0, 0, 0, 0, 1};
    Form().DoCommand(cmdSelLines);
    Form().DoCommand(cmdSelBayer);
    Form().DoCommand(cmdSelBoundary);
    Form().DoCommand(cmdSelName);
    EXPECT_EQ(SelConstFlags.ShowLines, 1);
    EXPECT_EQ(SelConstFlags.ShowBayer, 1);
    EXPECT_EQ(SelConstFlags.ShowBoundary, 0);
    EXPECT_EQ(SelConstFlags.ShowName, 1);
    SelConstFlags.ShowLines = 2; // from a programme step: any non-zero value turns off
    Form().DoCommand(cmdSelLines);
    EXPECT_EQ(SelConstFlags.ShowLines, 0);

    // Codes without visible effect leave view, flags and selection alone.
    Sky().SelectedId = 12;
    const double az = Sky().ViewAzimuth, alt = Sky().ViewAltitude;
    const int64_t flags = Sky().DisplayFlags;
    // Besides commands with no visible effect, this list includes codes the dispatcher has no case
    // for, even negative ones. They must be ignored without touching the view, the flags, the
    // selection or the ticker.
    for (TCommandCode code : {cmdSelStarNames, cmdSelNebulaNames, cmdToggleSpare, cmdSeparator,
                              cmdGoToContinue, 23, 9999, -5}) {
        Form().DoCommand(code);
        EXPECT_EQ(Sky().ViewAzimuth, az);
        EXPECT_EQ(Sky().ViewAltitude, alt);
        EXPECT_EQ(Sky().DisplayFlags, flags);
        EXPECT_EQ(Sky().SelectedId, 12);
        EXPECT_FALSE(StatusStack[0].Active);
    }

    // In mode 1, a programme, deselecting keeps SelectedId. In mode 3 it clears it to 0.
    Form().ToolMode = 1; // a programme keeps its selection
    Form().DoCommand(cmdDeselect);
    EXPECT_EQ(Sky().SelectedId, 12);
    Form().ToolMode = 3;
    Form().DoCommand(cmdDeselect);
    EXPECT_EQ(Sky().SelectedId, 0);
}

// The mouse is placed where the altitude dial would give 45 degrees, and Mode1 is set so that a
// names toggle would change the flags. Every command listed below would therefore show an effect
// if the lock let it through.
TEST_F(SkyCommandTest, ViewLockStopsViewCommandsButNotTheStarTool) {
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    Form().ViewLocked = true;
    Sky().ViewAzimuth = 1;
    Sky().ViewAltitude = 0.3;
    Sky().Mode1 = dfConstName;
    const ButtonCentre dial = CentreOfRole(2);
    SceneMouse.X = dial.x - 30;
    SceneMouse.Y = dial.y - 30;
    Sky().SelectedId = 5;
    Form().RecomputeRequest = false;
    for (TCommandCode code : {cmdCompass, cmdAltitudeDial, cmdPickConstellation, cmdLanguage,
                              cmdToggleNames, cmdSettings, cmdToggleLines, cmdToggleGround,
                              cmdTurnLeft, cmdLookUp, cmdTurnRight, cmdLookDown})
        Form().DoCommand(code);
    EXPECT_EQ(Sky().ViewAzimuth, 1);
    EXPECT_EQ(Sky().ViewAltitude, 0.3);
    EXPECT_EQ(Sky().DisplayFlags, dfGround);
    EXPECT_EQ(Form().TextLanguage, 0);
    EXPECT_EQ(Sky().SelectedId, 5);
    EXPECT_FALSE(Form().RecomputeRequest);
    // cmdSettings was in the list, yet no dialog opened: the lock also stops the settings dialog.
    EXPECT_TRUE(dialogs.Log.empty());

    // The star tool and the selection flags still act while the view is locked.
    Form().DoCommand(cmdStarTool);
    Form().DoCommand(cmdSelLines);
    ASSERT_EQ(dialogs.Log, std::vector<std::string>{"startool"});
    EXPECT_EQ(SelConstFlags.ShowLines, 1);
}

TEST_F(SkyCommandTest, PanelSlidesDownAndUpInFiveTicks) {
    // The toggle does not move the panel at once. It starts the repeat ticker with cmdPanelDown,
    // State 2 and a period of one firing.
    Form().DoCommand(cmdTogglePanel);
    EXPECT_TRUE(RepeatTicker.Active);
    EXPECT_EQ(RepeatTicker.Command, cmdPanelDown);
    EXPECT_EQ(RepeatTicker.State, 2);
    EXPECT_EQ(RepeatTicker.Period, 1);
    // A leave event does not stop a slide.
    Form().DoCommand(cmdStopRepeat);
    EXPECT_TRUE(RepeatTicker.Active);

    std::vector<int> tops;
    // The limit of 10 firings ends the loop even if the ticker never stops.
    while (RepeatTicker.Active && tops.size() < 10) {
        Form().DoCommand(RepeatTicker.Command);
        tops.push_back(SceneSections[2].Y);
        EXPECT_EQ(Sky().ViewHeight, SceneSections[2].Y);
        EXPECT_EQ(SceneSections[1].Height, SceneSections[2].Y);
        // Each firing keeps the sky height, section 1's height and button 19's height equal to the
        // panel's new top.
        EXPECT_EQ(SceneButtons[19].Height, SceneSections[2].Y);
    }
    // Each firing moves the panel 30 pixels: 432 → 462 → 492 → 522 → 552. The last step is only 12
    // pixels, stopping at 564, which is 132 pixels below the start.
    EXPECT_EQ(tops, (std::vector<int>{462, 492, 522, 552, 564}));
    EXPECT_EQ(ActiveStory.PanelState, 2);
    // At the end the ticker is left with State 1 and no command. PanelState 2 marks the panel as
    // down.
    EXPECT_EQ(RepeatTicker.State, 1);
    EXPECT_EQ(RepeatTicker.Command, 0);

    Form().DoCommand(cmdTogglePanel);
    EXPECT_EQ(RepeatTicker.Command, cmdPanelUp);
    tops.clear();
    while (RepeatTicker.Active && tops.size() < 10) {
        Form().DoCommand(RepeatTicker.Command);
        tops.push_back(SceneSections[2].Y);
        EXPECT_EQ(ActiveStory.PanelState, 1); // the full panel as soon as it moves up
    }
    // Going up mirrors the way down: 564 − 30 = 534, and so on until the last step of 12 reaches
    // 432.
    EXPECT_EQ(tops, (std::vector<int>{534, 504, 474, 444, 432}));
    EXPECT_EQ(Sky().ViewHeight, 432);

    // Halfway: the toggle slides down again.
    SceneSections[2].Y = 492;
    Form().DoCommand(cmdTogglePanel);
    EXPECT_EQ(RepeatTicker.Command, cmdPanelDown);
}

TEST_F(SkyCommandTest, StoryLinesScrollWithinTheText) {
    // With 6 lines the first shown line stays within 0..5. Line up stops at 0, and eight
    // line-downs stop at 5.
    ActiveStory.LineCount = 6;
    ActiveStory.FirstLine = 0;
    Form().DoCommand(cmdStoryLineUp);
    EXPECT_EQ(ActiveStory.FirstLine, 0);
    for (int i = 0; i < 8; ++i) Form().DoCommand(cmdStoryLineDown);
    EXPECT_EQ(ActiveStory.FirstLine, 5);
    Form().DoCommand(cmdStoryLineUp);
    EXPECT_EQ(ActiveStory.FirstLine, 4);
    // With no lines at all, line down keeps FirstLine at 0.
    ActiveStory.LineCount = 0;
    Form().DoCommand(cmdStoryLineDown);
    EXPECT_EQ(ActiveStory.FirstLine, 0);

    // The thumb: top and bottom of its track map to the first and last line.
    const TSectionRecord& p = SceneSections[2];
    const TButtonRecord& up = SceneButtons[RoleButton[4]];
    const TButtonRecord& down = SceneButtons[RoleButton[5]];
    const TButtonRecord& thumb = SceneButtons[RoleButton[7]];
    // The thumb's top runs from just below the up button to one thumb height above the down
    // button, so the whole thumb stays between the two buttons.
    const int top = p.Y + up.Y + up.Height, bottom = p.Y + down.Y - thumb.Height;
    ASSERT_GT(bottom, top);
    ActiveStory.LineCount = 11;
    struct Case {
        int y, line;
    } cases[] = {{top - 50, 0},
                 {top, 0},
                 {bottom, 10},
                 {bottom + 40, 10},
                 {(top + bottom) / 2, static_cast<int>(std::lround(((top + bottom) / 2 - top) *
                                                                   10.0 / (bottom - top)))}};
    for (const Case& c : cases) {
        SceneMouse.Y = c.y;
        Form().DoCommand(cmdStoryScrollTo);
        EXPECT_EQ(ActiveStory.FirstLine, c.line) << c.y;
    }
    // A layout without room for the thumb leaves the line alone.
    SceneButtons[RoleButton[7]].Height = bottom - top + 200;
    ActiveStory.FirstLine = 3;
    Form().DoCommand(cmdStoryScrollTo);
    EXPECT_EQ(ActiveStory.FirstLine, 3);

    // The ticker: one pixel per firing, a line every 16, round to the start.
    ActiveStory.LineCount = 2;
    ActiveStory.FirstLine = 1;
    ActiveStory.ScrollOffset = 14;
    Form().DoCommand(cmdScrollTick);
    EXPECT_EQ(ActiveStory.ScrollOffset, 15);
    Form().DoCommand(cmdScrollTick);
    EXPECT_EQ(ActiveStory.ScrollOffset, 0);
    EXPECT_EQ(ActiveStory.FirstLine, 0);
}

// The step commands set single play and the play commands set continuous play. Forward gives
// direction 1 and backward −1. Every one of them starts the ticker, and cmdStop stops it.
TEST_F(SkyCommandTest, PlaybackCommandsSetDirectionModeAndRunning) {
    TStatusRecord& s = StatusStack[0];
    struct Case {
        TCommandCode code;
        bool continuous;
        int direction;
    } cases[] = {{cmdStepForward, false, 1},
                 {cmdPlay, true, 1},
                 {cmdPlayBackward, true, -1},
                 {cmdStepBackward, false, -1}};
    for (const Case& c : cases) {
        s.Active = false;
        Form().DoCommand(c.code);
        EXPECT_TRUE(s.Active) << c.code;
        EXPECT_EQ(Form().ContinuousPlay, c.continuous) << c.code;
        EXPECT_EQ(Form().PlayDirection, c.direction) << c.code;
        Form().DoCommand(cmdStop);
        EXPECT_FALSE(s.Active);
    }
    // In mode 2, finding an object, play discards the computed path points and leaves the view
    // unlocked. cmdGoToDone then stops the ticker.
    s.PathCount = 7;
    Form().ToolMode = 2;
    Form().DoCommand(cmdPlay);
    EXPECT_EQ(s.PathCount, 0);
    EXPECT_FALSE(Form().ViewLocked);
    Form().DoCommand(cmdGoToDone);
    EXPECT_FALSE(s.Active);
    // In mode 1, a programme, play locks the view.
    Form().ToolMode = 1;
    Form().DoCommand(cmdPlay);
    EXPECT_TRUE(Form().ViewLocked);
}

// SkyDialogs is not set by this test. The dialog commands must then leave the ticker, the
// recompute request and the tool mode untouched.
TEST_F(SkyCommandTest, DialogCommandsDoNothingWithoutDialogs) {
    StatusStack[0].Active = true;
    Form().RecomputeRequest = false;
    for (TCommandCode code : {cmdAbout, cmdSettings, cmdStarTool, cmdHelp}) Form().DoCommand(code);
    EXPECT_TRUE(StatusStack[0].Active);
    EXPECT_FALSE(Form().RecomputeRequest);
    EXPECT_EQ(Form().ToolMode, 0);
}

TEST_F(SkyCommandTest, DialogsPauseTheStatusTickerAndRestoreIt) {
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    for (bool running : {true, false}) {
        dialogs.Log.clear();
        dialogs.ActiveWhileOpen.clear();
        StatusStack[0].Active = running;
        // The dialogs open in this order: about, settings, star tool, help.
        for (TCommandCode code : {cmdAbout, cmdSettings, cmdStarTool, cmdHelp})
            Form().DoCommand(code);
        EXPECT_EQ(dialogs.Log, (std::vector<std::string>{"about", "config", "startool", "help"}));
        // Help does not pause the ticker.
        EXPECT_EQ(dialogs.ActiveWhileOpen, (std::vector<bool>{false, false, false, running}));
        EXPECT_EQ(StatusStack[0].Active, running);
    }
    // The star tool is handed FindObject as its search callback. The default Choice sets no mode,
    // so ToolMode stays 0.
    EXPECT_EQ(dialogs.GivenFindProc, &FindObject);
    EXPECT_EQ(Form().ToolMode, 0); // cancelled

    // The settings dialog turning the music option on starts the music
    // (silently without a music file).
    dialogs.ConfigTurnsMusicOn = true;
    Form().DoCommand(cmdSettings);
    EXPECT_TRUE(BackgroundMusic);
    // After the settings dialog a recompute is requested, and the music switched on inside the
    // dialog stays on.
    EXPECT_TRUE(Form().RecomputeRequest);
}

TEST_F(SkyCommandTest, StarToolResultsSwitchTheMode) {
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    TStatusRecord& s = StatusStack[0];

    // Find an object while the ticker was stopped: the go-to is prepared
    // but paused.
    Sky().NamesOn = true;
    Sky().Mode1 = dfConstName;
    StepHighlightCount = 3;
    // Result 2 with object 105 prepares a go-to: cmdGoToStep is pending in State 2 with no path
    // points yet. The ticker stays stopped because it was stopped before.
    dialogs.Choice = {2, "", 105};
    s.Active = false;
    Form().DoCommand(cmdStarTool);
    EXPECT_EQ(Form().ToolMode, 2);
    EXPECT_EQ(s.PendingCommand, cmdGoToStep);
    EXPECT_EQ(s.State, 2);
    EXPECT_EQ(s.PathCount, 0);
    EXPECT_FALSE(s.Active);
    EXPECT_FALSE(ActiveStory.Shown);
    EXPECT_FALSE(Form().ViewLocked);
    // DisplayFlags are rebuilt from the user's options: the ground plus Mode1's names, since
    // NamesOn is set. The step highlights are cleared.
    EXPECT_EQ(Sky().DisplayFlags, dfGround | dfConstName); // options back
    EXPECT_EQ(StepHighlightCount, 0);
    // The status line reads resource 24 followed by the Chinese name of planet 5, the one the test
    // expects for object 105.
    EXPECT_EQ(s.Text, GetResStr(24) + PlanetNameCN[5].str());

    // Time flow while it was running: runs on.
    dialogs.Choice = {3, "", 0};
    s.Active = true;
    s.Counter = 17;
    Form().DoCommand(cmdStarTool);
    EXPECT_EQ(Form().ToolMode, 3);
    EXPECT_EQ(s.Command, cmdTimeStep);
    EXPECT_EQ(s.PendingCommand, 0);
    EXPECT_EQ(s.State, 1);
    EXPECT_EQ(s.Counter, 0);
    EXPECT_EQ(s.Text, GetResStr(17));
    EXPECT_TRUE(s.Active);

    // A programme: language Chinese, programme status, locked view.
    TLectureStep step;
    step.Year = 2024;
    step.Month = 1;
    step.Day = 1;
    step.HasText = 1;
    step.Caption = "Caption";
    // Beijing's zone 8 differs from the −3 set next, so it shows whether the programme takes over
    // the city's zone.
    step.City = 5; // Beijing, zone 8
    ASSERT_EQ(Cities[5].TimeZone, 8);
    Sky().TimeZone = -3;
    WriteProgramme("winter.shw", "Winter", {step, step});
    // A programme forces the language back to 0 in both the form and the model.
    Form().TextLanguage = 1;
    Sky().Language = 1;
    dialogs.Choice = {1, "winter.shw", 0};
    Form().DoCommand(cmdStarTool);
    EXPECT_EQ(Form().ToolMode, 1);
    EXPECT_TRUE(Form().ViewLocked);
    EXPECT_EQ(Form().TextLanguage, 0);
    EXPECT_EQ(Sky().Language, 0);
    EXPECT_EQ(Lecture->StepCount, 2);
    EXPECT_EQ(s.Command, cmdProgramStep);
    EXPECT_EQ(s.Text, "Winter");
    EXPECT_TRUE(ActiveStory.Shown);
    EXPECT_EQ(ActiveStory.Title, "Winter");

    // Single steps forward through the programme, then its end stops the ticker.
    Form().PlayDirection = 1;
    Form().ContinuousPlay = false;
    s.Active = true;
    // Each single step advances CurrentStep by one, and the story title becomes the step's
    // caption.
    Form().DoCommand(cmdProgramStep);
    EXPECT_EQ(Lecture->CurrentStep, 1);
    EXPECT_EQ(ActiveStory.Title, "Caption");
    Form().DoCommand(cmdProgramStep);
    EXPECT_EQ(Lecture->CurrentStep, 2);
    EXPECT_TRUE(s.Active);
    // At the last step, 2 of 2, a further forward step keeps CurrentStep and stops the ticker.
    Form().DoCommand(cmdProgramStep);
    EXPECT_EQ(Lecture->CurrentStep, 2);
    EXPECT_FALSE(s.Active);
    Form().PlayDirection = -1;
    Form().DoCommand(cmdProgramStep);
    EXPECT_EQ(Lecture->CurrentStep, 1);

    // A programme result without a name changes nothing.
    dialogs.Choice = {1, "", 0};
    Form().DoCommand(cmdStarTool);
    EXPECT_EQ(Form().ToolMode, 1);

    // The programme's clock times were Beijing's, and it leaves the place
    // there: leaving it for time flow keeps Beijing's zone.
    EXPECT_EQ(Sky().TimeZone, 8);
    EXPECT_EQ(Sky().City, 5);
    dialogs.Choice = {3, "", 0};
    Form().DoCommand(cmdStarTool);
    EXPECT_EQ(Sky().TimeZone, 8);
}

// A programme left while its place moves from a city to a typed place keeps
// the moment shown: the place is no city any more, but the zone in force is
// still the city's, and another zone would turn noon into night.
TEST_F(SkyCommandTest, AProgrammeLeftOnTheMoveKeepsTheSkyItShowed) {
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    TCorvela& m = Sky();
    ASSERT_EQ(Cities[5].TimeZone, 8); // Beijing
    TLectureStep beijing;
    beijing.ApplyView = 1;
    beijing.Year = 2025;
    beijing.Month = 6;
    beijing.Day = 21;
    beijing.Hour = 12;
    beijing.City = 5;
    beijing.Longitude = Cities[5].Longitude;
    beijing.Latitude = Cities[5].Latitude;
    beijing.ViewAltitude = 0.3;
    beijing.Ticks = 1;
    // Transitions 4 spreads the move to the next step's place over several ticks, so the place is
    // caught halfway.
    beijing.Transitions = 4; // the place moves on
    TLectureStep typed = beijing;
    typed.City = 0;
    typed.Longitude = 60 * kPi / 180;
    typed.Transitions = 0;
    WriteProgramme("west.shw", "West", {beijing, typed});
    // The user's own place is typed (City 0) with zone −5, which differs from Beijing's 8.
    m.City = 0;
    m.TimeZone = -5; // the user's own
    dialogs.Choice = {1, "west.shw", 0};
    Form().DoCommand(cmdStarTool);
    ASSERT_EQ(Lecture->StepCount, 2);
    Form().DoCommand(cmdPlay);
    // Five ticks reach step 1 while the place is still moving: a typed place west of Beijing, yet
    // the zone in force is still 8.
    for (int tick = 0; tick < 5; ++tick) Form().TickCommands();
    ASSERT_EQ(Lecture->CurrentStep, 1);
    ASSERT_EQ(m.City, 0); // on the way
    ASSERT_LT(m.Longitude, Cities[5].Longitude);
    EXPECT_EQ(m.TimeZone, 8);

    // Update recomputes the derived values, such as DayNumber, before they are captured for
    // comparison.
    m.Update();
    const double day = m.DayNumber;
    const double longitude = m.Longitude, latitude = m.Latitude;
    const double azimuth = m.ViewAzimuth, altitude = m.ViewAltitude;
    dialogs.Choice = {3, "", 0}; // on to time flow
    Form().DoCommand(cmdStarTool);
    ASSERT_EQ(Form().ToolMode, 3);
    m.Update();
    EXPECT_EQ(m.TimeZone, 8);
    EXPECT_DOUBLE_EQ(m.DayNumber, day);
    EXPECT_EQ(m.City, 0);
    EXPECT_DOUBLE_EQ(m.Longitude, longitude);
    EXPECT_DOUBLE_EQ(m.Latitude, latitude);
    EXPECT_DOUBLE_EQ(m.ViewAzimuth, azimuth);
    EXPECT_DOUBLE_EQ(m.ViewAltitude, altitude);
    EXPECT_TRUE(m.IsDaytime()); // noon in Beijing's zone, still
}

// However a programme is left, the zone is the one of the place it left
// shown: the sky, the status line and the settings dialog agree, and the
// dialog confirmed without a change moves nothing.
TEST_F(SkyCommandTest, AfterABundledProgrammeTheZoneBelongsToThePlaceShown) {
    // Copies the programmes shipped in CORVELA_RUN_DIR, so the cases run on real steps.
    fs::copy(fs::path(std::getenv("CORVELA_RUN_DIR")) / "天文节目", "天文节目");
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    TFormConfig config;
    TStatusRecord& s = StatusStack[0];
    TCorvela& m = Sky();

    struct Way {
        const char* what;
        bool toTheEnd;
        int32_t leaveFor; // star tool result
        bool day;         // at the step left: the full Moon at 22:00, the new at 09:00
    };
    for (Way w : {Way{"five steps, then time flow", false, 3, false},
                  Way{"played to its end, then time flow", true, 3, true},
                  Way{"five steps, then finding the Moon", false, 2, false}}) {
        SCOPED_TRACE(w.what);
        // Each case starts from a typed place with zone 0, so a zone equal to the city's can only
        // come from the programme.
        m.City = 0; // a first start's typed place and zone
        m.TimeZone = 0;
        dialogs.Choice = {1, dlgtest::Gb("月相变化.shw"), 0};
        Form().DoCommand(cmdStarTool);
        ASSERT_GT(Lecture->StepCount, 5);
        if (w.toTheEnd) {
            Form().DoCommand(cmdPlay);
            // The limit of 100000 ticks ends the loop if the programme never stops the ticker.
            for (int tick = 0; s.Active && tick < 100000; ++tick) Form().TickCommands();
            ASSERT_FALSE(s.Active);
            EXPECT_EQ(Lecture->CurrentStep, Lecture->StepCount);
        } else {
            for (int i = 0; i < 5; ++i) {
                Form().DoCommand(cmdStepForward);
                Form().TickCommands();
            }
            EXPECT_EQ(Lecture->CurrentStep, 5);
        }
        dialogs.Choice = {w.leaveFor, "", 102};
        Form().DoCommand(cmdStarTool);
        // One tick after leaving lets the next frame apply the user's display options. Update must
        // then give the same day or night as that frame.
        Form().TickCommands();
        // The next frame shows the sky of the user's options again: the
        // ground back, and with it day or night (the programme hid the
        // ground, which made every frame of it a night).
        const bool daytime = m.IsDaytime();
        m.Update();
        EXPECT_EQ(m.IsDaytime(), daytime);
        EXPECT_EQ(daytime, w.day);

        // The place left shown must be a valid city index in 1..CityCount, and its zone and name
        // must appear in the status line.
        ASSERT_GE(m.City, 1);
        ASSERT_LE(m.City, CityCount);
        const TCityRecord& city = Cities[m.City];
        EXPECT_EQ(m.TimeZone, city.TimeZone);
        std::string status;
        Form().BuildStatusText(status);
        EXPECT_NE(status.find(city.City.str() + GetResStr(19)), std::string::npos)
            << rtl::Cp936ToUtf8(status);

        const double day = m.DayNumber;
        const double azimuth = m.ViewAzimuth, altitude = m.ViewAltitude;
        config.show();
        QCoreApplication::processEvents();
        // The zone field shows the zone's absolute value.
        EXPECT_EQ(config.EditTimeZone->text().toInt(), std::abs(city.TimeZone));
        // Confirming the settings without any change must keep the zone, the day number and the
        // view direction.
        dlgtest::Click(config.Button1);
        EXPECT_FALSE(config.isVisible());
        m.Update();
        EXPECT_EQ(m.TimeZone, city.TimeZone);
        EXPECT_DOUBLE_EQ(m.DayNumber, day);
        EXPECT_DOUBLE_EQ(m.ViewAzimuth, azimuth);
        EXPECT_DOUBLE_EQ(m.ViewAltitude, altitude);
    }
}

// A programme's faint limit is the programme's: however it is left, the
// user's own limit comes back.
TEST_F(SkyCommandTest, LeavingAProgrammeGivesBackTheUsersFaintLimit) {
    FakeDialogs dialogs;
    SkyDialogs = &dialogs;
    TStatusRecord& s = StatusStack[0];
    TCorvela& m = Sky();
    TLectureStep step;
    step.Year = 2025;
    step.Month = 1;
    step.Day = 20;
    step.Hour = 22;
    step.ApplyDisplay = 1;
    step.DisplayFlags = dfGround;
    // The three steps set limits of 50, 20 and 50. After two steps the programme's 20 is in force.
    step.StarLimit = 50;
    step.Ticks = 2;
    TLectureStep fainter = step;
    fainter.StarLimit = 20;
    WriteProgramme("limit.shw", "Limit", {step, fainter, step});
    TLectureStep other = step;
    other.StarLimit = 35;
    WriteProgramme("other.shw", "Other", {other});
    TLectureStep keeps = step;
    // ApplyDisplay 0 means these steps set no limit, so the user's 60 must survive a full play.
    keeps.ApplyDisplay = 0; // applied by its flags: no display, no limit
    WriteProgramme("keeps.shw", "Keeps", {keeps, keeps});

    enum class Play { ToTheEnd, TwoSteps, ThenAnother, ByFlagsOnly };
    struct Way {
        const char* what;
        Play play;
        int32_t leaveFor; // star tool result
        int32_t userLimit;
    };
    // The user limits are 100, 45 and 60. Whatever the programme set last (20, 50 or another
    // programme's 35), leaving must restore the limit from before the first programme started.
    for (Way w : {Way{"played to its end, then time flow", Play::ToTheEnd, 3, 100},
                  Way{"two steps, then finding the Moon", Play::TwoSteps, 2, 100},
                  Way{"the user's limit off the slider's steps", Play::TwoSteps, 3, 45},
                  Way{"another programme started from this one", Play::ThenAnother, 3, 100},
                  Way{"steps without a display", Play::ByFlagsOnly, 3, 60}}) {
        SCOPED_TRACE(w.what);
        m.StarLimit = w.userLimit;
        dialogs.Choice = {1, w.play == Play::ByFlagsOnly ? "keeps.shw" : "limit.shw", 0};
        Form().DoCommand(cmdStarTool);
        ASSERT_EQ(Lecture->StepCount, w.play == Play::ByFlagsOnly ? 2 : 3);
        if (w.play == Play::ToTheEnd || w.play == Play::ByFlagsOnly) {
            Form().DoCommand(cmdPlay);
            // The limit of 1000 ticks ends the loop if the ticker never stops.
            for (int tick = 0; s.Active && tick < 1000; ++tick) Form().TickCommands();
            ASSERT_FALSE(s.Active);
            EXPECT_EQ(Lecture->CurrentStep, Lecture->StepCount);
        } else {
            for (int i = 0; i < 2; ++i) {
                Form().DoCommand(cmdStepForward);
                Form().TickCommands();
            }
            EXPECT_EQ(m.StarLimit, 20) << "the programme's own";
        }
        // Starting a second programme from inside the first applies that programme's 35. Leaving
        // must still restore the user's limit, not 20 or 35.
        if (w.play == Play::ThenAnother) {
            dialogs.Choice = {1, "other.shw", 0};
            Form().DoCommand(cmdStarTool);
            Form().DoCommand(cmdStepForward);
            Form().TickCommands();
            EXPECT_EQ(m.StarLimit, 35);
        }
        dialogs.Choice = {w.leaveFor, "", 102};
        Form().DoCommand(cmdStarTool);
        // Results 2 and 3 both leave programme mode, and the limit check below depends on that.
        ASSERT_NE(Form().ToolMode, 1);
        EXPECT_EQ(m.StarLimit, w.userLimit);
    }
}
