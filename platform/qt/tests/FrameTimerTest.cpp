/*
 * These tests cover how FrameTimer schedules ticks and how those ticks interact with application
 * activity, modal dialogs, popup menus, errors and nested event loops. They also check how
 * PopupMenu keeps its items. Each FrameTimer test calls MakeActive first, builds a timer, hooks
 * OnTimer to counters, and drives the Qt event loop with Pump, WaitFor, exec or a blocking Popup.
 * Menus and dialogs are closed from QTimer::singleShot callbacks, because exec and Popup do not
 * return until they close. Running() reflects both SetEnabled and whether the application is
 * active, so it can change without any call to SetEnabled.
 */
#include "FrameTimer.h"
#include "Application.h"
#include "PopupMenu.h"
#include "RunTime.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;
using plat::test::Pump;
using plat::test::WaitFor;

TEST(FrameTimer, TicksEvery33MsOnlyWhileEnabledAndActive) {
    // The timer only ticks while the application is active, so each test forces that state first.
    plat::test::MakeActive();
    FrameTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    EXPECT_FALSE(timer.Running());
    // Pumping while still disabled shows that OnTimer is not called before SetEnabled(true).
    Pump(100);
    EXPECT_EQ(ticks, 0);

    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    Pump(500);
    // About 15 in 500 ms; a loaded machine may lose a few.
    EXPECT_GE(ticks, 8);
    // 500 / 33 is about 15.2, so 16 leaves one tick of slack for timing rounding, and 8 allows a
    // loaded machine to drop some.
    EXPECT_LE(ticks, 16);

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    // The count is taken right after disabling, so any tick during the next 100 ms would show up
    // as a difference.
    const int stopped = ticks;
    Pump(100);
    EXPECT_EQ(ticks, stopped);
}

TEST(FrameTimer, PausedWhileTheApplicationIsInactive) {
    plat::test::MakeActive();
    FrameTimer timer;
    timer.SetEnabled(true);
    // ASSERT rather than EXPECT, because if inactivity cannot be forced, the Running checks that
    // follow prove nothing.
    ASSERT_TRUE(plat::test::MakeInactive());
    EXPECT_FALSE(timer.Running());
    plat::test::MakeActive();
    // The timer resumes when the application becomes active again, without another SetEnabled
    // call, because the enabled flag itself was never cleared.
    EXPECT_TRUE(timer.Running());
}

TEST(FrameTimer, KeepsTickingInsideAModalDialog) {
    plat::test::MakeActive();
    FrameTimer timer;
    int ticks = 0, ticksInDialog = 0;
    QDialog dialog;
    timer.OnTimer = [&] {
        ++ticks;
        if (dialog.isVisible()) ++ticksInDialog;
    };
    timer.SetEnabled(true);
    // The single shot is parented to the dialog and accepts it after 400 ms, which makes exec
    // below return.
    QTimer::singleShot(400, &dialog, &QDialog::accept);
    dialog.exec();
    // Our own dialog is not a deactivation.
    EXPECT_TRUE(Application::Instance().IsActive());
    // 400 ms at 33 ms is about 12 ticks; 6 shows that ticks kept coming inside the dialog's own
    // loop while allowing for lost ones.
    EXPECT_GE(ticksInDialog, 6);
    EXPECT_TRUE(timer.Running());
}

TEST(FrameTimer, StoppedWhileAPopupMenuIsOpen) {
    plat::test::MakeActive();
    FrameTimer timer;
    PopupMenu popup;
    int ticks = 0, ticksInPopup = 0, clicks = 0, ticksBeforeClick = -1;
    // This starts true, so the later EXPECT_FALSE proves the check ran inside the popup and found
    // the timer stopped.
    bool timerRanInPopup = true;
    popup.Add("MenuItem1", 1, "A", false, [&](PopupItem&) {
        ++clicks;
        ticksBeforeClick = ticks;
    });
    timer.OnTimer = [&] {
        ++ticks;
        if (popup.IsOpen()) ++ticksInPopup;
    };
    timer.SetEnabled(true);
    Pump(100);
    ASSERT_GT(ticks, 0);
    // This fires from inside the popup's blocking loop, about 400 ms after Popup is called. It
    // picks the first item and presses Return.
    QTimer::singleShot(400, [&] {
        timerRanInPopup = timer.Running();
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->setActiveAction(popup.Item(0).Action());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const int ticksBefore = ticks;
    // Popup blocks until the menu closes, so the checks below see the state just after closing.
    popup.Popup(100, 100);
    EXPECT_EQ(ticksInPopup, 0);
    // Not a single tick happened between opening and closing the popup.
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_FALSE(timerRanInPopup);
    // Ticks again once it has closed; the click comes from the event loop.
    EXPECT_TRUE(timer.Running());
    EXPECT_EQ(clicks, 0);
    // WaitFor pumps the loop until the queued click callback has run exactly once.
    ASSERT_TRUE(WaitFor([&] { return clicks == 1; }));
    // Ticks resume after the popup, which shows that closing restarted the timer.
    ASSERT_TRUE(WaitFor([&] { return ticks > ticksBefore; }));
}

TEST(FrameTimer, AnErrorEndsTheTickAndTheNextOneRuns) {
    plat::test::MakeActive();
    FrameTimer timer;
    int ticks = 0, boxes = 0, ticksDuringBox = 0;
    // SetErrorBoxHook returns the previous hook; it is restored at the end so later tests show
    // errors the usual way.
    auto old = Application::Instance().SetErrorBoxHook([&](const std::string& text) {
        ++boxes;
        EXPECT_EQ(text, "Picture \"Sun\" not found");
        // The box is modal: ticks wait for it.
        const int before = ticks;
        // Pumping inside the hook acts as the box's modal loop; any tick that ran here would raise
        // ticksDuringBox.
        Pump(150);
        ticksDuringBox += ticks - before;
    });
    timer.OnTimer = [&] {
        // Only the second tick throws. The timer catches the exception and passes its message to
        // the error-box hook.
        if (++ticks == 2) throw ECorvelaError("Picture \"Sun\" not found");
    };
    timer.SetEnabled(true);
    // Reaching 5 ticks shows the timer carried on after the failed tick.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 5; }));
    Application::Instance().SetErrorBoxHook(std::move(old));
    EXPECT_EQ(boxes, 1);
    // Exactly one box was shown, and no tick ran while it was up.
    EXPECT_EQ(ticksDuringBox, 0);
}

TEST(FrameTimer, ATickNeverStartsInsideAnother) {
    plat::test::MakeActive();
    FrameTimer timer;
    int depth = 0, maxDepth = 0, ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // 200 ms of nested pumping would allow about six ticks if ticks could re-enter; maxDepth
        // stays 1 only if no tick starts while this one is running.
        if (ticks == 1) Pump(200); // a nested event loop inside a tick
        --depth;
    };
    timer.SetEnabled(true);
    // Waiting for three ticks shows that ticking resumes once the long first tick returns.
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(maxDepth, 1);
}

// Add takes an object name, a tag, a caption in the CP936 encoding, an initial checked flag and a
// click callback. Tags are kept as given rather than renumbered.
TEST(PopupMenu, ItemsTagsChecksSeparatorsAndCaptions) {
    QWidget form;
    PopupMenu popup(&form);
    std::vector<int> clickedTags;
    auto click = [&](PopupItem& item) {
        clickedTags.push_back(item.Tag());
        if (item.Tag() == 3) item.SetChecked(!item.Checked()); // a check-style item
    };
    // "星座" and "显示" as CP936; tags keep their numbers across a gap.
    popup.Add("MenuItem1", 1, "\xD0\xC7\xD7\xF9", false, click);
    // A caption of "-" turns the item into a separator, both on the QAction and on the PopupItem.
    popup.Add("MenuItem2", 2, "-", false, click);
    popup.Add("MenuItem3", 3, "\xCF\xD4\xCA\xBE", true, click);
    popup.Add("MenuItem5", 5, "E&xit", false, click);
    // Count is four because items are counted by position; tag 4 is simply absent.
    ASSERT_EQ(popup.Count(), 4);
    QList<QAction*> actions = popup.Menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("星座"));
    EXPECT_EQ(actions[0]->objectName(), "MenuItem1");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_TRUE(popup.Item(1).IsSeparator());
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[0]->isChecked());
    // Item indexes by position, so index 3 holds the item whose tag is 5.
    EXPECT_EQ(popup.Item(3).Tag(), 5);

    // The first caption is rewritten before a popup.
    popup.Item(0).SetCaption("\xB0\xD7\xD1\xF2\xD7\xF9"); // 白羊座
    // SetCaption updates the QAction text immediately (decoded to Unicode), while Caption still
    // returns the original CP936 bytes.
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("白羊座"));
    EXPECT_EQ(popup.Item(0).Caption(), "\xB0\xD7\xD1\xF2\xD7\xF9");

    // choose schedules a 50 ms callback that picks item index and presses Return, then opens the
    // popup at (120, 80). The Pump afterwards lets the queued click callback run.
    auto choose = [&](int index) {
        // index is copied into the deferred lambda.
        QTimer::singleShot(50, [&, index] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // Opened where asked.
            EXPECT_LE((menu->pos() - QPoint(120, 80)).manhattanLength(), 1);
            menu->setActiveAction(popup.Item(index).Action());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        popup.Popup(120, 80);
        Pump(50);
    };
    choose(2);
    // Index 2 has tag 3, whose callback toggles the check, so the item that started checked is now
    // unchecked on both the item and its action.
    ASSERT_EQ(clickedTags, (std::vector<int>{3}));
    EXPECT_FALSE(popup.Item(2).Checked());
    EXPECT_FALSE(actions[2]->isChecked());
    choose(2);
    // A second choice toggles the check back on.
    EXPECT_TRUE(popup.Item(2).Checked());
    EXPECT_TRUE(actions[2]->isChecked());
    // A plain item is not checked by clicking it.
    choose(0);
    EXPECT_EQ(clickedTags, (std::vector<int>{3, 3, 1}));
    EXPECT_FALSE(actions[0]->isChecked());

    // Closed without a choice: no click.
    QTimer::singleShot(50, [] {
        // Closing the active popup directly ends the menu without triggering any action.
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    popup.Popup(120, 80);
    Pump(50);
    EXPECT_EQ(clickedTags.size(), 3u);
    // PopupOpen is false again once a menu closes with no choice.
    EXPECT_FALSE(Application::Instance().PopupOpen());
}

TEST(FrameTimer, PopupFromATickThenADialogFromItsItem) {
    // As the frame loop does it: a tick opens the popup; the chosen item
    // opens a modal dialog, behind which the ticks go on.
    plat::test::MakeActive();
    FrameTimer timer;
    PopupMenu popup;
    QDialog dialog;
    int ticks = 0, ticksInDialog = 0;
    // This starts true, so false proves the item callback ran after the tick that opened the popup
    // had returned.
    bool inTick = false, clickedInsideTick = true;
    popup.Add("MenuItem1", 1, "Story", false, [&](PopupItem&) {
        clickedInsideTick = inTick;
        QTimer::singleShot(400, &dialog, &QDialog::accept);
        dialog.exec();
    });
    timer.OnTimer = [&] {
        inTick = true;
        ++ticks;
        if (dialog.isVisible()) ++ticksInDialog;
        // The third tick opens the popup from within OnTimer. Popup blocks there until the single
        // shot chooses the item 100 ms later.
        if (ticks == 3) {
            QTimer::singleShot(100, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                menu->setActiveAction(popup.Item(0).Action());
                QTest::keyClick(menu, Qt::Key_Return);
            });
            popup.Popup(10, 10);
        }
        inTick = false;
    };
    timer.SetEnabled(true);
    // Six ticks while the dialog is visible show the timer running behind a dialog that was opened
    // from a menu item.
    ASSERT_TRUE(WaitFor([&] { return ticksInDialog >= 6; }));
    EXPECT_FALSE(clickedInsideTick);
}
