// A picture collection file (.rxf), then what draws it: the file stands for
// both LoadImg.rxf and Messia2.rxf, the program starts over them and draws
// frames with the panel, the dials turned, the ground, hover pictures and
// the Sun and Moon; and every item read is drawn plainly, additively and
// turned, at sizes and places taken from its own fields. The input is the
// file.
#include "FuzzSky.h"

#include "PictureCollection.h"
#include "UnitStar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::Put("LoadImg.rxf", data, size);
    fuzz::Put("Messia2.rxf", data, size);
    TFormSky& f = fuzz::Start(true);
    TCorvela& m = *SkyModel;
    m.ViewAzimuth = 1.0;
    m.ViewAltitude = 0.1;
    f.RecomputeRequest = true;
    fuzz::Ticks(1);
    for (int32_t hover : {1, 42, 201, 202}) {
        f.HoverId = hover;
        f.HoverX = 300;
        f.HoverY = 200;
        fuzz::Ticks(1);
    }
    const TPictureCollection& list = f.DXImageList;
    for (int i = 0; i < list.Count(); ++i) {
        const TPictureCollectionItem& item = list.Items(i);
        const int w = item.PatternWidth(), h = item.PatternHeight();
        for (int pattern : {0, item.PatternCount() - 1, item.PatternCount()}) {
            item.Draw(f.BackSurface, 800 - w / 2, 600 - h / 2, pattern);
            item.DrawAdd(f.BackSurface, TRect{-w, -h, 2 * w, 3 * h}, pattern, 200);
            item.DrawRotate(f.BackSurface, 400, 300, w * 2, h, pattern, 37 * i);
        }
    }
    fuzz::Finish();
    return 0;
}
