// Shared by the sky-model tests: a private working folder per test (the
// catalogue and story files are read from the current folder) and a model
// made the way the unit start-up makes it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

#include "TestFolder.h"
#include "UnitAstro.h"
#include "UnitStar.h"

class StarFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::WorkFolder>("skymodel-test");
        dir_ = folder_->path();
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        InitUnitAstro();
        InitUnitStar();
        star::SeedRandom(1);
    }
    void TearDown() override {
        DoneUnitStar();
        folder_.reset();
    }

    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    TCorvela& Sky() { return *SkyModel; }

    std::unique_ptr<testsupport::WorkFolder> folder_;
    std::filesystem::path dir_;
};
