// Mouse, keyboard and popup-menu input, the constellation pick under the
// mouse, and the information text of the story panel.
#include "UnitSky.h"

#include "RunTime.h"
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

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Same fallback to entry 0 as the frame drawing uses for a button number out of range.
const TButtonRecord& Button(int32_t n) {
    return SceneButtons[n >= 0 && n <= SceneCapacity ? n : 0];
}

// Into -pi..pi by one turn at most, as the edge angles need.
double OneTurnIntoPi(double r) {
    // The difference of two angles within -pi..pi lies within -2pi..2pi, so one correction brings
    // it back.
    if (r > kPi)
        r -= kTwoPi;
    else if (r < -kPi)
        r += kTwoPi;
    return r;
}

double Angle(double x, double y) {
    return static_cast<double>(AngleOf(x, y));
}

// Commands that open a dialog. A held key's repeats must not send these.
bool OpensDialog(TCommandCode code) {
    return code == cmdAbout || code == cmdSettings || code == cmdStarTool || code == cmdHelp;
}

} // namespace

// ---- Mouse ------------------------------------------------------------------

void TFormSky::FormMouseDown(int Button, int X, int Y) {
    // The event and command are reset before the scene handler runs. This way only what this press
    // produces is acted on by HandleSceneEvent.
    SceneMouse.X = X;
    SceneMouse.Y = Y;
    SceneMouse.Button = static_cast<uint8_t>(Button);
    SceneMouse.Down = 1;
    SceneMouse.Dragging = 0;
    SceneEvent = seNone;
    SceneCommand = 0;
    SceneMouseDown();
    HandleSceneEvent();
}

void TFormSky::FormMouseMove(int X, int Y) {
    SceneMouse.X = X;
    SceneMouse.Y = Y;
    SceneEvent = seNone;
    SceneCommand = 0;
    // While a slider is held, moves go only to the drag. Hover and the cursor are not updated
    // until release.
    if (SceneMouse.Down == 1 && PressedButton > 0 && ::Button(PressedButton).Kind == bkSlider) {
        SceneMouse.Dragging = 1;
        SceneSliderDrag();
    } else {
        SceneMouse.Dragging = 0;
        SceneMouseMove(X, Y);
        HoverId = ObjectAtPoint(X, Y);
        HoverX = X;
        HoverY = Y;
        // The cursor is hidden over a sky object.
        SetCursorSlot(HoverId > 0 ? plat::crNone : plat::crDefault);
    }
    HandleSceneEvent();
}

void TFormSky::FormMouseUp(int Button, int X, int Y) {
    SceneMouse.X = X;
    SceneMouse.Y = Y;
    SceneMouse.Button = static_cast<uint8_t>(Button);
    SceneMouse.Down = 0;
    SceneEvent = seNone;
    SceneCommand = 0;
    // Only a drag that actually moved goes to the slider release. A press and release on a slider
    // without moving is an ordinary mouse-up.
    if (SceneMouse.Dragging == 1 && PressedButton > 0 && ::Button(PressedButton).Kind == bkSlider) {
        SceneMouse.Dragging = 0;
        SceneSliderRelease();
    } else {
        SceneMouseUp();
    }
    HandleSceneEvent();
}

void TFormSky::HandleSceneEvent() {
    // Both hover numbers are clamped, so an out-of-range value reads the empty entry 0.
    const int32_t hover = std::clamp(HoverButton, 0, SceneCapacity);
    const int32_t last = std::clamp(LastHoverButton, 0, SceneCapacity);
    TButtonRecord& h = SceneButtons[hover]; // entry 0 when none
    const TButtonRecord& l = SceneButtons[last];

    // Repeats stop when the mouse moves on.
    if ((hover == 0 || h.Kind != bkHoverRepeat) && l.Kind == bkHoverRepeat)
        DoCommand(cmdStopRepeat);
    if (hover != last && l.Kind == bkHoldRepeat) DoCommand(cmdStopRepeat);

    // On leaving a button, every button loses its hover look. Non-toggles also lose their pressed
    // look, while toggles keep their on state.
    if (hover != last && last > 0) {
        for (int32_t i = 1; i <= SceneCapacity; ++i) {
            SceneButtons[i].State &= ~bsHover;
            if (SceneButtons[i].Kind != bkToggle) SceneButtons[i].State &= ~bsPressed;
        }
    }

    switch (SceneEvent) {
    case seCommand: {
        const bool holdRepeat = hover > 0 && h.Kind == bkHoldRepeat;
        // A hover-repeat button starts the repeat ticker only while the ticker's State is below 2.
        if (hover > 0 && h.Kind == bkHoverRepeat && RepeatTicker.State < 2) {
            RepeatTicker.Active = true;
            RepeatTicker.Command = SceneCommand;
            RepeatTicker.Period = h.RepeatPeriod;
        }
        if (holdRepeat) {
            RepeatTicker.Active = true;
            RepeatTicker.Command = SceneCommand;
            RepeatTicker.Period = h.RepeatPeriod;
            PlayWave("Click");
            h.State |= bsPressed;
        }
        DoCommand(SceneCommand);
        // The pressed look lasts only for the command. A hold-repeat button stays pressed until
        // the mouse leaves it.
        if (!holdRepeat && hover > 0) h.State &= ~bsPressed;
        break;
    }
    case seStopRepeat:
        DoCommand(cmdStopRepeat);
        break;
    case seHoverEnter: {
        PlayWave("Choose");
        for (int32_t i = 1; i <= SceneCapacity; ++i) SceneButtons[i].State &= ~bsHover;
        if (hover > 0) h.State |= bsHover;
        const int32_t pressed = std::clamp(PressedButton, 0, SceneCapacity);
        // Coming back over the button that was pressed shows it pressed again. Entering any other
        // button takes the pressed look off the held one.
        if (hover == pressed) {
            if (hover > 0) h.State |= bsPressed;
        } else if (pressed > 0) {
            SceneButtons[pressed].State &= ~bsPressed;
        }
        break;
    }
    case sePushPress:
        PlayWave("Click");
        if (hover > 0) h.State |= bsPressed;
        break;
    case seToggleOn:
        PlayWave("Click");
        if (hover > 0) h.State |= bsPressed;
        DoCommand(SceneCommand);
        break;
    case seToggleOff:
        PlayWave("Click");
        if (hover > 0) h.State &= ~bsPressed;
        DoCommand(SceneCommand);
        break;
    default:
        break;
    }

    // The next event compares against this value to detect that the mouse left a button.
    LastHoverButton = HoverButton;
}

// Result codes: a deep-sky index 1..DeepSkyCapacity, 200 + n for body n from 1 to 10, or 0 for
// none. A point is near when its screen position (CenterX - Y, CenterY + X) lies under 10 px away,
// measured as |dx| + |dy|.
int32_t TFormSky::ObjectAtPoint(int X, int Y) const {
    const TCorvela& m = *SkyModel;
    auto near = [&](const TSkyPoint& p) {
        const double sx = m.CenterX - p.Y;
        const double sy = m.CenterY + p.X;
        return std::abs(X - sx) + std::abs(Y - sy) < 10;
    };
    int32_t result = 0;
    for (int32_t n = 1; n <= DeepSkyCapacity; ++n) {
        const TSkyPoint& p = m.DeepSky[n];
        // Only objects marked visible, with Z of 0 or more and an English name, can be hovered.
        if (p.Visible && p.Z >= 0 && !m.DeepSkyNames[n].NameEN.empty() && near(p)) {
            result = n;
            break;
        }
    }
    // The anti-solar point (entry 11) is never hovered.
    for (int32_t n = 1; n <= 10; ++n) {
        const TSkyPoint& p = m.Bodies[n];
        if (p.Visible && p.Z >= 0 && near(p)) {
            result = 200 + n;
            break;
        }
    }
    return result;
}

// ---- Keys and popup menu ------------------------------------------------------

void TFormSky::FormKeyDown(uint16_t& Key, bool Repeat) {
    // The first shortcut with this key is the only one acted on.
    for (int32_t n = 1; n <= ShortcutCount; ++n) {
        const TShortcutRecord& r = ShortcutKeys[n];
        if (static_cast<int32_t>(Key) != r.Key) continue;
        // The key may still be down when its dialog closes: its repeats
        // would open the dialog again at once, and again after every close.
        if (Repeat && OpensDialog(r.Command)) break;
        if (r.TargetButton >= 1 && r.TargetButton <= SceneCapacity)
            SceneButtons[r.TargetButton].State ^= r.ToggleMask;
        DoCommand(r.Command);
        break;
    }
}

void TFormSky::BuildPopupMenu() {
    for (int32_t n = 1; n <= ShortcutCount; ++n) {
        const TShortcutRecord& r = PopupItems[n];
        if (r.Used <= 0) continue;
        // The item's tag is its index in PopupItems, which PopupItemClick uses to find the record
        // again.
        AddPopupItem(n, r.Caption.str(), r.Checked);
    }
}

bool TFormSky::PopupItemClick(int32_t Tag) {
    const TShortcutRecord& r = PopupItems[Tag];
    const int32_t checkStyle = r.CheckStyle;
    DoCommand(r.Command);
    // True only for check style 1.
    return checkStyle == 1;
}

// ---- Constellation pick ---------------------------------------------------------

void TFormSky::PickConstellationAtMouse() {
    TCorvela& m = *SkyModel;
    const int MX = SceneMouse.X, MY = SceneMouse.Y;

    // A click below the shown horizon picks nothing.
    if (m.DisplayFlags & dfGround) {
        for (int i = 1; i <= HorizonCount; ++i) {
            if (m.Horizon[i].Z > 0) {
                const double h = m.Horizon[i].X;
                if (m.CenterY > h && MY > m.CenterY + h) return;
                break;
            }
        }
    }

    // The selection is cleared first, so a click outside every constellation leaves none selected
    // and no story shown.
    m.SelectedId = 0;
    HideStory();

    // sum adds the angles swept by one ring's edges as seen from the mouse. It is about ±2pi when
    // the mouse is inside the ring and about 0 outside, so |sum| > pi means inside.
    double sum = 0;
    int32_t group = 1;
    double ringY = m.Boundaries[1].Y, ringX = m.Boundaries[1].X;
    // When several rings contain the mouse, the constellation whose label is nearest, measured as
    // |dx| + |dy|, is chosen.
    int64_t best = 9999;
    // Only real constellation numbers are judged: the tables end at 100.
    auto judge = [&](int32_t g) {
        if (g < 1 || g > ConstellationCapacity || std::abs(sum) <= kPi) return;
        const TGroupRecord& c = m.Constellations[g];
        const int64_t d = rtl::Round(std::abs(MX - c.LabelX) + std::abs(MY - c.LabelY));
        if (d < best) {
            best = d;
            m.SelectedId = g;
            m.LoadStory(g);
            ActiveStory.Shown = true;
            ShowInfoText();
        }
    };
    // Each point i adds the edge from point i - 1. A change of group first judges the run just
    // finished.
    for (int i = 2; i <= BoundaryCapacity; ++i) {
        if (m.Boundaries[i].Group != group) {
            judge(group);
            sum = 0;
        }
        sum += EdgeWindingAngle(MX, MY, i, ringY, ringX);
        group = m.Boundaries[i].Group;
    }
    // The run that ends at the last point of the table counts too.
    judge(group);

    // Button code 1 marks a popup as pending after the pick.
    if (SceneMouse.Button == 1) PopupPending = true;
}

// Returns the angle swept from the previous boundary point to this one, seen from the mouse. The
// first point of a run sweeps nothing. A point with Mag > 0 ends its ring, so the closing edge
// back to the ring's stored start is added too.
double TFormSky::EdgeWindingAngle(int MX, int MY, int Index, double& RingStartY,
                                  double& RingStartX) const {
    const TCorvela& m = *SkyModel;
    if (Index < 1 || Index > BoundaryCapacity) return 0;
    const double cx = m.CenterX, cy = m.CenterY;
    const TSkyPoint& q = m.Boundaries[Index];
    const bool newRun = Index == 1 || m.Boundaries[Index - 1].Group != q.Group;
    const TSkyPoint& p = newRun ? q : m.Boundaries[Index - 1];

    // Screen x is CenterX - Y and screen y is CenterY + X. That is why Y is clamped by CenterX and
    // X by CenterY.
    const double py = std::clamp(p.Y, -cx, cx);
    const double px = std::clamp(p.X, -cy, cy);
    // An edge starting at a point with negative Z adds nothing.
    if (p.Z < 0) return 0;
    if (newRun) {
        RingStartY = py;
        RingStartX = px;
    }
    const double a1 = Angle(cx - py - MX, cy + px - MY);
    const double qy = std::clamp(q.Y, -cx, cx);
    const double qx = std::clamp(q.X, -cy, cy);
    const double a2 = Angle(cx - qy - MX, cy + qx - MY);
    double r = OneTurnIntoPi(a2 - a1);
    if (q.Mag > 0) {
        const double a3 = Angle(cx - RingStartY - MX, cy + RingStartX - MY);
        r += OneTurnIntoPi(a3 - a2);
    }
    return r;
}

// ---- Information text -------------------------------------------------------------

void TFormSky::ShowInfoText() {
    TActiveStory& a = ActiveStory;
    if (!a.Shown) return;
    // The boxed panel (state 1) wraps text at 240 px; the ticker wraps at 510 px.
    const int32_t w = a.PanelState == 1 ? 240 : 510;
    const TCorvela& m = *SkyModel;

    if (ToolMode == 1) {
        FillStoryFromStep(Lecture->CurrentStep, w, 6);
    } else {
        const int32_t n = m.SelectedId;
        // Only constellations 1..99 have a story here. The Chinese title gets resource 23
        // appended.
        if (n >= 1 && n <= 99 && TextLanguage == 1) {
            SetStoryText(rtl::Trim(m.Constellations[n].NameEN.view()), m.StoryEN, 1, w, 6);
        } else if (n >= 1 && n <= 99 && TextLanguage == 0) {
            SetStoryText(std::string(rtl::Trim(m.Constellations[n].NameCN.view())) + GetResStr(23),
                         m.StoryCN, 0, w, 6);
        } else {
            SetStoryText("", "", 0, w, 6);
        }
    }

    if (a.PanelState == 1) {
        ScrollTicker.Active = false;
    } else {
        // The ticker scrolls only with three or more lines.
        if (a.LineCount >= 3) {
            ScrollTicker.Counter = 0;
            ScrollTicker.Active = true;
        } else {
            ScrollTicker.Active = false;
        }
        a.ScrollOffset = 0;
        // A gap between the end of the running text and its beginning.
        if (a.LineCount >= 0 && a.LineCount < StoryLineCapacity) {
            a.Lines[static_cast<size_t>(a.LineCount)] = std::string_view();
            a.LineCount += 1;
        }
    }
}

void TFormSky::ResetViewOptions(int32_t NewToolMode) {
    (void)NewToolMode; // the same reset for finding objects and for time flow
    TCorvela& m = *SkyModel;
    m.DisplayFlags = 0;
    // The display flags are rebuilt from the model's switches alone. Any other flags set before
    // are cleared.
    if (m.NamesOn) m.DisplayFlags |= m.Mode1;
    if (m.LinesOn) m.DisplayFlags |= m.Mode2;
    if (m.GroundOn) m.DisplayFlags |= dfGround;

    // Look state 2 shows each switch button as on.
    SceneButtons[7].State = m.NamesOn ? 2 : 0;
    SceneButtons[10].State = m.LinesOn ? 2 : 0;
    SceneButtons[9].State = m.GroundOn ? 2 : 0;
    SceneButtons[6].State = m.Language == 1 ? 2 : 0;

    StepHighlightCount = 0;
    StepMarkCount = 0;
    StepLineCount = 0;
    StepLabelCount = 0;
    LeaveProgrammeTimeZone();
    LeaveProgrammeStarLimit();
    // The ground (the horizon cut, day or night), maybe the zone and the
    // faint limit changed: the next frame must not show the programme's
    // projection.
    RecomputeRequest = true;

    const int32_t flags[4] = {SelConstFlags.ShowName, SelConstFlags.ShowLines,
                              SelConstFlags.ShowBayer, SelConstFlags.ShowBoundary};
    // Only the first four popup items take the selected-constellation checks, fewer if the menu is
    // shorter.
    for (int i = 0; i < 4 && i < PopupItemCount(); ++i) SetPopupItemChecked(i, flags[i] == 1);
}
