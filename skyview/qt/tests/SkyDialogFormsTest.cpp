/*
 * Tests the dialog forms that TSkyDialogForms creates. Each test queues its clicks on a zero-delay
 * timer so they run while the show call waits, then checks what the call returned and what it
 * changed. The star tool's find callback writes into a shared list. Settings reach the model only
 * on OK. Both form globals are null once the forms object is gone.
 */
#include "SkyDialogForms.h"
#include "DialogTestSupport.h"
#include "UnitConfig.h"
#include "UnitStarTool.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

using namespace dlgtest;

namespace {

// RecordFind appends each id and go-to flag here; it is cleared before the first show so the count
// starts at zero.
std::vector<std::pair<int32_t, bool>> found;
void RecordFind(int32_t Id, bool GoTo) {
    found.emplace_back(Id, GoTo);
}

class SkyDialogForms : public DialogTest {};

TEST_F(SkyDialogForms, StarToolAnswersTheDispatcherAndCallsItsFindCallback) {
    TSkyDialogForms forms;
    forms.CreateDialogs();
    ASSERT_NE(FormStarTool, nullptr);
    found.clear();
    // With a zero delay the lambda runs only after ShowStarTool has opened the form, so the clicks
    // reach the open dialog.
    QTimer::singleShot(0, [] {
        Click(FormStarTool->RadioButtonMove); // chooses the Sun
        FormStarTool->Button2Click();
        Click(FormStarTool->Button1);
    });
    TStarToolChoice choice = forms.ShowStarTool(RecordFind);
    EXPECT_EQ(choice.ToolResult, 2);
    EXPECT_EQ(choice.SelectedId, 101);
    EXPECT_TRUE(choice.ProgramName.empty());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], std::make_pair(101, true));

    // The same form next time, with its choices; no callback is no call.
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(FormStarTool->RadioButtonMove->isChecked());
        FormStarTool->Button2Click();
        Click(FormStarTool->Button6);
    });
    choice = forms.ShowStarTool(nullptr);
    EXPECT_EQ(choice.ToolResult, 0);
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(SkyDialogForms, SettingsAreAppliedOnOkOnly) {
    TSkyDialogForms forms;
    forms.CreateDialogs();
    ASSERT_NE(FormConfig, nullptr);
    QTimer::singleShot(0, [] {
        FormConfig->EditYear->setText(U("2011"));
        // Button2 closes without applying, so Year keeps its starting value of 2002.
        Click(FormConfig->Button2);
    });
    forms.ShowConfig();
    EXPECT_EQ(SkyModel->Year, 2002);
    QTimer::singleShot(0, [] {
        FormConfig->EditYear->setText(U("2011"));
        Click(FormConfig->Button1);
    });
    forms.ShowConfig();
    EXPECT_EQ(SkyModel->Year, 2011);
}

TEST_F(SkyDialogForms, FormsOwnedByAWindowMayGoWithIt) {
    auto* owner = new QWidget;
    {
        TSkyDialogForms forms;
        forms.CreateDialogs(owner);
        EXPECT_EQ(FormConfig->parentWidget(), owner);
        // The owner is deleted before either show; both shows must still return, the star tool
        // with result 0.
        delete owner;
        forms.ShowConfig();
        EXPECT_EQ(forms.ShowStarTool(RecordFind).ToolResult, 0);
    }
    EXPECT_EQ(FormConfig, nullptr);
    EXPECT_EQ(FormStarTool, nullptr);
}

} // namespace
