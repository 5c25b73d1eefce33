// helppack <manual source, UTF-8> <帮助.txt>
#include "HelpPack.h"
#include "HelpText.h"
#include "RecordIO.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helppack <manual.txt> <out.txt>\n");
        return 2;
    }
    try {
        // The read is capped at help::MaxFileSize.
        auto bytes = rtl::ReadWholeFile(argv[1], help::MaxFileSize);
        std::string source(bytes.begin(), bytes.end());
        auto problems = helppack::CheckHelpSource(source);
        // On any problem every message is printed against the input path and the output is left
        // untouched, with exit status 1.
        if (!problems.empty()) {
            for (const auto& p : problems)
                std::fprintf(stderr, "helppack: %s: %s\n", argv[1], p.c_str());
            std::fprintf(stderr, "helppack: %s not written\n", argv[2]);
            return 1;
        }
        std::string packed = helppack::PackHelp(source);
        // The atomic write means a failed run does not leave a half-written manual in place. Read
        // and write errors reach the catch below.
        rtl::WriteFileAtomic(argv[2], std::vector<uint8_t>(packed.begin(), packed.end()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "helppack: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
