// StarData.dat, the sky catalogue, then what uses it: recomputes and frames
// with every name and line shown, constellation picks by a click in the
// sky, hovering, the star tool's object list, and its find with the go-to
// animation.
//
// The catalogue is a megabyte whose tables lie far apart, so an input
// describes a file rather than holding it:
//   byte 0      bit 0: start from the bundled catalogue, else from zeros
//   bytes 1..4  file length, taken modulo 1,028,800 + 4,096
//   then, to the end, patches: offset (4 bytes, modulo the length), count
//   n (1 byte), n bytes written there (cut at the end of the file).
#include "FuzzSky.h"

#include "UnitStar.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kCatalogueSize = 1028800;

std::vector<uint8_t> Catalogue(fuzz::TBytes& in) {
    const bool bundled = in.Byte() & 1;
    const size_t length = in.U32() % (kCatalogueSize + 4096);
    std::vector<uint8_t> file(length, 0);
    if (bundled) {
        const std::vector<uint8_t>& b = fuzz::Bundled("StarData.dat");
        std::copy_n(b.begin(), std::min(length, b.size()), file.begin());
    }
    while (!in.AtEnd() && length > 0) {
        const size_t at = in.U32() % length;
        const std::string_view bytes = in.Take(in.Byte());
        std::memcpy(file.data() + at, bytes.data(), std::min(bytes.size(), length - at));
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::TBytes in(data, size);
    fuzz::Put("StarData.dat", Catalogue(in));
    TFormSky& f = fuzz::Start();
    TCorvela& m = *SkyModel;

    fuzz::Ticks(1);
    m.DisplayFlags = dfConstName | dfAlphaBetName | dfStarName | dfSunName | dfMessierName |
                     dfOfficeName | dfNet | dfEcliptic | dfMilkWay | dfConst | dfOffice | dfGround;
    for (double altitude : {0.2, 1.2}) {
        m.ViewAltitude = altitude;
        f.RecomputeRequest = true;
        fuzz::Ticks(1);
    }
    // Picks in the sky (the popup is asked for, then not opened), and hovers.
    for (int x : {150, 400, 650}) {
        fuzz::Click(x, 150, 1);
        f.FormMouseMove(x, 300);
    }
    fuzz::Ticks(1);
    fuzz::ShowStarTool();
    // Find objects through the star tool: constellation, body, asterism and
    // deep-sky ids, the first animated.
    bool first = true;
    for (int32_t id : {1, 60, 99, 103, 201, 600, 1001, 1100}) {
        fuzz::Dialogs().Choice = {2, "", id};
        f.DoCommand(cmdStarTool);
        if (first) {
            f.DoCommand(cmdPlay);
            fuzz::Ticks(40);
            first = false;
        }
        fuzz::Ticks(1);
    }
    fuzz::Finish();
    return 0;
}
