// Config.dat, the options and the shortcut-key table, then what uses them:
// every key of the table pressed (its button's look flipped, its command
// run), the story ticker at the stored speed, hover captions, and the
// observation settings dialog showing the options. The input is the file.
#include "FuzzSky.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::Put("Config.dat", data, size);
    TFormSky& f = fuzz::Start();
    fuzz::Ticks(1);
    fuzz::PressShortcutKeys();
    fuzz::Dialogs().Choice = {2, "", 1};
    f.DoCommand(cmdStarTool);
    f.DoCommand(cmdTogglePanel);
    f.FormMouseMove(400, 200);
    fuzz::Ticks(45);
    fuzz::ShowSettingsDialog();
    fuzz::Finish();
    fuzz::Restore("Config.dat");
    return 0;
}
