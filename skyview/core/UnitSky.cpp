// The main form's show handler and its frame tick.
#include "UnitSky.h"

#include "RunTime.h"
#include "SkyDialogs.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitString.h"

#include <algorithm>
#include <ctime>

TSkyDialogs* SkyDialogs = nullptr;

void TFormSky::FormShow() {
    CurrentScene = 1;
    RoleButton = {5, 17, 18, 20, 25, 26, 21, 27, 6, 9};
    ResetStatus();

    RepeatTicker.Active = false;
    RepeatTicker.Counter = 0;
    RepeatTicker.Period = 1;
    RepeatTicker.State = 1;

    TStatusRecord& s = StatusStack[0];
    s.Counter = 0;
    s.Command = cmdTimeStep;
    s.Period = 1;
    s.State = 1;
    s.Text = GetResStr(17);

    ActiveStory.PanelState = 1;

    // A speed of 20 or more from the options file would give a period of
    // zero or less: the ticker always waits at least one tick.
    const int64_t period = (20 - static_cast<int64_t>(SubtitleSpeed)) * 2;
    ScrollTicker.Period = static_cast<int32_t>(std::clamp<int64_t>(period, 1, INT32_MAX));
    ScrollTicker.Command = cmdScrollTick;

    ViewLocked = false;

    TCorvela& m = *SkyModel;
    m.DisplayFlags = dfGround;
    m.GroundOn = true;
    const int32_t ground = RoleButton[9];
    if (ground >= 1 && ground <= SceneCapacity) SceneButtons[ground].State |= bsPressed;

    const int width = BackSurface.width();
    m.ViewWidth = width;
    m.ViewHeight = SkyHeight;
    m.Zoom = width * 2 / 3;

    m.LoadSettings();

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m.Year = local.tm_year + 1900;
    m.Month = local.tm_mon + 1;
    m.Day = local.tm_mday;
    m.Hour = local.tm_hour;
    m.Minute = local.tm_min;

    RecomputeRequest = true;
}

void TFormSky::DXTimer1Timer() {
    if (!WindowCanDraw()) return;

    if (FirstTick) {
        FirstTick = false;
        if (SkyDialogs) SkyDialogs->CloseLogo();
        if (BackgroundMusic) {
            WatchMusicEnd();
            DoCommand(cmdApplyMusic);
        }
    }

    const TDirections held = ReadDirections();
    if (held.Up) DoCommand(cmdLookUp);
    if (held.Right) DoCommand(cmdTurnRight);
    if (held.Down) DoCommand(cmdLookDown);
    if (held.Left) DoCommand(cmdTurnLeft);

    if (RepeatTicker.Active && TickTicker(RepeatTicker)) DoCommand(RepeatTicker.Command);
    if (UseSubtitles && ScrollTicker.Active && TickTicker(ScrollTicker))
        DoCommand(ScrollTicker.Command);

    TStatusRecord& s = StatusStack[0];
    if (s.Active && TickTicker(s)) {
        if (s.PendingCommand > 1000) DoCommand(s.PendingCommand);
        DoCommand(s.Command);
        if (!ContinuousPlay) s.Active = false;
    }

    if (RecomputeRequest) {
        SkyModel->Update();
        RecomputeRequest = false;
    }

    ComposeFrame();
    FlipBackSurface();

    if (PopupPending) {
        PopupPending = false;
        if (PopupItemCount() > 0) {
            // Nothing selected (a click on empty sky): no name to show.
            const int32_t id = SkyModel->SelectedId;
            std::string caption;
            if (id >= 1 && id <= ConstellationCapacity)
                caption = std::string(rtl::Trim(SkyModel->Constellations[id].NameCN.view())) +
                          GetResStr(23);
            SetPopupItemCaption(0, caption);
        }
        ShowPopupMenu(SceneMouse.X, SceneMouse.Y);
    }
}

void TFormSky::ComposeFrame() {
    DrawFrame();
}
