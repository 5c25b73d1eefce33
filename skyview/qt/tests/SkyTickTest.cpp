// The frame tick in its order (directions, tickers, one recompute, drawing,
// flip, popup) on the shown window, and the planetarium driven end to end
// through the real window with key and mouse events.
#include "SkyFormFixture.h"

#include "Application.h"
#include "Cursors.h"
#include "PipeReaders.h"
#include "RunTime.h"
#include "SkyDialogForms.h"
#include "TextCodec.h"
#include "UnitConfig.h"
#include "UnitStarTool.h"
#include "UnitString.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <sys/stat.h>

namespace {

class LogoDialogs : public TSkyDialogs {
public:
    void ShowLogo() override { ++Shown; }
    void CloseLogo() override { ++Closed; }
    int Shown = 0, Closed = 0;
};

// Closes the popup menu once it is open, and keeps its first caption.
void ClosePopupWhenOpen(QString& firstCaption, bool& seen) {
    QTimer::singleShot(20, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            if (!menu->actions().isEmpty()) firstCaption = menu->actions().first()->text();
            menu->close();
        } else {
            ClosePopupWhenOpen(firstCaption, seen);
        }
    });
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class SkyTickTest : public SkyFormTest {
protected:
    void SetUp() override {
        SkyDialogs = &dialogs_;
        SkyFormTest::SetUp();
        ASSERT_EQ(dialogs_.Shown, 1);
        plat::SkyWindow& w = *Form().DXDraw;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        plat::Application::Instance().HandleApplicationState(Qt::ApplicationActive);
        ASSERT_TRUE(w.CanDraw());
        ASSERT_TRUE(Form().DXTimer1->Running());
    }

    plat::SkyWindow& Window() { return *Form().DXDraw; }

    LogoDialogs dialogs_;
};

} // namespace

TEST_F(SkyTickTest, DirectionsInTheirOrderThenTickersRecomputeDrawAndFlip) {
    TCorvela& m = Sky();
    ASSERT_TRUE(Form().FirstTick);
    m.ViewAzimuth = 100 * kDeg;
    m.ViewAltitude = 30 * kDeg;

    // Up and right together: both every tick, right after up.
    QTest::keyPress(&Window(), Qt::Key_Up);
    QTest::keyPress(&Window(), Qt::Key_L);
    Form().DXTimer1Timer();
    EXPECT_FALSE(Form().FirstTick);
    EXPECT_EQ(dialogs_.Closed, 1);
    EXPECT_NEAR(m.ViewAzimuth / kDeg, 96, 1e-9);
    EXPECT_NEAR(m.ViewAltitude / kDeg, 34, 1e-9);
    EXPECT_EQ(Window().CursorSlot(), 4);
    QTest::keyRelease(&Window(), Qt::Key_Up);
    QTest::keyPress(&Window(), Qt::Key_Down);
    Form().DXTimer1Timer(); // right, then down
    EXPECT_EQ(Window().CursorSlot(), 2);
    QTest::keyRelease(&Window(), Qt::Key_L);
    QTest::keyPress(&Window(), Qt::Key_Left);
    Form().DXTimer1Timer(); // down, then left
    EXPECT_EQ(Window().CursorSlot(), 3);
    EXPECT_NEAR(m.ViewAzimuth / kDeg, 96, 1e-9);
    EXPECT_NEAR(m.ViewAltitude / kDeg, 26, 1e-9);
    QTest::keyRelease(&Window(), Qt::Key_Down);
    QTest::keyRelease(&Window(), Qt::Key_Left);
    EXPECT_EQ(dialogs_.Closed, 1); // the splash goes once

    // The three tickers; the time step of this tick shows in this frame.
    Form().DoCommand(cmdTogglePanel);
    ScrollTicker.Active = true;
    ScrollTicker.Counter = 0;
    UseSubtitles = false;
    TimeStepUnit = 2;
    TimeStepAmount = 1;
    const int32_t day = m.Day;
    Form().DoCommand(cmdStepForward);
    Form().DXTimer1Timer();
    EXPECT_EQ(SceneSections[2].Y, 462);
    EXPECT_EQ(ScrollTicker.Counter, 0); // no subtitles: the story ticker stands
    EXPECT_NE(m.Day, day);
    EXPECT_FALSE(StatusStack[0].Active); // a single step fires once
    EXPECT_FALSE(Form().RecomputeRequest);
    EXPECT_DOUBLE_EQ(m.DayNumber, static_cast<double>(DayNumber(m.Year, m.Month, m.Day, m.Hour,
                                                                m.Minute, m.TimeZone)));
    UseSubtitles = true;
    Form().DXTimer1Timer();
    EXPECT_EQ(ScrollTicker.Counter, 1);
    EXPECT_EQ(m.Day == day + 1 || m.Day == 1, true); // one step only

    // Playing: the status ticker keeps firing.
    const int32_t day2 = m.Day;
    Form().DoCommand(cmdPlay);
    Form().DXTimer1Timer();
    Form().DXTimer1Timer();
    EXPECT_TRUE(StatusStack[0].Active);
    EXPECT_NE(m.Day, day2);

    // The frame is drawn and shown.
    const Surface& back = Form().BackSurface;
    // The window paints the back surface itself, no copy of it.
    EXPECT_EQ(&Window().Shown(), &back);
    const QImage shown = Window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(800, 600));
    size_t differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) differ += (shown.pixel(x, y) & 0xFFFFFFu) != back.pixel(x, y);
    EXPECT_EQ(differ, 0u);
    size_t lit = 0;
    for (int i = 0; i < 800 * 600; ++i) lit += back.pixels()[i] != 0;
    EXPECT_GT(lit, 10000u);
}

TEST_F(SkyTickTest, PopupCaptionNamesTheSelectionOrNothing) {
    struct Case {
        int32_t selected;
        QString caption;
    } cases[] = {
        {0, QString()},
        {230, QString()},
        {5, QString::fromStdString(rtl::Cp936ToUtf8(
                std::string(rtl::Trim(Sky().Constellations[5].NameCN.view())) + GetResStr(23)))},
    };
    for (const Case& c : cases) {
        Sky().SelectedId = c.selected;
        Form().PopupPending = true;
        QString caption = "unset";
        bool seen = false;
        ClosePopupWhenOpen(caption, seen);
        Form().DXTimer1Timer();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(Form().PopupPending);
        EXPECT_EQ(caption, c.caption) << c.selected;
    }
}

TEST_F(SkyTickTest, EndToEndTurnRightThenPickAConstellation) {
    TCorvela& m = Sky();
    // Let the timer run: the first frames come by themselves.
    ASSERT_TRUE(WaitFor([&] { return !Form().FirstTick; }));
    const double startAz = m.ViewAzimuth;
    double turned = 0;
    auto steps = [&] {
        turned = std::remainder(startAz - m.ViewAzimuth, 2 * 3.14159265358979323846);
        return static_cast<int>(std::lround(turned / (4 * kDeg)));
    };

    // Hold the right arrow for ten ticks.
    QTest::keyPress(&Window(), Qt::Key_Right);
    QElapsedTimer clock;
    clock.start();
    while (steps() < 10 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    QTest::keyRelease(&Window(), Qt::Key_Right);
    EXPECT_EQ(steps(), 10);
    Pump(100);
    EXPECT_EQ(steps(), 10); // released: no more turns
    EXPECT_FALSE(Form().RecomputeRequest);

    // A point that picks a constellation in this view.
    int x = -1, y = -1;
    int32_t want = 0;
    for (int32_t n = 1; n <= 88 && want == 0; ++n) {
        const TGroupRecord& g = m.Constellations[n];
        if (g.LabelX < 20 || g.LabelX > 780 || g.LabelY < 20 || g.LabelY > 400) continue;
        SceneMouse.X = static_cast<int>(g.LabelX);
        SceneMouse.Y = static_cast<int>(g.LabelY);
        Form().PickConstellationAtMouse();
        if (m.SelectedId == n) {
            want = n;
            x = SceneMouse.X;
            y = SceneMouse.Y;
        }
    }
    ASSERT_GT(want, 0);
    m.SelectedId = 0;
    ActiveStory.Shown = false;

    const QRect storyArea(246, 474, 270, 108);
    const QImage before = Window().grab().toImage().copy(storyArea);
    QTest::mouseMove(&Window(), QPoint(x, y));
    QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(x, y));
    EXPECT_EQ(m.SelectedId, want);
    EXPECT_TRUE(ActiveStory.Shown);
    EXPECT_EQ(ActiveStory.Title.str(),
              std::string(rtl::Trim(m.Constellations[want].NameCN.view())) + GetResStr(23));
    EXPECT_GT(ActiveStory.LineCount, 1);
    EXPECT_FALSE(Form().PopupPending);

    // The next frames show the story in the panel.
    Pump(150);
    EXPECT_NE(Window().grab().toImage().copy(storyArea), before);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(SkyTickTest, MinimiseAndExitCommands) {
    Form().DoCommand(cmdMinimize);
    EXPECT_TRUE(WaitFor([&] { return Window().isMinimized(); }, 2000));
    EXPECT_FALSE(plat::Application::Instance().Terminated());
    Form().DoCommand(cmdExit);
    EXPECT_TRUE(plat::Application::Instance().Terminated());
}

// The application outlives the main form: a focus change after the form
// is gone must not reach it.
TEST_F(SkyTickTest, FocusEventsAreUnboundWhenTheMainFormGoes) {
    plat::Application& app = plat::Application::Instance();
    ASSERT_TRUE(app.OnActivate);
    ASSERT_TRUE(app.OnDeactivate);
    DeleteForm();
    EXPECT_FALSE(app.OnActivate);
    EXPECT_FALSE(app.OnDeactivate);
}

TEST_F(SkyTickTest, FirstTickStartsTheMusicOnlyWhenItsFileIsThere) {
    BackgroundMusic = true;
    Form().DXTimer1Timer(); // no Music.mid here: silent, no error
    EXPECT_TRUE(Form().MediaPlayer1->Notify);
    EXPECT_EQ(Form().MediaPlayer1->Mode(), plat::MediaMode::NotReady);
    EXPECT_TRUE(Errors.empty()) << Errors.front();

    fs::copy(fs::path(std::getenv("CORVELA_RUN_DIR")) / "Music.mid", "Music.mid");
    Form().DoCommand(cmdApplyMusic);
    if (plat::AudioDevice::IsOn()) {
        EXPECT_EQ(Form().MediaPlayer1->Mode(), plat::MediaMode::Playing);
        // The end of the music plays it again.
        Form().MediaPlayer1->Stop();
        Form().MediaPlayer1Notify();
        EXPECT_EQ(Form().MediaPlayer1->Mode(), plat::MediaMode::Playing);
    }
    BackgroundMusic = false;
    Form().DoCommand(cmdApplyMusic);
    EXPECT_EQ(Form().MediaPlayer1->Mode(), plat::MediaMode::NotReady);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// Music.mid comes with the program: a file in its place that cannot be
// played is told in one box, in Chinese, as a fault of the installation.
TEST_F(SkyTickTest, MusicThatCannotBePlayedIsOneBoxSayingTheInstallIsIncomplete) {
    const fs::path bundled = fs::path(std::getenv("CORVELA_RUN_DIR")) / "Music.mid";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* start; // UTF-8
    };
    const Case cases[] = {
        {"a pipe", [] { ASSERT_EQ(mkfifo("Music.mid", 0600), 0); },
         "无法打开文件“Music.mid”：这不是普通文件。"},
        {"a folder", [] { fs::create_directory("Music.mid"); },
         "无法打开文件“Music.mid”：这是文件夹，不是文件。"},
        // The song's start, then nothing to 16 MiB and a byte (no disk taken).
        {"too large",
         [&] {
             fs::copy(bundled, "Music.mid");
             fs::resize_file("Music.mid", (uintmax_t{16} << 20) + 1);
         },
         "文件“Music.mid”过大："},
        {"a wave file",
         [] {
             testsupport::WriteBytes("Music.mid",
                                     {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
         },
         "无法播放“Music.mid”：这不是 MIDI 文件。"},
        {"a MIDI header and no track",
         [&] {
             std::vector<uint8_t> bytes = testsupport::ReadBytes(bundled);
             bytes.resize(14);
             testsupport::WriteBytes("Music.mid", bytes);
         },
         "文件“Music.mid”已损坏："},
    };
    BackgroundMusic = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all("Music.mid", ec);
        c.plant();
        Errors.clear();
        std::vector<std::string> opened;
        {
            testsupport::PipeReaders readers({fs::absolute("Music.mid")});
            Form().FirstTick = true;
            plat::Guard([&] { Form().DXTimer1Timer(); });
            opened = readers.Opened();
        }
        EXPECT_TRUE(opened.empty()) << "the tick waited for the pipe's writer";
        EXPECT_EQ(Form().MediaPlayer1->Mode(), plat::MediaMode::NotReady);
        EXPECT_EQ(Errors.size(), 1u);
        if (Errors.empty()) continue;
        const std::string message = rtl::Cp936ToUtf8(Errors[0]);
        EXPECT_TRUE(message.starts_with(c.start)) << message;
        EXPECT_TRUE(message.ends_with("。程序的文件不完整，请重新安装本程序。")) << message;
        // No words of the sound library's own.
        const std::string letters = std::regex_replace(message, std::regex("Music\\.mid|MIDI"), "");
        EXPECT_FALSE(std::regex_search(letters, std::regex("[A-Za-z]{2}"))) << message;
    }
}

namespace {

// The program's own settings and star-tool forms, counting their openings.
class CountingDialogs : public TSkyDialogForms {
public:
    using TSkyDialogForms::TSkyDialogForms;
    void ShowConfig() override {
        ++Opened;
        TSkyDialogForms::ShowConfig();
    }
    TStarToolChoice ShowStarTool(TFindProc FindProc) override {
        ++Opened;
        return TSkyDialogForms::ShowStarTool(FindProc);
    }
    int Opened = 0;
};

} // namespace

TEST_F(SkyTickTest, AKeyHeldThroughItsDialogOpensItOncePerPress) {
    CountingDialogs forms;
    forms.CreateDialogs(&Window());
    SkyDialogs = &forms;
    // Whichever dialog is open is closed with the mouse.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (FormConfig->isVisible()) QTest::mouseClick(FormConfig->Button2, Qt::LeftButton);
        if (FormStarTool->isVisible()) QTest::mouseClick(FormStarTool->Button6, Qt::LeftButton);
    });
    closer.start();

    QWindow* window = Window().windowHandle();
    for (Qt::Key key : {Qt::Key_C, Qt::Key_V}) {
        const std::unique_ptr<char[]> name(QTest::toString(key)); // ours to free
        SCOPED_TRACE(name.get());
        forms.Opened = 0;
        QTest::keyPress(window, key); // returns once the dialog is closed
        EXPECT_EQ(forms.Opened, 1);
        // Still held: the key goes on repeating into the sky view.
        for (int i = 0; i < 3; ++i) {
            QTest::simulateEvent(window, true, key, Qt::NoModifier, QString(), true);
            Pump(30);
        }
        EXPECT_EQ(forms.Opened, 1);
        QTest::keyRelease(window, key);
        Pump(30);
        QTest::keyClick(window, key); // a new press opens it again
        EXPECT_EQ(forms.Opened, 2);
    }
    closer.stop();
    SkyDialogs = &dialogs_;
}
