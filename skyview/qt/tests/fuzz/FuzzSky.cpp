/*
 * Drives the sky form without a window, for fuzzing. Setup runs once: it builds a private working
 * folder, copies the bundled data files into it, starts an offscreen Qt application and sends
 * error boxes into one shared list. Start ends any earlier form with Finish and resets the
 * unit-level globals. It then builds and loads a fresh form, so no input sees state from an
 * earlier one. Ticks, Click, Drag and the other input helpers act on the current form through its
 * handlers. They need Setup and Start to have run first. Put, Restore and Remove change files
 * relative to the current folder.
 */
#include "FuzzSky.h"

#include "Application.h"
#include "PictureCollection.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitConfig.h"
#include "UnitGlobalParm.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitStar.h"
#include "UnitStarTool.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Files the working folder starts with; the pictures are kept decoded.
const char* const kBundled[] = {"StarData.dat", "StoryAll.dat", "CityInfo.dat", "Config.dat",
                                "资源文件/界面描述2.txt"};

// The form without a window: the frame tick runs, what it would show is
// dropped, and its error boxes are kept.
class TFuzzForm : public TFormSky {
public:
    // The reference points into the shared error list, which stays valid because the world holding
    // that list is never freed.
    explicit TFuzzForm(std::vector<std::string>& Errors) : errors_(Errors) {}
    // Reporting that the window can draw lets the frame tick take its drawing paths even though no
    // window is shown.
    bool WindowCanDraw() const override { return true; }
    // Error boxes are appended to the list instead of being shown, so Finish can check them.
    void ShowErrorBox(const std::string& Message) override { errors_.push_back(Message); }

private:
    std::vector<std::string>& errors_;
};

// Process-wide state of the harness, built once by Setup and reused by every Start.
struct TWorld {
    fs::path Folder;
    // The bytes of each bundled file, keyed by its relative path and read once from the run
    // folder; Restore writes them back.
    std::map<std::string, std::vector<uint8_t>> Files;
    TPictureCollection Pictures;
    TPictureCollection ObjectPictures;
    // True only while the two collections above sit swapped into the form; Finish swaps them back
    // before the form is destroyed, since otherwise they would be destroyed with it.
    bool PicturesLent = false;
    TScriptedDialogs Dialogs;
    std::unique_ptr<TFuzzForm> Form;
    std::vector<std::string> Errors;
};

// Null until Setup and never deleted, so the exit-time cleanup can still read it.
TWorld* world = nullptr;

std::vector<uint8_t> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing bundled file aborts the process rather than letting every input run against an
    // incomplete folder.
    if (!in) {
        std::fprintf(stderr, "fuzz: the working folder lacks %s\n", file.c_str());
        std::abort();
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

fs::path RunFolder() {
    if (const char* run = std::getenv("CORVELA_RUN_DIR")) return run;
    // Without the variable, the run folder sits beside the executable's folder: for
    // /x/build/bin/fuzz it is /x/build/run.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "run";
}

// A private folder, on a memory file system when there is one: every start
// writes the record files of the layout.
fs::path MakeFolder() {
    std::string base = "/dev/shm";
    // Falls back to the system temporary folder when /dev/shm cannot be written.
    if (access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path().string();
    std::string pattern = base + "/corvela-fuzz-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer in place, so the pattern string becomes the
    // created path; failure aborts.
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

void RemoveFolder() {
    if (!world) return;
    std::error_code ec;
    // Leaves the folder before removing it, since it is the current folder after Setup; the
    // error_code overloads keep exit-time cleanup from throwing.
    fs::current_path("/", ec);
    fs::remove_all(world->Folder, ec);
}

// The unit-level state a program start finds: all of it, so that one input
// never sees what an earlier one left.
void ResetUnits() {
    InitUnitAstro();
    InitUnitStar();
    star::SeedRandom(7); // one tree layout
    Cities = TCityTable{};
    CityCount = 0;
    InitUnitCity();
    ShortcutKeys = TShortcutTable{};
    PopupItems = TShortcutTable{};
    BackgroundMusic = ReservedFlag = UseSubtitles = UseVoice = FullScreen = NebulaNames = false;
    SubtitleSpeed = 0;
    InitUnitGlobalParm();
    RepeatTicker = {};
    ScrollTicker = {};
    StatusStack = {};
    ActiveStory = {};
    StepHighlights = {};
    StepMarks = {};
    StepLines = {};
    StepLabels = {};
    StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
    SelConstFlags = {};
    InitUnitPublic();
    InitUnitLecture();
    TimeDone = ViewDone = PlaceDone = false;
    SceneSections = {};
    SceneButtons = {};
    SceneTable = {};
    CurrentScene = 0;
    RoleButton = {};
    SceneEvent = SceneCommand = 0;
    HoverSection = HoverButton = LastHoverButton = PressedButton = 0;
    SceneMouse = {};
}

} // namespace

void Setup() {
    if (world) return;
    // The overwrite flag of 0 keeps any platform or audio driver already chosen in the
    // environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // These are static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept to the end of the process

    world = new TWorld;
    const fs::path run = RunFolder();
    world->Folder = MakeFolder();
    // Registered only after the folder exists, so the cleanup always has a path to remove.
    std::atexit(RemoveFolder);
    fs::current_path(world->Folder);
    fs::create_directory("资源文件");
    fs::create_directory("天文节目");
    fs::create_directory("config");
    // Settings a run writes go under the private folder, never into the user's own config.
    setenv("XDG_CONFIG_HOME", (world->Folder / "config").c_str(), 1);
    // The private temporary folder (the help contents) inside it too.
    fs::create_directory("runtime");
    // Owner-only access, as a runtime folder is expected to have.
    fs::permissions("runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (world->Folder / "runtime").c_str(), 1);
    for (const char* name : kBundled) {
        world->Files[name] = ReadFile(run / name);
        // Restore writes relative to the current folder, which is the private one set above.
        Restore(name);
    }
    // Decoded once here and lent to each form started without folder pictures, sparing a decode
    // per input.
    world->Pictures.LoadFromFile(run / "LoadImg.rxf");
    world->ObjectPictures.LoadFromFile(run / "Messia2.rxf");

    // Error boxes raised outside the form go to the same list as the form's own.
    plat::Application::Instance().SetErrorBoxHook(
        [](const std::string& text) { world->Errors.push_back(text); });
    plat::Application::Instance().SetMessageBoxHook([](const std::string&, const std::string&) {});
    SkyDialogs = &world->Dialogs;
}

void Put(const std::string& name, const uint8_t* data, size_t size) {
    // Creates or truncates the file, so a shorter input leaves no tail of older bytes.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    Put(name, bytes.data(), bytes.size());
}

void Restore(const std::string& name) {
    Put(name, Bundled(name));
}

void Remove(const std::string& name) {
    std::error_code ec;
    fs::remove(name, ec);
}

const std::vector<uint8_t>& Bundled(const std::string& name) {
    // at throws for any name that is not among the bundled files.
    return world->Files.at(name);
}

TScriptedDialogs& Dialogs() {
    return world->Dialogs;
}

TFormSky& Start(bool PicturesFromFolder) {
    // Also runs before the first form exists; with nothing lent and a null form, it only checks
    // the empty error list.
    Finish();
    ResetUnits();
    world->Errors.clear();
    // Scripted dialog answers left by an earlier input are dropped.
    world->Dialogs.Choice = {};
    world->Form = std::make_unique<TFuzzForm>(world->Errors);
    TFormSky& f = *world->Form;
    FormSky = &f;
    f.OnDrawError = [](const std::string& text) { world->Errors.push_back(text); };
    f.FirstTick = true;
    // As FormCreate sets them for the 800 x 600 view.
    f.SkyHeight = f.BackSurface.height() - 168;
    f.StoryTextX = 68;
    SkyModel->RotateStep = 4;
    f.StoryLineHeight = 16;
    f.StoryVisibleLines = 5;
    f.TickerLines = 2;
    if (PicturesFromFolder) {
        f.LoadPictures();
    } else {
        // Lent to the form and taken back by Finish: drawing changes nothing.
        std::swap(f.DXImageList, world->Pictures);
        std::swap(f.DXImageList1, world->ObjectPictures);
        world->PicturesLent = true;
    }
    f.LoadDataFiles();
    f.FormShow();
    // A fixed clock: the same input gives the same sky.
    TCorvela& m = *SkyModel;
    // Set after LoadDataFiles and FormShow, so every later tick starts from this moment whatever
    // those calls left.
    m.Year = 2002;
    m.Month = 12;
    m.Day = 15;
    m.Hour = 23;
    m.Minute = 0;
    return f;
}

void Finish() {
    // Whatever the files held, the messages a user is shown are text.
    for (const std::string& e : world->Errors) {
        // A message counts as text when the printable filter leaves it unchanged; any other
        // message aborts, so the fuzzer records the input.
        if (rtl::PrintableCp936(e) == e) continue;
        std::fprintf(stderr, "fuzz: a message that is not printable text: %s\n",
                     rtl::Cp936ToUtf8(e).c_str());
        std::abort();
    }
    if (world->PicturesLent) {
        // Swapping back before the reset keeps the decoded pictures out of the form's destructor.
        std::swap(world->Form->DXImageList, world->Pictures);
        std::swap(world->Form->DXImageList1, world->ObjectPictures);
        world->PicturesLent = false;
    }
    world->Form.reset();
    FormSky = nullptr;
}

void Ticks(int n) {
    TFormSky& f = *world->Form;
    // Runs n-1 command ticks and then one full timer tick: Ticks(6) gives five TickCommands and
    // one DXTimer1Timer, and an n of zero or less does nothing.
    for (int i = 1; i < n; ++i) f.TickCommands();
    if (n > 0) f.DXTimer1Timer();
}

void Click(int x, int y, int button) {
    TFormSky& f = *world->Form;
    // A command tick after the press and another after the release let what each event queued run
    // before the next event.
    f.FormMouseMove(x, y);
    f.FormMouseDown(button, x, y);
    f.TickCommands();
    f.FormMouseUp(button, x, y);
    f.TickCommands();
}

void Drag(int x0, int y0, int x1, int y1) {
    TFormSky& f = *world->Form;
    f.FormMouseMove(x0, y0);
    f.FormMouseDown(0, x0, y0);
    // Four quarter steps with integer division: from (100,200) to (107,230) the moves land at
    // (101,207), (103,215), (105,222) and (107,230).
    for (int k = 1; k <= 4; ++k) f.FormMouseMove(x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
    f.TickCommands();
    f.FormMouseUp(0, x1, y1);
    f.TickCommands();
}

void PressShortcutKeys() {
    TFormSky& f = *world->Form;
    // Shortcut entries are counted from 1, and each key is cut to 16 bits before being pressed.
    for (int32_t n = 1; n <= ShortcutCount; ++n) {
        uint16_t key = static_cast<uint16_t>(ShortcutKeys[n].Key);
        f.FormKeyDown(key);
        f.TickCommands();
    }
    f.ComposeFrame();
}

void UseLayout() {
    TFormSky& f = *world->Form;
    // Hovers a 10 by 10 grid, with x from 0 to 720 and y from 0 to 540.
    for (int y = 0; y < 600; y += 60)
        for (int x = 0; x < 800; x += 80) f.FormMouseMove(x, y);
    Ticks(1);
    for (int n = 1; n <= SceneCapacity; ++n) {
        const TButtonRecord b = SceneButtons[n];
        // Skips empty buttons and any whose section index lies outside 0 to SceneCapacity, since
        // that index is read from SceneSections.
        if (b.Kind == 0 || b.Section < 0 || b.Section > SceneCapacity) continue;
        const TSectionRecord& s = SceneSections[b.Section];
        // In 64 bits: the records may hold any value; the mouse stays a
        // point of the view.
        auto inView = [](int64_t v, int limit) {
            return static_cast<int>(std::clamp<int64_t>(v, -1, limit));
        };
        // Aims at the button's centre: with s.X 700, b.X 200 and a width of 50, the sum of 925
        // clamps to 800, and -1 is the lowest value allowed.
        const int x = inView(int64_t{s.X} + b.X + b.Width / 2, 800);
        const int y = inView(int64_t{s.Y} + b.Y + b.Height / 2, 600);
        if (b.Kind == bkSlider) {
            // Sliders are dragged 7 right and 30 down from their centre; other buttons are clicked
            // at their centre and then at their top-left corner.
            Drag(x, y, x + 7, y + 30);
        } else {
            Click(x, y);
            Click(inView(int64_t{s.X} + b.X, 800), inView(int64_t{s.Y} + b.Y, 600));
        }
    }
    // Toggled twice, with six ticks after each toggle.
    f.DoCommand(cmdTogglePanel);
    Ticks(6);
    f.DoCommand(cmdTogglePanel);
    Ticks(6);
}

void ShowSettingsDialog() {
    TFormConfig d;
    plat::Guard([&] { d.FormShow(); });
    // Tries at most four countries and three cities for each, so at most twelve city changes; each
    // handler runs in its own plat::Guard call.
    for (int i = 0; i < d.ComboBoxCountry->count() && i < 4; ++i) {
        d.ComboBoxCountry->setCurrentIndex(i);
        plat::Guard([&] { d.ComboBoxCountryChange(); });
        for (int j = 0; j < d.ComboBoxCity->count() && j < 3; ++j) {
            d.ComboBoxCity->setCurrentIndex(j);
            plat::Guard([&] { d.ComboBoxCityChange(); });
        }
    }
    plat::Guard([&] { d.Button1Click(); });
    Ticks(1);
}

void ShowStarTool() {
    TFormStarTool t;
    t.FindProc = FindObject;
    // Unlike the settings dialog, one plat::Guard call wraps the whole sequence.
    plat::Guard([&] {
        t.FormCreate();
        t.FormShow();
        for (int i = 0; i < t.ListBox1->count() && i < 4; ++i) {
            t.ListBox1->setCurrentRow(i);
            t.ListBox1Click();
        }
        for (int column = 0; column < t.ListViewConst->columnCount(); ++column)
            t.ListViewConstColumnClick(column);
        const int n = t.ListViewConst->topLevelItemCount();
        // Picks the first, third, middle and last items without removing duplicates: with an n of
        // 1, item 0 is clicked four times, and with an n of 0 every index is skipped.
        for (int i : {0, n / 3, n / 2, n - 1}) {
            if (i < 0 || i >= n) continue;
            t.ListViewConst->setCurrentItem(t.ListViewConst->topLevelItem(i));
            t.ListViewConstClick();
        }
        t.Button1Click();
    });
    Ticks(1);
}

} // namespace fuzz
