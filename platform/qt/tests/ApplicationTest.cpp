/*
 * Tests for the Application singleton, run against a live Qt application. They cover the error
 * guard, how error text is converted and placed, and the real modal boxes, which are read and
 * closed from a zero-delay timer that fires inside the box's own event loop. Other tests cover
 * Terminate before and during the loop, activation handling with its popup and minimise rules, the
 * message-box hook, and the font substitutes for form font names. Every test shares the one
 * Application::Instance(), so tests that install handlers, hooks or a main form put them back
 * before they end.
 */
#include "Application.h"
#include "RunTime.h"
#include "SkyWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace plat;
using plat::test::ErrorBoxCapture;

namespace {

// "天文节目" and a message ending in a Chinese character, as CP936 bytes.
const std::string kTitle = "\xCC\xEC\xCE\xC4\xBD\xDA\xC4\xBF";
const std::string kNoFile = "\xCE\xC4\xBC\xFE"; // 文件

} // namespace

// Guard returns false when its function throws, and the step after the throw never runs. The
// capture records exactly one message, and it is the exception's text unchanged. A later Guard
// whose function does not throw returns true and adds no message.
TEST(ErrorGuard, ShowsTheErrorAndGoesOn) {
    ErrorBoxCapture boxes;
    int stepsRun = 0;
    const bool ok = Guard([&] {
        ++stepsRun;
        throw EInOutError("Cannot open " + kNoFile);
        ++stepsRun;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(stepsRun, 1);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Cannot open " + kNoFile);

    EXPECT_TRUE(Guard([&] { ++stepsRun; }));
    EXPECT_EQ(boxes.messages.size(), 1u);

    // Not one of ours, and not even an exception class.
    EXPECT_FALSE(Guard([] { throw std::out_of_range("index 7"); }));
    // A thrown int carries no text, so the test only asks for some non-empty message rather than a
    // particular one.
    EXPECT_FALSE(Guard([] { throw 42; }));
    ASSERT_EQ(boxes.messages.size(), 3u);
    EXPECT_EQ(boxes.messages[1], "index 7");
    EXPECT_FALSE(boxes.messages[2].empty());
}

// Each case is CP936 input paired with the UTF-8 text the box shows. A period is added only when
// the text does not already end in a period, an exclamation mark, a closing bracket or a Chinese
// full stop or bracket. Empty text stays empty.
TEST(ErrorGuard, BoxTextIsUtf8EndedWithAPeriod) {
    struct Case {
        std::string cp936;
        QString shown;
    } cases[] = {
        {"Cannot open " + kNoFile, QString::fromUtf8("Cannot open 文件.")},
        {"List index out of bounds (5)", "List index out of bounds (5)"},
        {"Done.", "Done."},
        {"Really!", "Really!"},
        {"'x' is not a valid integer value", "'x' is not a valid integer value."},
        // Chinese text ended by its own full stop or bracket gets no other.
        {"\xB2\xBB\xCA\xC7\xCA\xFD\xA1\xA3", QString::fromUtf8("不是数。")},
        {"\xA3\xA8\xCA\xFD\xA3\xA9", QString::fromUtf8("（数）")},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorBoxText(c.cp936), c.shown) << c.cp936;
}

// The timer is queued before ShowErrorText and first fires inside the box's modal loop. Closing
// the box there lets ShowErrorText return, after which BoxOpen must be false again.
TEST(ErrorGuard, RealBoxShowsTheTextUnderTheTitle) {
    Application::Instance().SetTitle(kTitle);
    QString caption, text, button;
    // The box is modal: read it and close it from inside its own loop.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            caption = box->windowTitle();
            if (auto* mb = qobject_cast<QMessageBox*>(box)) {
                text = mb->text();
                button = mb->button(QMessageBox::Ok)->text();
            }
            box->close();
        }
    });
    Application::Instance().ShowErrorText("Cannot open " + kNoFile);
    EXPECT_EQ(caption, QString::fromUtf8("天文节目"));
    EXPECT_EQ(text, QString::fromUtf8("Cannot open 文件."));
    EXPECT_EQ(button, QString::fromUtf8("确定"));
    EXPECT_FALSE(Application::Instance().BoxOpen());
}

TEST(ErrorGuard, BoxesStayAboveAWindowKeptOnTop) {
    // A splash kept above everything must not hide a box opened under it;
    // without one the box is an ordinary window.
    Application& app = Application::Instance();
    const std::function<void()> open[] = {[&] { app.ShowErrorText("x"); },
                                          [&] { app.MessageBox("x"); }};
    // The stay-on-top splash is built in both passes but shown only in the first. Both
    // ShowErrorText and MessageBox must carry the on-top flag only while such a window is visible.
    for (bool splash : {true, false}) {
        QWidget staying(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
        if (splash) staying.show();
        for (size_t i = 0; i < std::size(open); ++i) {
            bool shown = false, onTop = false;
            QTimer::singleShot(0, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    shown = true;
                    onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                    box->close();
                }
            });
            open[i]();
            EXPECT_TRUE(shown) << i;
            EXPECT_EQ(onTop, splash) << "box " << i << (splash ? " over a splash" : "");
        }
    }
}

// Worked example: a keep rectangle at y 209 with height 350 ends at row 558, so the box goes at y
// 559. Its x is 283 + (459 - 300) / 2 = 362. In the sideways case the centred x of -50 is pulled
// back to 0, and y is 100 + 300 = 400.
TEST(ErrorGuard, BoxesArePlacedClearOfWhatTheyMustNotCover) {
    const QRect screen(0, 0, 1024, 768);
    const QSize box(300, 120);
    struct Case {
        const char* name;
        QRect keep;
        QPoint at;
    } cases[] = {
        {"below", QRect(283, 209, 459, 350), QPoint(362, 559)},
        {"above when the bottom is full", QRect(283, 600, 459, 150), QPoint(362, 480)},
        {"right when both are full", QRect(100, 0, 459, 768), QPoint(559, 323)},
        {"left when the right is full too", QRect(600, 0, 424, 768), QPoint(300, 323)},
        {"kept on the screen sideways", QRect(0, 100, 200, 300), QPoint(0, 400)},
        {"below as far as it goes", QRect(0, 0, 1024, 768), QPoint(361, 648)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPoint at = PlaceClearOf(c.keep, box, screen);
        EXPECT_EQ(at, c.at);
        EXPECT_TRUE(screen.contains(QRect(at, box)));
    }
}

// The outer timer runs once dialog.exec has started. The inner timer, queued before ShowErrorText,
// runs inside the box's loop. The check against &dialog makes sure the box, not the dialog, is
// measured. Rejecting the dialog after the box returns ends exec.
TEST(ErrorGuard, RealBoxOverADialogLeavesItInView) {
    QDialog dialog;
    dialog.resize(459, 323);
    QRect boxAt, dialogAt;
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget(); box && box != &dialog) {
                boxAt = box->frameGeometry();
                box->close();
            }
        });
        dialogAt = dialog.frameGeometry();
        Application::Instance().ShowErrorText("Cannot open " + kNoFile);
        dialog.reject();
    });
    dialog.exec();
    ASSERT_FALSE(boxAt.isNull());
    EXPECT_FALSE(boxAt.intersects(dialogAt)) << boxAt.y() << " " << dialogAt.bottom();
}

// Terminate is called before Run, and the statement after it still runs. Run must still show the
// form and return 0. The watchdog ends the loop with 1 after three seconds, so a loop that never
// ends fails the test instead of hanging it.
TEST(ApplicationObject, TerminateBeforeTheLoopEndsItAtOnce) {
    // What start-up still does after the request runs; then the loop ends
    // as soon as it starts.
    Application& app = Application::Instance();
    bool laterStepRan = false;
    app.Terminate();
    laterStepRan = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool hung = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(3000);
    SkyWindow form;
    EXPECT_EQ(app.Run(&form), 0);
    EXPECT_TRUE(form.isVisible()); // the main form is still shown first
    EXPECT_TRUE(laterStepRan);
    EXPECT_FALSE(hung);
    EXPECT_TRUE(app.Terminated());
}

// Here Terminate comes from a timer 50 ms into the running loop, and Run must return 0 before the
// watchdog fires.
TEST(ApplicationObject, TerminateFromInsideTheLoop) {
    Application& app = Application::Instance();
    QTimer::singleShot(50, [&] { app.Terminate(); });
    QTimer watchdog;
    bool hung = false;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        hung = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(3000);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(hung);
}

// OnDeactivate calls Minimize, so IsMinimized shows whether a deactivation was taken as real.
TEST(ApplicationObject, ActivationEventsAndMinimise) {
    Application& app = Application::Instance();
    SkyWindow form;
    app.SetMainForm(&form);
    form.show();
    int activations = 0, deactivations = 0;
    app.OnActivate = [&] { ++activations; };
    app.OnDeactivate = [&] {
        ++deactivations;
        app.Minimize();
    };
    plat::test::MakeActive();
    const int activationsBefore = activations;

    // A momentary loss of focus (the focus passing between our windows) is
    // not a deactivation.
    app.HandleApplicationState(Qt::ApplicationInactive);
    app.HandleApplicationState(Qt::ApplicationActive);
    plat::test::Pump(250);
    EXPECT_EQ(deactivations, 0);
    EXPECT_TRUE(app.IsActive());

    // Nor is a popup menu of ours in front; what counts is the state once
    // it has closed.
    app.BeginPopup();
    app.HandleApplicationState(Qt::ApplicationInactive);
    plat::test::Pump(250);
    EXPECT_EQ(deactivations, 0);
    app.EndPopup();
    EXPECT_FALSE(app.IsMinimized());

    // A real one.
    ASSERT_TRUE(plat::test::WaitFor([&] { return deactivations == 1; }));
    EXPECT_FALSE(app.IsActive());
    EXPECT_TRUE(app.IsMinimized());

    plat::test::MakeActive();
    EXPECT_EQ(activations, activationsBefore + 1);
    EXPECT_TRUE(app.IsActive());
    // Handlers and the main form are cleared because later tests use the same Application
    // instance.
    app.OnActivate = nullptr;
    app.OnDeactivate = nullptr;
    app.SetMainForm(nullptr);
}

// Both handlers throw, and each error must reach a box, in the order deactivate then activate. The
// handlers are cleared before the assertions, so a failing assertion cannot leave throwing
// handlers on the shared instance.
TEST(ApplicationObject, AnErrorInAnActivationHandlerIsShown) {
    ErrorBoxCapture boxes;
    Application& app = Application::Instance();
    plat::test::MakeActive();
    app.OnDeactivate = [] { throw ECorvelaError("deactivate failed"); };
    app.OnActivate = [] { throw ECorvelaError("activate failed"); };
    app.HandleApplicationState(Qt::ApplicationInactive);
    const bool deactivated = plat::test::WaitFor([&] { return !app.IsActive(); }, 1000);
    plat::test::MakeActive();
    app.OnActivate = nullptr;
    app.OnDeactivate = nullptr;
    ASSERT_TRUE(deactivated);
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0], "deactivate failed");
    EXPECT_EQ(boxes.messages[1], "activate failed");
}

// The hook receives the text and caption as CP936 bytes. Without a caption argument the title set
// by SetTitle is used. BoxOpen is true inside the hook and false once MessageBox returns.
TEST(MessageBoxes, TextAndCaptionAsCp936AndNoTicksBehind) {
    Application& app = Application::Instance();
    app.SetTitle(kTitle);
    std::vector<std::pair<std::string, std::string>> shown;
    bool openInside = false;
    auto old = app.SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
        shown.emplace_back(text, caption);
        openInside = app.BoxOpen();
    });
    app.MessageBox(kNoFile);
    app.MessageBox("x", "Drestel");
    // The previous hook is put back before the assertions, so the real box further down is shown
    // rather than caught.
    app.SetMessageBoxHook(std::move(old));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_pair(kNoFile, kTitle));
    EXPECT_EQ(shown[1], std::make_pair(std::string("x"), std::string("Drestel")));
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(app.BoxOpen());

    // The real box, converted for the widget.
    QString caption, text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        }
    });
    // With the hook restored this opens a real QMessageBox, converted to UTF-8 for the widget. The
    // timer reads it and accepts it.
    app.MessageBox(kNoFile);
    EXPECT_EQ(caption, QString::fromUtf8("天文节目"));
    EXPECT_EQ(text, QString::fromUtf8("文件"));
}

// InstallFontSubstitutes must come before the fonts are built. QFontInfo reports the face actually
// resolved, so each form font name must land on its listed installed face.
TEST(Fonts, FormFontNamesFindTheirStandInFaces) {
    Application::InstallFontSubstitutes();
    struct Case {
        const char* name;
        const char* face;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},
        {"楷体_GB2312", "AR PL UKai CN"},
        {"隶书", "AR PL UKai CN"},
        {"华文琥珀", "WenQuanYi Zen Hei"},
    };
    for (const Case& c : cases) {
        QFont font(QString::fromUtf8(c.name), 14);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.face)) << c.name;
    }
    // A sans face where there is one, else Song; never the default face.
    QString sans = QFontInfo(QFont(QStringLiteral("MS Sans Serif"), 8)).family();
    EXPECT_TRUE(sans == QStringLiteral("DejaVu Sans") || sans == QStringLiteral("AR PL UMing CN"))
        << sans.toStdString();
}
