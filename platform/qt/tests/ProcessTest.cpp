// Behaviour that needs a process of its own: a different screen, signals.
#include "DirectionInput.h"
#include "SkyWindow.h"
#include "Sound.h"
#include "TestFolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace plat;
using testsupport::ScopedEnv;

// This runs in a child process, so the offscreen screen of 640x480 from the config file takes
// effect for a fresh application. The window is centred: ((640 - 800) / 2, (480 - 600) / 2) =
// (-80, -60). ExitRemoving deletes the temporary folder before exiting with 0 on success.
TEST(ProcessDeathTest, NarrowDesktopIsSeenAndTheWindowCentredOnIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::TempFolder dir("pqt-screen");
    const std::string config = (dir.path() / "narrow.json").string();
    std::ofstream(config) << R"({"screens":[{"name":"narrow","x":0,"y":0,"width":640,)"
                             R"("height":480,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    {
        // ScopedEnv restores the previous platform setting when this block ends.
        ScopedEnv platform("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        EXPECT_EXIT(
            {
                SkyWindow w;
                w.PlaceOnDesktop();
                const bool ok = SkyWindow::DesktopWidth() == 640 && w.pos() == QPoint(-80, -60);
                testsupport::ExitRemoving(ok ? 0 : 1, {dir.path()});
            },
            testing::ExitedWithCode(0), "");
    }
}

// After the joystick and audio subsystems have started, raising SIGTERM must still kill the child.
// std::exit(3) is reached only if the signal was swallowed, which fails the expectation.
TEST(ProcessDeathTest, SigtermStillEndsTheProgramOnceSdlRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DirectionInput input; // the joystick subsystem
            AudioDevice::Open();  // and the audio one
            raise(SIGTERM);       // SDL's own handler would swallow it
            std::exit(3);
        },
        testing::KilledBySignal(SIGTERM), "");
}
