// A private temporary folder that a test works in: the loaders open bare
// names in the current folder, so the test moves into the folder and back.
#pragma once

#include "TestFolder.h"

class WorkFolder : public testsupport::WorkFolder {
public:
    static void write(const std::filesystem::path& name, const std::vector<uint8_t>& bytes) {
        testsupport::WriteBytes(name, bytes);
    }
    static std::vector<uint8_t> read(const std::filesystem::path& name) {
        return testsupport::ReadBytes(name);
    }
};
