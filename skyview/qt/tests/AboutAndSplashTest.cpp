// The about box on its own, and the program's forms as the planetarium
// makes them: the splash up while the main form is created and gone at the
// first frame tick, and the about and help commands reaching their dialogs
// from the keyboard and the screen buttons.
#include "DialogTestSupport.h"
#include "SkyDialogForms.h"
#include "SkyFormFixture.h"
#include "UnitAbout.h"
#include "UnitHelp.h"
#include "UnitLogo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

namespace {

// Runs action on the modal dialog once it is open; true when it was the
// expected one and it closed. Waits for the dialog, since opening it may
// take events of its own first (a mouse move before the click).
bool WhileModal(QWidget* expected, const std::function<void(QWidget*)>& action,
                const std::function<void()>& open) {
    bool seen = false;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && clock.elapsed() < 5000) return;
        poll.stop();
        seen = w == expected;
        if (w) action(w);
    });
    poll.start(5);
    open();
    return seen && !expected->isVisible();
}

class About : public dlgtest::DialogTest {};

TEST_F(About, ShowsTheLogoAndClosesWithEnterOrTheCloseButton) {
    TFormAbout f;
    ASSERT_FALSE(f.Image1->pixmap().isNull());
    EXPECT_EQ(f.Image1->geometry(), QRect(24, 24, 121, 166));
    EXPECT_TRUE(f.Edit1->isReadOnly());
    EXPECT_TRUE(f.Edit2->isReadOnly());

    EXPECT_TRUE(WhileModal(
        &f, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, [&] { f.Execute(); }));
    EXPECT_TRUE(WhileModal(
        &f, [&](QWidget*) { dlgtest::Click(f.Button1); }, [&] { f.Execute(); }));
    // Enter also closes it from an address box, which only shows its text.
    EXPECT_TRUE(WhileModal(
        &f,
        [&](QWidget*) {
            QTest::mouseClick(f.Edit1, Qt::LeftButton);
            QTest::keyClick(f.Edit1, Qt::Key_Return);
        },
        [&] { f.Execute(); }));
}

class ProgramForms : public SkyFormTest {
protected:
    std::vector<std::string> BundledFiles() const override {
        auto files = SkyFormTest::BundledFiles();
        files.push_back("帮助.txt");
        return files;
    }
    void SetUp() override {
        // As the program block does: the splash first, then the main form.
        forms_.emplace();
        SkyDialogs = &*forms_;
        SkyFormTest::SetUp();
        runtimeDir_.emplace("XDG_RUNTIME_DIR", dir_.string());
    }
    void TearDown() override {
        SkyFormTest::TearDown();
        forms_.reset();
        runtimeDir_.reset();
    }
    std::optional<TSkyDialogForms> forms_;
    std::optional<testsupport::ScopedEnv> runtimeDir_;
};

TEST_F(ProgramForms, SplashIsUpBeforeTheFirstTickAndGoneAfterIt) {
    QPointer<TFormLogo> logo = FormLogo;
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->isVisible());
    EXPECT_TRUE(logo->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(logo->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(logo->size(), QSize(430, 264));
    EXPECT_EQ(logo->Image1->pixmap().size(), QSize(420, 253));

    forms_->CreateDialogs(Form().DXDraw.get());
    plat::SkyWindow& w = *Form().DXDraw;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    plat::Application::Instance().HandleApplicationState(Qt::ApplicationActive);
    EXPECT_TRUE(logo->isVisible()); // showing the sky is not yet a tick
    Form().DXTimer1Timer();
    EXPECT_EQ(FormLogo, nullptr);
    EXPECT_TRUE(logo.isNull());
    Form().DXTimer1Timer(); // later ticks find no splash
}

TEST_F(ProgramForms, AboutKeyAndHelpButtonOpenTheirDialogs) {
    forms_->CreateDialogs(Form().DXDraw.get());
    ASSERT_NE(FormAbout, nullptr);
    ASSERT_NE(FormHelp, nullptr);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
    // The shipped manual's tree, read at start-up.
    ASSERT_GT(FormHelp->TreeView1->topLevelItemCount(), 5);
    EXPECT_EQ(FormHelp->TreeView1->topLevelItem(0)->text(0), QStringLiteral("欢迎使用Qorvane"));

    plat::SkyWindow& w = *Form().DXDraw;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Form().DXTimer1Timer();

    EXPECT_TRUE(WhileModal(
        FormAbout, [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); },
        [&] { QTest::keyClick(&w, Qt::Key_B); }));

    // The "?" button at the top of the panel, pressed and released.
    QString firstText;
    EXPECT_TRUE(WhileModal(
        FormHelp,
        [&](QWidget* d) {
            firstText = FormHelp->Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0);
            d->close();
        },
        [&] {
            QTest::mouseMove(&w, QPoint(652, 450));
            QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(652, 450));
        }));
    EXPECT_EQ(firstText, QStringLiteral("欢迎使用Qorvane"));
}

} // namespace
