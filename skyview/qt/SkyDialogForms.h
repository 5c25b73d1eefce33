// The sky view's own forms behind the main form's dialog interface. Making
// the object makes the splash (FormLogo), which the main form's creation
// shows; CreateDialogs then makes the four dialogs once, in start-up order:
// about (FormAbout), observation settings (FormConfig), star tool
// (FormStarTool) and help (FormHelp). They live, with their lists and
// choices, until the object or their owner window is destroyed.
#pragma once

#include "SkyDialogs.h"

#include <QPointer>

class QWidget;
class TFormAbout;
class TFormConfig;
class TFormHelp;
class TFormLogo;
class TFormStarTool;

class TSkyDialogForms : public TSkyDialogs {
public:
    TSkyDialogForms();
    ~TSkyDialogForms() override;
    TSkyDialogForms(const TSkyDialogForms&) = delete;
    TSkyDialogForms& operator=(const TSkyDialogForms&) = delete;

    // The dialogs, owned by owner; once, after the main form.
    void CreateDialogs(QWidget* owner = nullptr);

    // The splash: shown and painted at once; the first frame tick frees it.
    void ShowLogo() override;
    void CloseLogo() override;

    // Command 5: the about box, modally.
    void ShowAbout() override;
    // Command 103: the settings dialog, modally; OK has applied it.
    void ShowConfig() override;
    // Command 106: the star tool with the sky view's find callback, modally;
    // its answer for the dispatcher.
    TStarToolChoice ShowStarTool(TFindProc FindProc) override;
    // Command 301: the help viewer, modally.
    void ShowHelp() override;

private:
    QPointer<TFormLogo> logo_;
    QPointer<TFormAbout> about_;
    QPointer<TFormConfig> config_;
    QPointer<TFormStarTool> starTool_;
    QPointer<TFormHelp> help_;
};
