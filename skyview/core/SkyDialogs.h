// The forms the sky view opens besides itself: the splash shown during
// start-up and the four modal dialogs of the commands (about, observation
// settings, star tool, help). The main form reaches them only through this
// interface; each dialog is made once at start-up and keeps its state from
// one opening to the next. Until a program installs its dialogs, every
// member does nothing.
#pragma once

#include <cstdint>
#include <string>

// The star tool's find callback: takes the sky view to object Id, animated
// when GoTo is set.
using TFindProc = void (*)(int32_t Id, bool GoTo);

// What the star tool was closed with.
struct TStarToolChoice {
    int32_t ToolResult = 0;  // 0 cancelled, 1 programme, 2 find an object, 3 time flow
    std::string ProgramName; // result 1: file name in the programme folder, CP936
    int32_t SelectedId = 0;  // result 2: object id
};

class TSkyDialogs {
public:
    virtual ~TSkyDialogs() = default;

    // Splash: shown and painted at once; closed and freed by the first frame tick.
    virtual void ShowLogo() {}
    virtual void CloseLogo() {}

    // Each shows its dialog modally and returns when it closes.
    virtual void ShowAbout() {}
    virtual void ShowConfig() {}
    virtual TStarToolChoice ShowStarTool(TFindProc FindProc) {
        (void)FindProc;
        return {};
    }
    virtual void ShowHelp() {}
};

// The program's dialogs; nullptr until they exist, and then the commands
// that open them do nothing.
extern TSkyDialogs* SkyDialogs;
