// The three record files of the screen layout, read without a layout text
// (as the files of an earlier run serve), then the layout used as the
// layout text's target uses it. The input holds the three files:
//   bytes 0..1  length of Scene.dat,   bytes 2..3  length of Section.dat
//   then Scene.dat, Section.dat, and Active.dat (the rest).
#include "FuzzSky.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::TBytes in(data, size);
    const size_t scene = in.U16(), section = in.U16();
    const std::string_view files[] = {in.Take(scene), in.Take(section), in.Take(size)};
    const char* names[] = {"Scene.dat", "Section.dat", "Active.dat"};
    for (int i = 0; i < 3; ++i)
        fuzz::Put(names[i], reinterpret_cast<const uint8_t*>(files[i].data()), files[i].size());
    fuzz::Remove("资源文件/界面描述2.txt");
    fuzz::Start();
    fuzz::UseLayout();
    fuzz::Finish();
    fuzz::Restore("资源文件/界面描述2.txt");
    return 0;
}
