/*
 * Owns the splash and the four dialogs through QPointer members and also stores each in its global
 * form pointer, so both reach the same object. Every Show call checks its pointer first, so a form
 * that failed to build, or that its owner window has already destroyed, is skipped. The splash is
 * freed early by CloseLogo and the rest in the destructor.
 */
#include "SkyDialogForms.h"

#include "Application.h"
#include "UnitAbout.h"
#include "UnitConfig.h"
#include "UnitHelp.h"
#include "UnitLogo.h"
#include "UnitStarTool.h"

TSkyDialogForms::TSkyDialogForms() {
    logo_ = FormLogo = new TFormLogo();
}

TSkyDialogForms::~TSkyDialogForms() {
    // An owner window may have taken them with it already.
    delete help_.data();
    delete starTool_.data();
    delete config_.data();
    delete about_.data();
    delete logo_.data();
    FormHelp = nullptr;
    FormStarTool = nullptr;
    FormConfig = nullptr;
    FormAbout = nullptr;
    FormLogo = nullptr;
}

void TSkyDialogForms::CreateDialogs(QWidget* owner) {
    // A form that fails is reported and start-up goes on with the next.
    plat::Guard([&] { about_ = FormAbout = new TFormAbout(owner); });
    plat::Guard([&] { config_ = FormConfig = new TFormConfig(owner); });
    plat::Guard([&] { starTool_ = FormStarTool = new TFormStarTool(owner); });
    // Reads the manual's headings now.
    plat::Guard([&] { help_ = FormHelp = new TFormHelp(owner); });
}

void TSkyDialogForms::ShowLogo() {
    if (logo_) logo_->ShowAndPaint();
}

void TSkyDialogForms::CloseLogo() {
    if (!logo_) return;
    logo_->close();
    // After this delete logo_ reads null, so later ShowLogo and CloseLogo calls do nothing.
    delete logo_.data();
    FormLogo = nullptr;
}

void TSkyDialogForms::ShowAbout() {
    if (about_) about_->Execute();
}

void TSkyDialogForms::ShowConfig() {
    if (config_) config_->Execute();
}

TStarToolChoice TSkyDialogForms::ShowStarTool(TFindProc FindProc) {
    TStarToolChoice choice;
    // Without a star tool the default-constructed choice goes back to the dispatcher.
    if (!starTool_) return choice;
    starTool_->FindProc = FindProc;
    starTool_->Execute();
    choice.ToolResult = starTool_->ToolResult;
    choice.ProgramName = starTool_->ProgramName;
    choice.SelectedId = starTool_->SelectedId;
    return choice;
}

void TSkyDialogForms::ShowHelp() {
    if (help_) help_->Execute();
}
