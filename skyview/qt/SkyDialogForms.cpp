#include "SkyDialogForms.h"

#include "UnitConfig.h"
#include "UnitStarTool.h"

TSkyDialogForms::TSkyDialogForms(QWidget* owner) {
    config_ = FormConfig = new TFormConfig(owner);
    starTool_ = FormStarTool = new TFormStarTool(owner);
}

TSkyDialogForms::~TSkyDialogForms() {
    // An owner window may have taken them with it already.
    delete starTool_.data();
    delete config_.data();
    FormStarTool = nullptr;
    FormConfig = nullptr;
}

void TSkyDialogForms::ShowConfig() {
    if (config_) config_->Execute();
}

TStarToolChoice TSkyDialogForms::ShowStarTool(TFindProc FindProc) {
    TStarToolChoice choice;
    if (!starTool_) return choice;
    starTool_->FindProc = FindProc;
    starTool_->Execute();
    choice.ToolResult = starTool_->ToolResult;
    choice.ProgramName = starTool_->ProgramName;
    choice.SelectedId = starTool_->SelectedId;
    return choice;
}
