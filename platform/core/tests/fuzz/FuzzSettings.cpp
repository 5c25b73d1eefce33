// The observation settings in the per-user store, as the file of the key
// "\Software\Corvela\", then what uses them: the show handler reads them
// (rewriting a key it cannot read whole), the sky is recomputed and drawn
// for the place, the settings dialog shows it, and a save and a fresh read
// give the same place back. The input is the key's file.
#include "FuzzSky.h"

#include "SettingsStore.h"
#include "UnitStar.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const std::filesystem::path key = rtl::SettingsFolder() / "Software" / "Corvela.key";
    std::filesystem::create_directories(key.parent_path());
    fuzz::Put(key.string(), data, size);
    fuzz::Start();
    TCorvela& m = *SkyModel;
    fuzz::Ticks(1);
    double lat = 0, lon = 0;
    int32_t city = 0, zone = 0;
    m.ReadLocation(lat, lon, city, zone);
    fuzz::ShowSettingsDialog();

    m.SaveSettings();
    TCorvela again;
    again.LoadSettings();
    if (again.Latitude != m.Latitude || again.Longitude != m.Longitude ||
        again.TimeZone != m.TimeZone || again.City != m.City ||
        again.Mode1 != static_cast<int32_t>(m.Mode1))
        std::abort(); // a save must give back what it saved
    fuzz::Finish();
    return 0;
}
