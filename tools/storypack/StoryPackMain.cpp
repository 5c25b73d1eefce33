// storypack <stories.txt> <StoryAll.dat>
#include "RecordIO.h"
#include "StoryPack.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Far above the source of a hundred stories.
constexpr size_t kSourceLimit = size_t{16} << 20;

// Exit status is 2 for a wrong argument count, 1 for any read, parse, check or write failure, and
// 0 once the packed file is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: storypack <stories.txt> <StoryAll.dat>\n");
        return 2;
    }
    try {
        auto bytes = rtl::ReadWholeFile(argv[1], kSourceLimit);
        auto stories = storypack::ParseStories(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        auto problems = storypack::CheckStories(stories);
        // Every problem is reported, then the program returns before Pack or any write, so the
        // output path is not touched.
        if (!problems.empty()) {
            for (const auto& p : problems)
                std::fprintf(stderr, "storypack: %s: %s\n", argv[1], p.c_str());
            std::fprintf(stderr, "storypack: %s not written\n", argv[2]);
            return 1;
        }
        // Pack is reached only after CheckStories reported no problem, as its declaration
        // requires.
        std::string packed = storypack::Pack(stories);
        rtl::WriteFileAtomic(argv[2], std::vector<uint8_t>(packed.begin(), packed.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "storypack: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
