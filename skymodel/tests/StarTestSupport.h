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

#include "UnitAstro.h"
#include "UnitStar.h"

class StarFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/skymodel-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        InitUnitAstro();
        InitUnitStar();
        star::SeedRandom(1);
    }
    void TearDown() override {
        DoneUnitStar();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    TCorvela& Sky() { return *SkyModel; }

    std::filesystem::path dir_, old_;
};
