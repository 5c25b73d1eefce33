// CityInfo.dat, the city list, then what uses it: each city taken as the
// observer's place (the status line names it, the sky is recomputed for
// it), and the observation settings dialog listing countries and cities.
// The input is the file.
#include "FuzzSky.h"

#include "UnitCity.h"
#include "UnitConfig.h"
#include "UnitStar.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    fuzz::Put("CityInfo.dat", data, size);
    fuzz::Start();
    TCorvela& m = *SkyModel;
    const int32_t last = CityCount;
    for (int32_t n : {1, 2, last / 2, last - 1, last}) {
        if (n < 1 || n > CityCount) continue;
        // As the settings dialog applies a chosen city.
        const TCityRecord& c = Cities[n];
        m.City = n;
        m.Latitude = c.Latitude;
        m.Longitude = c.Longitude;
        m.TimeZone = c.TimeZone;
        FormSky->RecomputeRequest = true;
        fuzz::Ticks(1);
    }
    // A city number beyond the list, as a stored setting may hold.
    m.City = CityCount + 1;
    fuzz::Ticks(1);
    fuzz::ShowSettingsDialog();
    fuzz::Finish();
    fuzz::Restore("CityInfo.dat");
    return 0;
}
