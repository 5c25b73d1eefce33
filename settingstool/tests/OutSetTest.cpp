/*
 * Drives the settings tool's main window through its three menu items as a user would. It checks
 * that each item opens its dialog modally, that the readme viewer shows the file beside the
 * program and frees itself on closing, and that a missing or unreadable readme leaves no viewer
 * behind. The OutSet fixture builds the window and its two dialogs over the globals that ToolTest
 * resets. Pick arms a zero-delay timer before triggering an item, so each check runs inside the
 * opened window's own event loop. A last test starts the tool's units against an unreadable city
 * list.
 */
#include "ShowText.h"
#include "ToolTestSupport.h"
#include "UnitOutSet.h"
#include "UnitShortSet.h"

#include <QApplication>
#include <QFontInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

using namespace tooltest;

namespace {

// The main window with its two dialogs, made as the program makes them.
class OutSet : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        FormOutSet = new TFormOutSet();
        FormCityTool = new TFormCityTool(FormOutSet);
        FormShortSet = new TFormShortSet(FormOutSet);
        // Set after construction so each test's readme is looked for in its own temporary folder
        // rather than beside the test binary.
        FormOutSet->ProgramFolder = programFolder.path();
    }
    void TearDown() override {
        // The dialogs were made with FormOutSet as their owner, so only FormOutSet is deleted. The
        // other two pointers are merely cleared so no later test reaches a freed dialog.
        delete FormOutSet;
        FormOutSet = nullptr;
        FormCityTool = nullptr;
        FormShortSet = nullptr;
        ToolTest::TearDown();
    }
    void WriteReadme(const std::string& gb) {
        testsupport::WriteBytes(programFolder.path() / "readme.txt",
                                std::vector<uint8_t>(gb.begin(), gb.end()));
    }
    // Picks the menu item; `whileOpen` runs once the window it opens shows.
    static void Pick(QAction* item, std::function<void()> whileOpen) {
        bool ran = false;
        // A zero-delay timer fires only once events are processed, which here happens inside the
        // modal loop that trigger starts. If the item returns without anything spinning events,
        // ran stays false and the expectation below reports it.
        QTimer::singleShot(0, [&] {
            whileOpen();
            ran = true;
        });
        item->trigger();
        EXPECT_TRUE(ran);
    }

    testsupport::TempFolder programFolder{"tool-program"};
};

TEST_F(OutSet, MainWindowIsAMenuOfThreeItems) {
    EXPECT_EQ(FormOutSet->windowTitle(), U("Qorvane设置工具"));
    EXPECT_EQ(FormOutSet->size(), QSize(696, 480));
    EXPECT_EQ(FormOutSet->font().family(), U("MS Sans Serif"));
    EXPECT_EQ(FormOutSet->font().pointSize(), 8);
    QStringList items;
    for (QAction* a : FormOutSet->menuBar()->actions()) {
        items << a->text();
        EXPECT_EQ(a->menu(), nullptr) << "no submenus";
    }
    EXPECT_EQ(items, (QStringList{U("快捷键设置"), U("城市信息维护"), U("Readme")}));

    // A window made without the fixture's override shows where the readme is looked for by
    // default.
    TFormOutSet fresh;
    EXPECT_EQ(fresh.ProgramFolder, QCoreApplication::applicationDirPath().toStdString())
        << "the readme is looked for beside the program";
}

TEST_F(OutSet, TheMenuItemsOpenTheDialogsModally) {
    Pick(FormOutSet->N1, [] {
        EXPECT_EQ(QApplication::activeModalWidget(), FormShortSet);
        EXPECT_EQ(FormShortSet->ListView1->topLevelItemCount(), 12);
        // Closing the dialog is what ends its modal loop and lets Pick return.
        FormShortSet->Button1->click();
    });
    Pick(FormOutSet->N2, [] {
        EXPECT_EQ(QApplication::activeModalWidget(), FormCityTool);
        FormCityTool->Button1->click();
    });
    EXPECT_FALSE(FormShortSet->isVisible());
    EXPECT_FALSE(FormCityTool->isVisible());
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(OutSet, ReadmeBesideTheProgramAndDataInTheWorkingFolder) {
    // CR LF, LF and CR line ends all make lines; the bytes are GB2312.
    WriteReadme(Gb("第一行\r\n第二行\nthird\rlast"));
    Pick(FormOutSet->Readme1, [this] {
        ASSERT_NE(FormShowText, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), FormShowText);
        EXPECT_EQ(FormShowText->windowTitle(),
                  QString::fromStdString((programFolder.path() / "readme.txt").string()));
        // Each of the three kinds of line end becomes one newline, and the GB2312 bytes come out
        // as the same Chinese text.
        EXPECT_EQ(FormShowText->Memo1->toPlainText(), U("第一行\n第二行\nthird\nlast"));
        EXPECT_TRUE(FormShowText->Memo1->isReadOnly());
        FormShowText->Button1->click();
    });
    // The viewer clears the global pointer once it is closed.
    EXPECT_EQ(FormShowText, nullptr);

    // The key dialog saves into the working folder, not the program's.
    Pick(FormOutSet->N1, [] {
        FormShortSet->Button2->click();
        FormShortSet->Button1->click();
    });
    // folder is ToolTest's working folder, the one relative names such as Config.dat resolve
    // against.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Config.dat"));
    EXPECT_FALSE(std::filesystem::exists(programFolder.path() / "Config.dat"));
}

TEST_F(OutSet, EachReadmeClickShowsANewViewerReleasedOnClosing) {
    WriteReadme("readme");
    // A QPointer turns null when its widget is destroyed, so these show whether each viewer was
    // really freed and not just hidden.
    QPointer<TFormShowText> first, second;
    Pick(FormOutSet->Readme1, [&] {
        first = FormShowText;
        FormShowText->Button1->click();
    });
    EXPECT_TRUE(first.isNull()) << "released on closing";
    Pick(FormOutSet->Readme1, [&] {
        second = FormShowText;
        EXPECT_NE(second, nullptr);
        FormShowText->Button1->click();
    });
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(FormShowText, nullptr);
    // After the second close, no viewer of any kind may remain among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormShowText*>(w), nullptr);
}

TEST_F(OutSet, TheViewerClosesOnEnterAndEscapeAndKeepsItsButtonRight) {
    WriteReadme("readme");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        bool closed = false;
        Pick(FormOutSet->Readme1, [&] {
            TFormShowText* v = FormShowText;
            QTest::keyClick(v->Memo1, key);
            closed = !v->isVisible();
            // If the key did not close the viewer, reject ends the modal loop, so Pick returns and
            // the failure is reported instead of the test hanging.
            if (!closed) v->reject();
        });
        EXPECT_TRUE(closed) << key;
    }
    Pick(FormOutSet->Readme1, [] {
        TFormShowText* v = FormShowText;
        EXPECT_EQ(v->Button1->size(), QSize(75, 25));
        EXPECT_EQ(v->Panel1->height(), 41);
        for (int width : {696, 900, 400}) {
            v->resize(width, 480);
            QCoreApplication::processEvents();
            QPoint at = v->Button1->mapTo(v, QPoint(0, 0));
            // At each width the gap from the button's right edge to the window's stays 16, so the
            // button follows the right edge as the window is resized.
            EXPECT_EQ(v->width() - (at.x() + v->Button1->width()), 16) << width;
            EXPECT_EQ(at.y() - v->Panel1->y(), 8);
            // The panel's bottom is the window's bottom, so it stays docked at the foot.
            EXPECT_EQ(v->Panel1->y() + v->Panel1->height(), v->height());
        }
        v->reject();
    });
}

TEST_F(OutSet, AMissingReadmeDoesNothingAndAnUnreadableOneLeavesNoViewer) {
    bool opened = false;
    // Armed before the trigger. With no readme nothing modal runs, so the timer fires in the
    // processEvents below and finds no viewer.
    QTimer::singleShot(0, [&] {
        opened = FormShowText != nullptr;
        if (FormShowText) FormShowText->reject();
    });
    FormOutSet->Readme1->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(errors.messages.empty());

    // A folder named readme.txt exists yet cannot be read as a file, which takes the error path
    // rather than the missing-file one.
    std::filesystem::create_directory(programFolder.path() / "readme.txt");
    FormOutSet->Readme1->trigger();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(FormShowText, nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFormShowText*>(w), nullptr);
}

TEST_F(OutSet, TheBuiltReadmeIsGb2312AndDescribesTheTool) {
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(DRESTEL_README);
    ASSERT_FALSE(bytes.empty());
    const std::string gb(bytes.begin(), bytes.end());
    const std::string utf8 = rtl::Cp936ToUtf8(gb);
    EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << "no byte that is not GB2312";
    // Converting back must give the same bytes, showing nothing was lost in either direction.
    EXPECT_EQ(rtl::Utf8ToCp936(utf8), gb);
    for (const char* words :
         {"快捷键设置", "城市信息维护", "Readme", "Config.dat", "CityInfo.dat", "下一次启动"})
        EXPECT_NE(utf8.find(words), std::string::npos) << words;
}

TEST(ToolStartUp, AnUnreadableCityListIsReportedAndMarked) {
    testsupport::WorkFolder folder("tool-start");
    plat::test::ErrorBoxCapture errors;
    // This name is relative to the WorkFolder, which this test sets up itself because it has no
    // fixture.
    std::filesystem::create_directory("CityInfo.dat"); // exists, cannot be read
    CityCount = 0;
    // Cleared so the check below shows InitToolUnits still filled the key table even though the
    // city list failed.
    ShortcutKeys[1].Key = 0;
    InitToolUnits();
    EXPECT_TRUE(CityListUnreadable);
    EXPECT_EQ(CityCount, 0);
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(ShortcutKeys[1].Key, 82) << "the key table is set all the same";

    std::filesystem::remove("CityInfo.dat");
    TCityRecord c;
    c.City = "X";
    ByteWriter w;
    WriteCityRecord(w, c);
    WriteCityRecord(w, c);
    testsupport::WriteBytes("CityInfo.dat", w.data());
    // A second start-up with a readable two-record file clears the flag and counts both records.
    InitToolUnits();
    EXPECT_FALSE(CityListUnreadable);
    EXPECT_EQ(CityCount, 2);
    // Reset by hand, since no fixture TearDown runs for this test.
    CityCount = 0;
}

} // namespace
