// The command dispatcher, time flow, the go-to animation and object lookup.
#include "UnitSky.h"

#include "RunTime.h"
#include "SkyDialogs.h"
#include "UnitAstro.h"
#include "UnitGlobalParm.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitString.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Half a turn, a full turn and a quarter turn in radians; view azimuth is kept in 0..kTwoPi by a
// single add or subtract per step, and altitude is bounded by ±kHalfPi.
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;
// kTenDegrees and kThreeFiftyDegrees bound the dead band StepGoTo uses around the target azimuth:
// a difference under 10° or at least 350° counts as already facing the target.
constexpr double kTenDegrees = 0.17453292519943295;
constexpr double kThreeFiftyDegrees = 6.1086523819801535;

// ".\天文节目\"
constexpr std::string_view kProgramFolder = ".\\\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF\\";

// RotateStep is read in degrees and turned into radians on every call, so a changed setting
// applies to the next command; for example 5 gives about 0.0873 rad.
double RotationStep() {
    return SkyModel->RotateStep * kPi / 180;
}

double TargetAzimuth() {
    const TCorvela& m = *SkyModel;
    // Azimuth comes from the target's horizontal components alone and is folded by Norm2Pi so it
    // can be compared with ViewAzimuth.
    return static_cast<double>(Norm2Pi(AngleOf(m.TargetX, m.TargetY)));
}

double TargetAltitude() {
    const TCorvela& m = *SkyModel;
    // Altitude is the angle between the target's horizontal length and its Z, so it does not
    // depend on which way the target lies around the horizon.
    return static_cast<double>(
        NormPi(AngleOf(std::sqrt(m.TargetX * m.TargetX + m.TargetY * m.TargetY), m.TargetZ)));
}

TButtonRecord* ButtonByNumber(int32_t n) {
    // Gives null for numbers outside 1..SceneCapacity, so callers must test the result before
    // touching the button.
    return n >= 1 && n <= SceneCapacity ? &SceneButtons[n] : nullptr;
}

// Screen centre of a panel button.
void PanelButtonCentre(int32_t role, double& cx, double& cy) {
    // The role's button number is clamped into 0..SceneCapacity, so a bad role reads a real slot
    // instead of running off the table; the centre adds the button's offset inside panel section 2
    // to the panel's own offset.
    const TButtonRecord& b = SceneButtons[std::clamp(RoleButton[role], 0, SceneCapacity)];
    const TSectionRecord& p = SceneSections[2];
    cx = b.X + p.X + b.Width / 2;
    cy = b.Y + p.Y + b.Height / 2;
}

// Keeps the status ticker's running flag over a modal dialog.
class PausedStatus {
public:
    // The constructor saves and clears the ticker's running flag, and the destructor puts the
    // saved value back even when the dialog call leaves by an exception; copying is deleted so the
    // flag is restored exactly once.
    PausedStatus() : saved_(StatusStack[0].Active) { StatusStack[0].Active = false; }
    ~PausedStatus() { StatusStack[0].Active = saved_; }
    PausedStatus(const PausedStatus&) = delete;
    PausedStatus& operator=(const PausedStatus&) = delete;

private:
    bool saved_;
};

void FlipFlag(int32_t& flag) {
    // Any nonzero value becomes 0 and 0 becomes 1, so a flag holding 2 is switched off.
    flag = flag == 0 ? 1 : 0;
}

void SetPanelTop(TFormSky& f, int32_t y) {
    // The panel top, the sky section's height, button 19's height and the model's view height must
    // stay equal; RecomputeRequest makes the next frame reproject with the new height.
    SceneSections[2].Y = y;
    f.RecomputeRequest = true;
    SceneSections[1].Height = y;
    SceneButtons[19].Height = y;
    SkyModel->ViewHeight = y;
}

void StopPanelSlide() {
    RepeatTicker.Active = false;
    RepeatTicker.Command = 0;
    // State goes back to 1, which is the state cmdStopRepeat is allowed to cancel; slides run with
    // State 2 so releasing a button does not stop them.
    RepeatTicker.State = 1;
}

} // namespace

namespace skyview {

void SetGround(bool On) {
    // The dfGround bit, GroundOn and the pressed look of the ground button (role 9) are changed
    // together; the button part is skipped when that role has no valid button.
    TCorvela& m = *SkyModel;
    if (On)
        m.DisplayFlags |= dfGround;
    else
        m.DisplayFlags &= ~dfGround;
    m.GroundOn = On;
    if (TButtonRecord* b = ButtonByNumber(RoleButton[9])) {
        if (On)
            b->State |= bsPressed;
        else
            b->State &= ~bsPressed;
    }
}

} // namespace skyview

void TFormSky::DoCommand(TCommandCode Code) {
    TCorvela& m = *SkyModel;
    TStatusRecord& status = StatusStack[0];
    // The rotation step is computed once and shared by all turning and tilting commands below.
    const double s = RotationStep();

    // While the view is locked during programme playback, commands that move the view or change
    // display options are dropped; playback, panel and dialog commands still get through.
    if (ViewLocked) {
        switch (Code) {
        case cmdCompass:
        case cmdAltitudeDial:
        case cmdPickConstellation:
        case cmdLanguage:
        case cmdToggleNames:
        case cmdSettings:
        case cmdToggleLines:
        case cmdToggleGround:
        case cmdTurnLeft:
        case cmdLookUp:
        case cmdTurnRight:
        case cmdLookDown:
            return;
        default:
            break;
        }
    }

    switch (Code) {
    // View direction.
    case cmdTurnLeft:
        m.ViewAzimuth += s;
        // One subtraction is enough because a single step is added to an azimuth already inside
        // 0..kTwoPi.
        if (m.ViewAzimuth > kTwoPi) m.ViewAzimuth -= kTwoPi;
        RecomputeRequest = true;
        SetCursorSlot(3);
        break;
    case cmdTurnRight:
        m.ViewAzimuth -= s;
        if (m.ViewAzimuth < 0) m.ViewAzimuth += kTwoPi;
        RecomputeRequest = true;
        SetCursorSlot(4);
        break;
    case cmdLookUp:
        m.ViewAltitude += s;
        if (m.ViewAltitude >= kHalfPi) m.ViewAltitude = kHalfPi;
        RecomputeRequest = true;
        SetCursorSlot(1);
        break;
    case cmdLookDown:
        m.ViewAltitude -= s;
        // With the ground shown the view stops at the horizon; without it, it may go down to the
        // nadir at -kHalfPi.
        if (m.DisplayFlags & dfGround) {
            if (m.ViewAltitude <= 0) m.ViewAltitude = 0;
        } else if (m.ViewAltitude <= -kHalfPi) {
            m.ViewAltitude = -kHalfPi;
        }
        RecomputeRequest = true;
        SetCursorSlot(2);
        break;
    case cmdCompass: {
        double cx, cy;
        PanelButtonCentre(1, cx, cy);
        // Screen Y grows downward, so it is flipped before the angle is taken; a click whose angle
        // is kHalfPi leaves the azimuth unchanged, and other angles turn the view by their
        // difference from kHalfPi.
        const double a = static_cast<double>(NormPi(AngleOf(SceneMouse.X - cx, cy - SceneMouse.Y)));
        m.ViewAzimuth = m.ViewAzimuth + a - kHalfPi;
        RecomputeRequest = true;
        break;
    }
    case cmdAltitudeDial: {
        double cx, cy;
        PanelButtonCentre(2, cx, cy);
        const double dx = SceneMouse.X - cx, dy = SceneMouse.Y - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        // A click at the dial centre has no direction and would divide by zero in the asin below.
        if (d < 0.001) break;
        // Mouse above the centre gives a positive altitude; for example dx = -10 and dy = -10 give
        // asin(0.707), which is 45°.
        m.ViewAltitude = std::asin(-dy / d);
        // The dial is the left half-circle.
        if (dx > 0) m.ViewAltitude = dy <= 0 ? kHalfPi : -kHalfPi;
        if ((m.DisplayFlags & dfGround) && m.ViewAltitude < 0) m.ViewAltitude = 0;
        RecomputeRequest = true;
        break;
    }
    case cmdPickConstellation:
        PickConstellationAtMouse();
        RecomputeRequest = true;
        break;

    // Display.
    case cmdLanguage:
        // Only languages 0 and 1 are swapped; any other value stays as it is, but the text is
        // refreshed either way.
        if (TextLanguage == 0) {
            TextLanguage = 1;
            m.Language = 1;
        } else if (TextLanguage == 1) {
            TextLanguage = 0;
            m.Language = 0;
        }
        ShowInfoText();
        RecomputeRequest = true;
        break;
    case cmdToggleNames:
        // Mode1 may hold several bits and XOR flips all of them; NamesOn is flipped on its own, so
        // it tracks the bits only if the two started out matching.
        m.DisplayFlags ^= m.Mode1;
        m.NamesOn = !m.NamesOn;
        break;
    case cmdToggleLines:
        m.DisplayFlags ^= m.Mode2;
        m.LinesOn = !m.LinesOn;
        break;
    case cmdToggleGround:
        m.DisplayFlags ^= dfGround;
        m.GroundOn = !m.GroundOn;
        RecomputeRequest = true;
        // Turning the ground either on or off brings a view that is below the horizon back up to
        // 0.
        if (NormPi(m.ViewAltitude) < 0) m.ViewAltitude = 0;
        break;
    case cmdSelLines:
        FlipFlag(SelConstFlags.ShowLines);
        break;
    case cmdSelBayer:
        FlipFlag(SelConstFlags.ShowBayer);
        break;
    case cmdSelBoundary:
        FlipFlag(SelConstFlags.ShowBoundary);
        break;
    case cmdSelName:
        FlipFlag(SelConstFlags.ShowName);
        break;
    case cmdSelStarNames:
        // Nothing draws the selected constellation's star names.
        FlipFlag(SelConstFlags.ShowStarNames);
        break;
    case cmdDeselect:
        // In programme mode the selection belongs to the programme and cannot be cleared.
        if (ToolMode == 1) break;
        m.SelectedId = 0;
        ShowInfoText();
        RecomputeRequest = true;
        break;

    // Story panel and bottom panel.
    case cmdStoryLineUp:
        ActiveStory.FirstLine = std::max(ActiveStory.FirstLine - 1, 0);
        break;
    case cmdStoryLineDown:
        // The min keeps the line within the story, and the max turns the -1 an empty story would
        // give into 0.
        ActiveStory.FirstLine =
            std::max(std::min(ActiveStory.FirstLine + 1, ActiveStory.LineCount - 1), 0);
        break;
    case cmdStoryScrollTo: {
        const TSectionRecord& p = SceneSections[2];
        const TButtonRecord& up = SceneButtons[std::clamp(RoleButton[4], 0, SceneCapacity)];
        const TButtonRecord& down = SceneButtons[std::clamp(RoleButton[5], 0, SceneCapacity)];
        const TButtonRecord& thumb = SceneButtons[std::clamp(RoleButton[7], 0, SceneCapacity)];
        const int32_t top = p.Y + up.Y + up.Height;
        const int32_t bottom = p.Y + down.Y - thumb.Height;
        // A layout without room for the thumb has no scroll position.
        if (bottom <= top) break;
        const int32_t y = std::clamp(SceneMouse.Y, top, bottom);
        const double f = static_cast<double>(y - top) / (bottom - top);
        ActiveStory.FirstLine =
            static_cast<int32_t>(std::max<int64_t>(rtl::Round(f * (ActiveStory.LineCount - 1)), 0));
        break;
    }
    case cmdScrollTick:
        ActiveStory.ScrollOffset += 1;
        if (ActiveStory.ScrollOffset >= StoryLineHeight) {
            ActiveStory.FirstLine += 1;
            if (ActiveStory.FirstLine >= ActiveStory.LineCount) ActiveStory.FirstLine = 0;
            ActiveStory.ScrollOffset = 0;
        }
        break;
    case cmdTogglePanel:
        RepeatTicker.Active = true;
        // The direction comes from where the panel is now: anywhere above 564 slides down,
        // otherwise up; State 2 keeps cmdStopRepeat from cancelling the slide.
        RepeatTicker.Command = SceneSections[2].Y < 564 ? cmdPanelDown : cmdPanelUp;
        RepeatTicker.Period = 1;
        RepeatTicker.State = 2;
        break;
    case cmdPanelDown: {
        // Each tick moves 30 pixels; starting from 432 it reaches 552 after four ticks, and the
        // fifth tick is clamped to 564, which ends the slide.
        int32_t y = SceneSections[2].Y + 30;
        if (y >= 564) {
            y = 564;
            StopPanelSlide();
            ActiveStory.PanelState = 2;
            ShowInfoText();
        }
        SetPanelTop(*this, y);
        break;
    }
    case cmdPanelUp: {
        int32_t y = SceneSections[2].Y - 30;
        if (y <= 432) {
            y = 432;
            StopPanelSlide();
        }
        // The story text is refreshed only on the first upward tick, when PanelState actually
        // changes.
        if (ActiveStory.PanelState != 1) {
            ActiveStory.PanelState = 1;
            ShowInfoText();
        }
        SetPanelTop(*this, y);
        break;
    }
    case cmdStopRepeat:
        // Only repeats with State below 2, as started by held buttons, are stopped; a panel slide
        // carries on.
        if (RepeatTicker.State < 2) {
            RepeatTicker.Active = false;
            RepeatTicker.Counter = 0;
            RepeatTicker.Command = 0;
        }
        SetCursorSlot(plat::crDefault);
        break;

    // Playback of the status ticker.
    case cmdStepForward:
        ContinuousPlay = false;
        PlayDirection = 1;
        status.Active = true;
        break;
    case cmdPlay:
        ContinuousPlay = true;
        PlayDirection = 1;
        // In go-to mode Play empties the recorded path so that the new run records from scratch;
        // in programme mode it locks the view.
        if (ToolMode == 2) status.PathCount = 0;
        if (ToolMode == 1) ViewLocked = true;
        status.Active = true;
        break;
    case cmdStop:
        status.Active = false;
        break;
    case cmdPlayBackward:
        ContinuousPlay = true;
        PlayDirection = -1;
        status.Active = true;
        break;
    case cmdStepBackward:
        ContinuousPlay = false;
        PlayDirection = -1;
        status.Active = true;
        break;
    case cmdTimeStep:
        StepTime();
        break;
    case cmdGoToStep:
        // Backward playback retraces the path StepGoTo recorded rather than animating towards the
        // target.
        if (PlayDirection < 0)
            StepGoToBack();
        else
            StepGoTo();
        RecomputeRequest = true;
        break;
    case cmdGoToDone:
        status.Active = false;
        break;
    case cmdProgramStep: {
        TLecture& l = *Lecture;
        // Playback stops at either end: forward at StepCount, backward at step 0.
        if ((l.CurrentStep >= l.StepCount && PlayDirection > 0) ||
            (l.CurrentStep <= 0 && PlayDirection < 0)) {
            status.Active = false;
            ShowInfoText();
        } else {
            const int32_t old = l.CurrentStep;
            // Backward always seeks one step; forward single stepping seeks one step; continuous
            // play moves on only when TickStep reports that the current step is finished.
            if (PlayDirection < 0)
                l.Seek(-1);
            else if (!ContinuousPlay)
                l.Seek(+1);
            else if (l.TickStep())
                l.NextStep();
            const int32_t now = l.CurrentStep;
            // The text is refreshed only when the step really changed and the new index lies
            // inside Steps; index 0 is never checked.
            if (now != old && now >= 1 && now < static_cast<int32_t>(l.Steps.size()) &&
                l.Steps[static_cast<size_t>(now)].HasText)
                ShowInfoText();
        }
        RecomputeRequest = true;
        break;
    }

    // Dialogs.
    case cmdAbout:
        if (!SkyDialogs) break;
        {
            // The inner scope ends before RefocusView, so the ticker's flag is restored before
            // focus returns to the view.
            PausedStatus paused;
            SkyDialogs->ShowAbout();
        }
        RefocusView();
        break;
    case cmdSettings:
        if (!SkyDialogs) break;
        {
            // The old music choice is kept so that UpdateMusic runs only if the dialog changed it.
            const bool music = BackgroundMusic;
            {
                PausedStatus paused;
                SkyDialogs->ShowConfig();
                RecomputeRequest = true;
            }
            RefocusView();
            if (BackgroundMusic != music) UpdateMusic();
        }
        break;
    case cmdStarTool: {
        if (!SkyDialogs) break;
        PausedStatus paused;
        const TStarToolChoice choice = SkyDialogs->ShowStarTool(FindObject);
        RefocusView();
        // Result 1 loads a programme in language 0 and locks the view, 2 starts a go-to animation
        // through FindObject, and 3 sets the ticker to repeat cmdTimeStep every tick.
        if (choice.ToolResult == 1 && !choice.ProgramName.empty()) {
            TextLanguage = 0;
            m.Language = 0;
            Lecture->LoadProgram(std::string(kProgramFolder) + choice.ProgramName);
            StartProgramStatus();
            ActiveStory.Shown = true;
            ToolMode = 1;
            ShowInfoText();
            ViewLocked = true;
        } else if (choice.ToolResult == 2) {
            ToolMode = 2;
            ResetViewOptions(2);
            m.Update();
            m.LocateObject(choice.SelectedId);
            FindObject(choice.SelectedId, true);
            ShowInfoText();
            ActiveStory.Shown = false;
            ViewLocked = false;
        } else if (choice.ToolResult == 3) {
            ToolMode = 3;
            ResetViewOptions(3);
            status.Counter = 0;
            status.Command = cmdTimeStep;
            status.PendingCommand = 0;
            status.Period = 1;
            status.State = 1;
            status.Text = GetResStr(17);
            ShowInfoText();
            ActiveStory.Shown = false;
            ViewLocked = false;
        }
        break;
    }
    case cmdHelp:
        if (!SkyDialogs) break;
        SkyDialogs->ShowHelp();
        RefocusView();
        break;

    // Window and music.
    case cmdMinimize:
        MinimizeApp();
        break;
    case cmdExit:
        TerminateApp();
        break;
    case cmdApplyMusic:
        UpdateMusic();
        break;

    default: // 54, 1000, 1003, 1204 and unknown codes
        break;
    }
}

void TFormSky::StepTime() {
    TCorvela& m = *SkyModel;
    // In 64 bits: -1 times the smallest amount still fits; carried in
    // constant time for any amount.
    const int64_t k = static_cast<int64_t>(PlayDirection) * TimeStepAmount;
    // Clamping keeps the product inside the int32 parameter range; for example direction -1 with
    // amount 5 gives -5.
    const int32_t amount = static_cast<int32_t>(std::clamp<int64_t>(k, INT32_MIN, INT32_MAX));
    AddTimeStep(m.Year, m.Month, m.Day, m.Hour, m.Minute, TimeStepUnit, amount);

    if (m.AutoTrack) {
        m.ViewAzimuth = TargetAzimuth();
        m.ViewAltitude = TargetAltitude();
        // The ground is shown while the tracked target is no more than 0.1 rad below the horizon.
        skyview::SetGround(m.ViewAltitude >= -0.1);
    }
    RecomputeRequest = true;
}

void TFormSky::StepGoTo() {
    TCorvela& m = *SkyModel;
    TStatusRecord& status = StatusStack[0];
    const double s = RotationStep();

    // The folded difference picks the turn: (10°, 180°] raises the azimuth and (180°, 350°) lowers
    // it; for example from 0 a target at 30° turns up, 340° turns down and 355° is counted as
    // reached.
    const double d = static_cast<double>(Norm2Pi(TargetAzimuth() - m.ViewAzimuth));
    bool arrived = false;
    if (d > kTenDegrees && d <= kPi) {
        m.ViewAzimuth += s;
        if (m.ViewAzimuth > kTwoPi) m.ViewAzimuth -= kTwoPi;
    } else if (d > kPi && d < kThreeFiftyDegrees) {
        m.ViewAzimuth -= s;
        if (m.ViewAzimuth < 0) m.ViewAzimuth += kTwoPi;
    } else {
        // Altitude is adjusted only after azimuth is within the band; more than 10° above the
        // target tilts down, below it tilts up, and 0 to 10° above counts as arrived.
        const double e = m.ViewAltitude - TargetAltitude();
        if (e > kTenDegrees) {
            m.ViewAltitude -= s;
            // Through the horizon rather than stopping at it.
            if ((m.DisplayFlags & dfGround) && m.ViewAltitude <= 0) skyview::SetGround(false);
            if (m.ViewAltitude < -kHalfPi) m.ViewAltitude = -kHalfPi;
        } else if (e < 0) {
            m.ViewAltitude = std::min(m.ViewAltitude + s, kHalfPi);
        } else {
            arrived = true;
        }
    }

    // Entries are stored from slot 1; once PathCapacity is reached, each further tick overwrites
    // the last slot.
    status.PathCount = std::min(status.PathCount + 1, PathCapacity);
    TPathEntry& p = status.Path[static_cast<size_t>(std::max(status.PathCount, 1))];
    p.Latitude = m.Latitude;
    p.Longitude = m.Longitude;
    p.Year = m.Year;
    p.Month = m.Month;
    p.Day = m.Day;
    p.Hour = m.Hour;
    p.Minute = m.Minute;
    p.ViewAltitude = m.ViewAltitude;
    p.ViewAzimuth = m.ViewAzimuth;

    // The ticker's next command either ends the animation or asks for another step.
    status.Command = arrived ? cmdGoToDone : cmdGoToContinue;
}

void TFormSky::StepGoToBack() {
    TCorvela& m = *SkyModel;
    TStatusRecord& status = StatusStack[0];
    // Each backward tick pops the newest entry, restoring place, time and view, until the path is
    // empty.
    if (status.PathCount <= 0) {
        status.Command = cmdGoToDone;
    } else {
        const TPathEntry& p =
            status.Path[static_cast<size_t>(std::min(status.PathCount, PathCapacity))];
        m.Longitude = p.Longitude;
        m.Latitude = p.Latitude;
        m.Year = p.Year;
        m.Month = p.Month;
        m.Day = p.Day;
        m.Hour = p.Hour;
        m.Minute = p.Minute;
        m.ViewAltitude = p.ViewAltitude;
        m.ViewAzimuth = p.ViewAzimuth;
        status.PathCount -= 1;
        status.Command = cmdGoToContinue;
    }
    RecomputeRequest = true;
}

void FindObject(int32_t Id, bool GoTo) {
    if (Id < 1 || !FormSky) return;
    TFormSky& f = *FormSky;
    TCorvela& m = *SkyModel;

    // Ids 1..99 also load the constellation's story; ids 201..999 are only selected, and any other
    // id leaves the selection as it was.
    if (Id <= 99) {
        m.SelectedId = Id;
        m.LoadStory(Id);
        ActiveStory.Shown = true;
        f.ShowInfoText();
    } else if (Id >= 201 && Id <= 999) {
        m.SelectedId = Id;
    }

    if (GoTo) {
        f.RecomputeRequest = true;
        TStatusRecord& status = StatusStack[0];
        // The go-to runs on the status ticker: the next ticks issue cmdGoToStep on a freshly
        // emptied path.
        status.PendingCommand = cmdGoToStep;
        status.PathCount = 0;
        status.State = 2;
        status.Period = 1;
        // Ids that name no entry (100, 200, 1000 and beyond the tables) get
        // no name.
        std::string name;
        // The caption's name is taken from the table that matches the id's range, with the range
        // start subtracted from the id; for example 1005 reads DeepSkyNames[5].
        if (Id < 100) {
            name = std::string(m.Constellations[Id].NameCN.view()) + GetResStr(23);
        } else if (Id < 200) {
            if (Id - 100 <= SolarBodyCount) name = PlanetNameCN[Id - 100].str();
        } else if (Id < 1000) {
            if (Id - 200 <= AsterismCapacity) name = m.Asterisms[Id - 200].NameCN.str();
        } else if (Id - 1000 <= DeepSkyCapacity) {
            name = m.DeepSkyNames[Id - 1000].NameEN.str();
        }
        status.Text = GetResStr(24) + name;
    } else {
        // Without animation the view jumps straight to the target, and the ground is hidden first
        // when the target lies below the horizon.
        const double alt = TargetAltitude();
        if (alt < 0) skyview::SetGround(false);
        f.RecomputeRequest = true;
        m.ViewAzimuth = static_cast<double>(AngleOf(m.TargetX, m.TargetY));
        m.ViewAltitude = alt;
    }
}
