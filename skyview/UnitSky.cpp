// The main form's life: creation of the window and its components, the
// show handler, activation, music, the frame tick and shutdown.
#include "UnitSky.h"

#include "Application.h"
#include "Cursors.h"
#include "EmbeddedResources.h"
#include "RunTime.h"
#include "SkyDialogs.h"
#include "TextCodec.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitString.h"

#include <QRect>
#include <QString>
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string_view>

// Set in main around the form's lifetime; it is null before and after.
TSkyDialogs* SkyDialogs = nullptr;

namespace {

// ".\资源文件\界面描述2.txt"
constexpr std::string_view kLayoutText =
    ".\\\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\\\xBD\xE7\xC3\xE6\xC3\xE8\xCA\xF6"
    "2.txt";
constexpr const char* kMusicFile = "Music.mid";

// Throws when the resource is missing. Because FormCreate installs all four cursors inside one
// Guard, a missing first cursor also skips the three after it.
void InstallCursor(int slot, const char* name) {
    const std::vector<uint8_t>* bytes = FindEmbeddedResource(name);
    if (!bytes) throw ECorvelaError(std::string("Cursor not found: ") + name);
    int x = -1, y = -1;
    FindCursorHotSpot(name, x, y);
    plat::ScreenCursors::Instance().SetFromBytes(
        slot, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        QPoint(x, y));
}

// All sounds are added inside one Guard, so a missing "Choose" also skips "Click".
void AddWave(plat::WaveList& list, const char* name) {
    const std::vector<uint8_t>* bytes = FindEmbeddedResource(name);
    if (!bytes) throw ECorvelaError(std::string("Sound not found: ") + name);
    list.Add(name, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

} // namespace

void TFormSky::FormCreate() {
    if (SkyDialogs) SkyDialogs->ShowLogo();
    FirstTick = true;

    plat::Application& app = plat::Application::Instance();
    app.OnDeactivate = [this] { AppDeactivate(); };
    app.OnActivate = [this] { AppActivate(); };

    // The components.
    DXDraw = std::make_unique<plat::SkyWindow>();
    DXDraw->setWindowTitle(QStringLiteral("Qorvane"));
    // FormShow runs inside the window's initialize handler, so the frame timer is enabled only
    // after the show handler, and it is enabled even if that handler throws.
    DXDraw->OnInitialize = [this] {
        // A failing show handler is reported; the frame loop starts anyway.
        plat::Guard([this] { FormShow(); });
        DXDrawInitialize();
    };
    DXDraw->OnFinalize = [this] { DXDrawFinalize(); };
    DXDraw->OnKeyDown = [this](uint16_t& key) { FormKeyDown(key); };
    DXDraw->OnMouseDown = [this](int b, int x, int y) { FormMouseDown(b, x, y); };
    DXDraw->OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
    DXDraw->OnMouseUp = [this](int b, int x, int y) { FormMouseUp(b, x, y); };
    app.SetMainForm(DXDraw.get());
    OnDrawError = [](const std::string& message) {
        plat::Application::Instance().ShowErrorText(message);
    };

    DXTimer1 = std::make_unique<plat::FrameTimer>();
    DXTimer1->OnTimer = [this] { DXTimer1Timer(); };
    DXInput1 = std::make_unique<plat::DirectionInput>(DXDraw.get());
    PopupMenu1 = std::make_unique<plat::PopupMenu>(DXDraw.get());
    MediaPlayer1 = std::make_unique<plat::MediaPlayer>();
    MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };
    DXWaveList1 = std::make_unique<plat::WaveList>();
    plat::Guard([this] {
        AddWave(*DXWaveList1, "Choose");
        AddWave(*DXWaveList1, "Click");
    });

    // The view needs 800 x 600 pixels of desktop.
    if (plat::SkyWindow::DesktopWidth() < 800) {
        // The rest of creation still runs after the termination request.
        app.MessageBox(GetResStr(18));
        app.Terminate();
    }
    DXDraw->PlaceOnDesktop();

    // The form is 800 x 600 whatever the window: full screen scales the view.
    SkyHeight = BackSurface.height() - 168;
    StoryTextX = 68;
    SkyModel->RotateStep = 4;
    StoryLineHeight = 16;
    StoryVisibleLines = 5;
    TickerLines = 2;

    plat::Guard([] {
        InstallCursor(1, "UpArrow");
        InstallCursor(2, "DownArrow");
        InstallCursor(3, "LeftArrow");
        InstallCursor(4, "RightArrow");
    });

    // Independent loaders: a failure in one is reported and the others
    // still run, so a bad layout text does not cost the sky its stars.
    plat::Guard([this] { DXImageList.LoadFromFile("LoadImg.rxf"); });
    plat::Guard([this] { DXImageList1.LoadFromFile("Messia2.rxf"); });
    plat::Guard([] {
        CompileSceneText(kLayoutText);
        LoadSceneFiles();
    });
    // Each loader is guarded on its own, so the configuration loads even when the scene text
    // fails.
    plat::Guard([] { LoadConfig(TConfigLayout::MainProgram); });
    // The stored popup table never takes effect.
    SetDefaultPopupMenu();
    // The menu is built from the defaults set on the line above, after the configuration has been
    // loaded.
    BuildPopupMenu();
    plat::Guard([] { SkyModel->LoadStarData(); });

    MediaPlayer1->FileName = kMusicFile;
    DXDraw->SetFullScreen(FullScreen);
}

void TFormSky::FormShow() {
    // RoleButton[9] is used below as the ground button; a value outside 1..SceneCapacity presses
    // nothing.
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
    // For example, a speed of 5 gives 30 ticks, while 25 gives -10, which becomes 1.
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
    // Two thirds of the width: 800 gives 533.
    m.Zoom = width * 2 / 3;

    // Stored settings come before the clock, so the local time now always replaces any stored
    // date.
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

void TFormSky::FormDestroy() {
    // The timer stops first, so no tick runs while the media and audio close.
    if (DXTimer1) DXTimer1->SetEnabled(false);
    if (MediaPlayer1) MediaPlayer1->Close();
    plat::AudioDevice::Close();
}

void TFormSky::DXDrawInitialize() {
    if (DXTimer1) DXTimer1->SetEnabled(true);
}

void TFormSky::DXDrawFinalize() {
    if (DXTimer1) DXTimer1->SetEnabled(false);
}

void TFormSky::AppActivate() {
    // Nothing to undo: the window system restores a minimised window itself.
}

void TFormSky::AppDeactivate() {
    plat::Application::Instance().Minimize();
}

void TFormSky::UpdateMusic() {
    if (!MediaPlayer1) return;
    std::error_code ec;
    // Without the music file, neither playing nor stopping is tried.
    if (!std::filesystem::is_regular_file(kMusicFile, ec)) return;
    if (BackgroundMusic) {
        MediaPlayer1->Open();
        MediaPlayer1->Play();
    } else {
        MediaPlayer1->Stop();
        MediaPlayer1->Close();
    }
}

void TFormSky::MediaPlayer1Notify() {
    if (!BackgroundMusic || !MediaPlayer1) return;
    // Restarting on each stop makes the music loop, and Notify is set again after every restart.
    if (MediaPlayer1->Mode() == plat::MediaMode::Stopped) {
        MediaPlayer1->Play();
        MediaPlayer1->Notify = true;
    }
}

void TFormSky::DXTimer1Timer() {
    // Each tick runs in this order: first-tick work, direction keys, the repeat ticker, the scroll
    // ticker (only with subtitles), status slot 0, any recompute, then composing and flipping, and
    // last the pending popup. The recompute comes after the commands, so the frame shows what they
    // changed in the same tick.
    if (!DXDraw || !DXDraw->CanDraw()) return;

    if (FirstTick) {
        FirstTick = false;
        if (SkyDialogs) SkyDialogs->CloseLogo();
        if (BackgroundMusic) {
            if (MediaPlayer1) MediaPlayer1->Notify = true;
            DoCommand(cmdApplyMusic);
        }
    }

    if (DXInput1) {
        DXInput1->Update();
        if (DXInput1->Up()) DoCommand(cmdLookUp);
        if (DXInput1->Right()) DoCommand(cmdTurnRight);
        if (DXInput1->Down()) DoCommand(cmdLookDown);
        if (DXInput1->Left()) DoCommand(cmdTurnLeft);
    }

    if (RepeatTicker.Active && TickTicker(RepeatTicker)) DoCommand(RepeatTicker.Command);
    if (UseSubtitles && ScrollTicker.Active && TickTicker(ScrollTicker))
        DoCommand(ScrollTicker.Command);

    TStatusRecord& s = StatusStack[0];
    if (s.Active && TickTicker(s)) {
        // A pending command above 1000 runs before the slot's own command. Without continuous
        // play, the slot runs once and then stops.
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
        if (!PopupMenu1) return;
        if (PopupMenu1->Count() > 0) {
            // Nothing selected (a click on empty sky): no name to show.
            const int32_t id = SkyModel->SelectedId;
            // The caption stays empty unless the selection is a constellation id within
            // 1..ConstellationCapacity.
            std::string caption;
            if (id >= 1 && id <= ConstellationCapacity)
                caption = std::string(rtl::Trim(SkyModel->Constellations[id].NameCN.view())) +
                          GetResStr(23);
            PopupMenu1->Item(0).SetCaption(caption);
        }
        const QRect view = DXDraw->ViewRect();
        // SceneMouse is in 800 × 600 scene units and is scaled into the view rectangle: a view of
        // 1600 × 1200 at the origin maps (400, 300) to (800, 600).
        const QPoint inView(view.left() + SceneMouse.X * view.width() / 800,
                            view.top() + SceneMouse.Y * view.height() / 600);
        const QPoint screen = DXDraw->mapToGlobal(inView);
        PopupMenu1->Popup(screen.x(), screen.y());
    }
}

void TFormSky::ComposeFrame() {
    DrawFrame();
}

void TFormSky::FlipBackSurface() {
    // The window paints from the back surface itself (between ticks it
    // always holds a whole frame), what changed since it was last shown.
    const TRect& r = FrameChanged;
    DXDraw->Flip(BackSurface, QRect(r.Left, r.Top, r.Width(), r.Height()));
    // Cleared so that the next frame's changed area starts empty.
    FrameChanged = TRect{};
}
