// The sky view's own dialogs behind the main form's dialog interface: the
// observation settings and the star tool. Making the object makes both
// forms (FormConfig, FormStarTool) once; they live, with their lists and
// choices, until it is destroyed. The splash, about and help forms are not
// here: a program that has them derives from this class and adds them.
#pragma once

#include "SkyDialogs.h"

#include <QPointer>

class QWidget;
class TFormConfig;
class TFormStarTool;

class TSkyDialogForms : public TSkyDialogs {
public:
    explicit TSkyDialogForms(QWidget* owner = nullptr);
    ~TSkyDialogForms() override;
    TSkyDialogForms(const TSkyDialogForms&) = delete;
    TSkyDialogForms& operator=(const TSkyDialogForms&) = delete;

    // Command 103: the settings dialog, modally; OK has applied it.
    void ShowConfig() override;
    // Command 106: the star tool with the sky view's find callback, modally;
    // its answer for the dispatcher.
    TStarToolChoice ShowStarTool(TFindProc FindProc) override;

private:
    QPointer<TFormConfig> config_;
    QPointer<TFormStarTool> starTool_;
};
