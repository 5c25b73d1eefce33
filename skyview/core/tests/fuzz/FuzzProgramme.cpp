// An astronomy programme (.shw), then what plays it: the star tool's
// preview of its header, the programme started as the star tool starts it,
// played forward to its end with the time, view and place moving, stepped
// back and forward by hand, played backward, and stopped. The input is the
// file.
#include "FuzzSky.h"

#include "UnitLecture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::Put("天文节目/fuzz.shw", data, size);
    TFormSky& f = fuzz::Start();
    fuzz::ShowStarTool();
    // "fuzz.shw" as the star tool names it: CP936, without the folder.
    fuzz::Dialogs().Choice = {1, "fuzz.shw", 0};
    f.DoCommand(cmdStarTool);
    f.DoCommand(cmdPlay);
    fuzz::Ticks(80);
    f.DoCommand(cmdStop);
    for (int k = 0; k < 3; ++k) {
        f.DoCommand(cmdStepBackward);
        fuzz::Ticks(2);
    }
    f.DoCommand(cmdStepForward);
    fuzz::Ticks(2);
    f.DoCommand(cmdPlayBackward);
    fuzz::Ticks(20);
    f.DoCommand(cmdStop);
    fuzz::Ticks(1);
    fuzz::Finish();
    return 0;
}
