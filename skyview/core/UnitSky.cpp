// The main form's show handler and its frame tick.
#include "UnitSky.h"

#include "FilePath.h"
#include "PlatformText.h"
#include "RunTime.h"
#include "SkyDialogs.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitString.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

TSkyDialogs* SkyDialogs = nullptr;

namespace {

// ".\资源文件\界面描述2.txt"
constexpr std::string_view kLayoutText =
    ".\\\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\\\xBD\xE7\xC3\xE6\xC3\xE8\xCA\xF6"
    "2.txt";

// A platform message as one fault among others: without its full stop.
std::string AsFault(std::string message) {
    const std::string stop = rtl::msg::Gb("。");
    if (message.ends_with(stop)) message.resize(message.size() - stop.size());
    return message;
}

} // namespace

std::string TFormSky::IncompleteInstall(const std::string& Problem) {
    return Problem + rtl::msg::Gb("程序的文件不完整，请重新安装本程序。");
}

// Independent loaders: a failure in one is reported and the others still
// run, so a bad layout text does not cost the sky its stars.
void TFormSky::LoadPictures() {
    for (auto [list, name] :
         {std::pair{&DXImageList, "LoadImg.rxf"}, std::pair{&DXImageList1, "Messia2.rxf"}}) {
        try {
            list->LoadFromFile(name);
        } catch (const std::exception& e) {
            ShowErrorBox(IncompleteInstall(e.what()));
        }
    }
}

bool TFormSky::PanelDrawsButton(const TButtonRecord& B) {
    // The section number comes from the layout file.
    return B.Visible && B.Section >= 0 && B.Section <= SceneCapacity;
}

std::vector<std::string> TFormSky::PanelPictureFaults() {
    std::vector<std::string> faults;
    // A collection that could not be read whole was reported already, and
    // without a panel no button is drawn.
    if (DXImageList.LoadFailed() || SceneSections[2].Scene == 0) return faults;
    for (int i = 1; i <= SceneCapacity; ++i) {
        const TButtonRecord& b = SceneButtons[i];
        const std::string_view name = b.ImageName.view();
        if (!PanelDrawsButton(b) || DXImageList.IndexOf(name) >= 0) continue;
        if (!ReportedPictures.insert(PictureKey(DXImageList, name)).second) continue;
        faults.push_back(rtl::msg::Gb("第 ") + std::to_string(i) + rtl::msg::Gb(" 个按钮的图片") +
                         rtl::msg::QuotedName(name) + rtl::msg::Gb("不在图片集") +
                         rtl::msg::Quoted(rtl::msg::FileName(DXImageList.Source())) +
                         rtl::msg::Gb("中"));
    }
    return faults;
}

void TFormSky::LoadDataFiles() {
    // A file that one step reported is not named again by a later one (the
    // record files are written by the compile and read back by the load).
    std::set<std::filesystem::path> reported;
    auto report = [&](const std::filesystem::path& file, const std::string& message) {
        if (file.empty() || reported.insert(file).second) ShowErrorBox(message);
    };
    auto damaged = [&](const std::filesystem::path& file, const std::vector<std::string>& faults) {
        if (!faults.empty())
            report(file,
                   IncompleteInstall(rtl::msg::DamagedFile(file, rtl::msg::FirstFaults(faults))));
    };

    // Without the layout text the record files of an earlier run serve.
    const std::filesystem::path text = rtl::MapFileName(kLayoutText);
    std::vector<std::string> textFaults;
    bool compiled = false;
    if (!rtl::FileExists(kLayoutText)) {
        report(text, IncompleteInstall(rtl::msg::FileNotFound(text)));
    } else {
        try {
            CompileSceneText(kLayoutText);
            compiled = true;
        } catch (const EConvertError& e) {
            // The records before the bad line stay, unsaved.
            textFaults.push_back(AsFault(e.what()));
        } catch (const EInOutError& e) {
            report(e.File(), e.File() == text ? IncompleteInstall(e.what()) : e.what());
        } catch (const std::exception& e) {
            ShowErrorBox(e.what());
        }
    }
    bool loaded = false;
    try {
        loaded = LoadSceneFiles();
    } catch (const EInOutError& e) {
        report(e.File(), e.what());
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    // The buttons came from the text, unless the record files of an
    // earlier start were read in place of a text that did not compile.
    std::vector<std::string> pictureFaults = PanelPictureFaults();
    if (compiled || !loaded) {
        textFaults.insert(textFaults.end(), pictureFaults.begin(), pictureFaults.end());
        pictureFaults.clear();
    }
    damaged(text, textFaults);
    damaged(rtl::MapFileName(SceneButtonFile), pictureFaults);

    try {
        LoadConfig(TConfigLayout::MainProgram);
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    // The stored popup table never takes effect.
    SetDefaultPopupMenu();
    BuildPopupMenu();

    // The catalogue and the stories come with the program. The stories are
    // read again at each selection, which keeps the panel's texts quietly
    // when they cannot be had: their file is told here, once.
    auto installed = [&](const char* name, const std::function<std::vector<std::string>()>& read) {
        const std::filesystem::path file = rtl::MapFileName(name);
        if (!rtl::FileExists(name)) {
            ShowErrorBox(IncompleteInstall(rtl::msg::FileNotFound(file)));
            return;
        }
        try {
            damaged(file, read());
        } catch (const std::exception& e) {
            ShowErrorBox(IncompleteInstall(e.what()));
        }
    };
    installed("StarData.dat", [] { return SkyModel->LoadStarData(); });
    installed("StoryAll.dat", [] { return SkyModel->StoryFileFaults(); });
}

void TFormSky::FormShow() {
    CurrentScene = ShownScene;
    RoleButton = SceneRoles;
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

void TFormSky::TickCommands() {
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

    TickCommands();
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
