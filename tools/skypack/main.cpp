// skypack <data/sky folder> <working folder>: writes StarData.dat,
// CityInfo.dat and Config.dat into the working folder and checks them.
#include "RunTime.h"
#include "SkyPack.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skypack <sources> <output folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        fs::path sources = fs::absolute(argv[1]);
        fs::create_directories(argv[2]);
        fs::current_path(argv[2]);
        skypack::Problems problems = skypack::PackAll(sources);
        for (const std::string& p : problems) std::fprintf(stderr, "skypack: %s\n", p.c_str());
        if (!problems.empty()) {
            // Leave nothing that a later build would take as up to date.
            for (const char* f : {"StarData.dat", "CityInfo.dat", "Config.dat"}) fs::remove(f);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skypack: %s\n", e.what());
        return 1;
    }
    return 0;
}
