// The screen layout text, compiled into its three record files and read
// back, then what uses the layout: the mouse over the view, a click on
// every button, a drag over every slider, frames with the panel up and
// down. The input is the text.
#include "FuzzSky.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    // Record files of an earlier input must not stand in for this one's.
    for (const char* f : {"Scene.dat", "Section.dat", "Active.dat"}) fuzz::Remove(f);
    fuzz::Put("资源文件/界面描述2.txt", data, size);
    fuzz::Start();
    fuzz::UseLayout();
    fuzz::Finish();
    return 0;
}
