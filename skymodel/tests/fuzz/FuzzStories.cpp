// StoryAll.dat, the constellation stories, then what shows them: stories
// chosen through the star tool and by a click in the sky, in both
// languages, scrolled line by line, run as a ticker with the panel down.
// The input is the file.
#include "FuzzSky.h"

#include "UnitGlobalParm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::Put("StoryAll.dat", data, size);
    TFormSky& f = fuzz::Start();
    UseSubtitles = true;
    for (int32_t id : {1, 2, 50, 99}) {
        fuzz::Dialogs().Choice = {2, "", id};
        f.DoCommand(cmdStarTool);
        fuzz::Ticks(1);
        for (int k = 0; k < 3; ++k) f.DoCommand(cmdStoryLineDown);
        f.DoCommand(cmdStoryLineUp);
        fuzz::Ticks(1);
    }
    fuzz::Click(400, 150);
    f.DoCommand(cmdLanguage);
    fuzz::Ticks(1);
    // The panel slides down; the story runs as a ticker.
    f.DoCommand(cmdTogglePanel);
    fuzz::Ticks(60);
    fuzz::Finish();
    return 0;
}
