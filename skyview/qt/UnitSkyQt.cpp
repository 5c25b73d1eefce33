// The main form's platform half: creation of the window and its
// components, activation, music, shutdown, and the platform calls.
#include "UnitSkyQt.h"

#include "Application.h"
#include "Cursors.h"
#include "EmbeddedResources.h"
#include "FilePath.h"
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
#include <string_view>

namespace {

constexpr const char* kMusicFile = "Music.mid";

void InstallCursor(int slot, const char* name) {
    const std::vector<uint8_t>* bytes = FindEmbeddedResource(name);
    if (!bytes) throw ECorvelaError(std::string("Cursor not found: ") + name);
    int x = -1, y = -1;
    FindCursorHotSpot(name, x, y);
    plat::ScreenCursors::Instance().SetFromBytes(
        slot, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        QPoint(x, y));
}

void AddWave(plat::WaveList& list, const char* name) {
    const std::vector<uint8_t>* bytes = FindEmbeddedResource(name);
    if (!bytes) throw ECorvelaError(std::string("Sound not found: ") + name);
    list.Add(name, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

} // namespace

TFormSkyQt::TFormSkyQt() = default;
TFormSkyQt::~TFormSkyQt() {
    // The application lives on after the form: its focus events must not
    // call a form that is gone.
    plat::Application& app = plat::Application::Instance();
    app.OnActivate = nullptr;
    app.OnDeactivate = nullptr;
}

void TFormSkyQt::FormCreate() {
    if (SkyDialogs) SkyDialogs->ShowLogo();
    FirstTick = true;

    plat::Application& app = plat::Application::Instance();
    app.OnDeactivate = [this] { AppDeactivate(); };
    app.OnActivate = [this] { AppActivate(); };

    // The components.
    DXDraw = std::make_unique<plat::SkyWindow>();
    DXDraw->setWindowTitle(QStringLiteral("Qorvane"));
    DXDraw->OnInitialize = [this] {
        // A failing show handler is reported; the frame loop starts anyway.
        plat::Guard([this] { FormShow(); });
        DXDrawInitialize();
    };
    DXDraw->OnFinalize = [this] { DXDrawFinalize(); };
    DXDraw->OnKeyDown = [this](uint16_t& key, bool repeat) { FormKeyDown(key, repeat); };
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

    LoadPictures();
    LoadDataFiles();

    MediaPlayer1->FileName = kMusicFile;
    DXDraw->SetFullScreen(FullScreen);
}

void TFormSkyQt::FormDestroy() {
    if (DXTimer1) DXTimer1->SetEnabled(false);
    if (MediaPlayer1) MediaPlayer1->Close();
    plat::AudioDevice::Close();
}

void TFormSkyQt::DXDrawInitialize() {
    if (DXTimer1) DXTimer1->SetEnabled(true);
}

void TFormSkyQt::DXDrawFinalize() {
    if (DXTimer1) DXTimer1->SetEnabled(false);
}

void TFormSkyQt::AppActivate() {
    // Nothing to undo: the window system restores a minimised window itself.
}

void TFormSkyQt::AppDeactivate() {
    plat::Application::Instance().Minimize();
}

void TFormSkyQt::UpdateMusic() {
    if (!MediaPlayer1) return;
    // Without the file there is no music, and nothing to say; anything else
    // under its name is tried, and refused with a reason.
    if (!rtl::FileExists(kMusicFile)) return;
    if (BackgroundMusic) {
        try {
            MediaPlayer1->Open();
        } catch (const plat::EMusicFileError& e) {
            throw ECorvelaError(IncompleteInstall(e.what())); // the file comes with the program
        }
        MediaPlayer1->Play();
    } else {
        MediaPlayer1->Stop();
        MediaPlayer1->Close();
    }
}

void TFormSkyQt::MediaPlayer1Notify() {
    if (!BackgroundMusic || !MediaPlayer1) return;
    if (MediaPlayer1->Mode() == plat::MediaMode::Stopped) {
        MediaPlayer1->Play();
        MediaPlayer1->Notify = true;
    }
}

void TFormSkyQt::FlipBackSurface() {
    // The window paints from the back surface itself (between ticks it
    // always holds a whole frame), what changed since it was last shown.
    const TRect& r = FrameChanged;
    DXDraw->Flip(BackSurface, QRect(r.Left, r.Top, r.Width(), r.Height()));
    FrameChanged = TRect{};
}

void TFormSkyQt::ShowErrorBox(const std::string& Message) {
    plat::Application::Instance().ShowErrorText(Message);
}

bool TFormSkyQt::WindowCanDraw() const {
    return DXDraw && DXDraw->CanDraw();
}

// The focus goes back to the sky view when a dialog closes, also where no
// window manager hands it back.
void TFormSkyQt::RefocusView() {
    if (!DXDraw || !DXDraw->isVisible()) return;
    DXDraw->raise();
    DXDraw->activateWindow();
}

void TFormSkyQt::SetCursorSlot(int Slot) {
    if (DXDraw) DXDraw->SetCursorSlot(Slot);
}

void TFormSkyQt::PlayWave(const char* Name) {
    if (DXWaveList1) DXWaveList1->Play(Name);
}

TDirections TFormSkyQt::ReadDirections() {
    if (!DXInput1) return {};
    DXInput1->Update();
    return {DXInput1->Up(), DXInput1->Right(), DXInput1->Down(), DXInput1->Left()};
}

void TFormSkyQt::WatchMusicEnd() {
    if (MediaPlayer1) MediaPlayer1->Notify = true;
}

void TFormSkyQt::MinimizeApp() {
    plat::Application::Instance().Minimize();
}

void TFormSkyQt::TerminateApp() {
    plat::Application::Instance().Terminate();
}

void TFormSkyQt::AddPopupItem(int32_t Tag, const std::string& Caption, bool Checked) {
    if (!PopupMenu1) return;
    PopupMenu1->Add("MenuItem" + std::to_string(Tag), Tag, Caption, Checked,
                    [this](plat::PopupItem& item) { PopupItemClick(item); });
}

void TFormSkyQt::PopupItemClick(plat::PopupItem& Item) {
    if (TFormSky::PopupItemClick(Item.Tag())) Item.SetChecked(!Item.Checked());
}

int TFormSkyQt::PopupItemCount() const {
    return PopupMenu1 ? PopupMenu1->Count() : 0;
}

void TFormSkyQt::SetPopupItemChecked(int Index, bool On) {
    if (PopupMenu1) PopupMenu1->Item(Index).SetChecked(On);
}

void TFormSkyQt::SetPopupItemCaption(int Index, const std::string& Caption) {
    if (PopupMenu1) PopupMenu1->Item(Index).SetCaption(Caption);
}

void TFormSkyQt::ShowPopupMenu(int X, int Y) {
    if (!PopupMenu1 || !DXDraw) return;
    const QRect view = DXDraw->ViewRect();
    const QPoint inView(view.left() + X * view.width() / 800, view.top() + Y * view.height() / 600);
    const QPoint screen = DXDraw->mapToGlobal(inView);
    PopupMenu1->Popup(screen.x(), screen.y());
}
