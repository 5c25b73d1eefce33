// The main form as the program makes it, in a private working folder that
// holds a copy of the bundled files (catalogue, stories, options, pictures,
// layout text): units started in order, FormCreate, then FormShow. The
// window exists but is not shown unless a test shows it.
#pragma once

#include "Application.h"
#include "SkyDialogs.h"
#include "TestFolder.h"
#include "UnitAstro.h"
#include "UnitCity.h"
#include "UnitGlobalParm.h"
#include "UnitLecture.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitSkyQt.h"
#include "UnitStar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

class SkyFormTest : public ::testing::Test {
protected:
    // Files copied from the working folder; empty for a folder without any.
    virtual std::vector<std::string> BundledFiles() const {
        return {"StarData.dat", "StoryAll.dat", "CityInfo.dat", "Config.dat",
                "LoadImg.rxf",  "Messia2.rxf",  "资源文件"};
    }

    void SetUp() override {
        dir_ = testsupport::MakeTempFolder("skyform");
        const char* run = std::getenv("CORVELA_RUN_DIR");
        ASSERT_NE(run, nullptr);
        for (const std::string& name : BundledFiles()) {
            ASSERT_TRUE(fs::exists(fs::path(run) / name)) << name;
            fs::copy(fs::path(run) / name, dir_ / name, fs::copy_options::recursive);
        }
        in_.emplace(dir_);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);

        errors_ = plat::Application::Instance().SetErrorBoxHook(
            [this](const std::string& text) { Errors.push_back(text); });

        InitUnitAstro();
        InitUnitStar();
        star::SeedRandom(7);
        InitUnitCity();
        InitUnitGlobalParm();
        InitUnitPublic();
        InitUnitLecture();
        ResetPresentation();

        form_ = new TFormSkyQt();
        FormSky = form_;
        form_->FormCreate();
        form_->FormShow();
    }

    void TearDown() override {
        delete form_;
        FormSky = nullptr;
        SkyDialogs = nullptr;
        DoneUnitLecture();
        DoneUnitPublic();
        DoneUnitStar();
        plat::Application::Instance().SetErrorBoxHook(std::move(errors_));
        in_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // The unit-level tables of the sky view start as at program start.
    static void ResetPresentation() {
        RepeatTicker = {};
        ScrollTicker = {};
        StatusStack[0] = {};
        ActiveStory = {};
        SceneSections = {};
        SceneButtons = {};
        SceneMouse = {};
        SceneEvent = SceneCommand = 0;
        HoverSection = HoverButton = LastHoverButton = PressedButton = 0;
        SelConstFlags = {};
        SelConstFlags.ShowBoundary = 1;
        BackgroundMusic = UseSubtitles = FullScreen = NebulaNames = false;
        SubtitleSpeed = 0;
    }

    // A second start in the same folder, after the test changed its files.
    void Restart() {
        delete form_;
        ResetPresentation();
        InitUnitStar();
        InitUnitGlobalParm();
        Errors.clear();
        form_ = new TFormSkyQt();
        FormSky = form_;
        form_->FormCreate();
        form_->FormShow();
    }

    // The main form goes before the test ends, as at the program's end.
    void DeleteForm() {
        delete form_;
        form_ = nullptr;
        FormSky = nullptr;
    }

    TFormSkyQt& Form() { return *form_; }
    TCorvela& Sky() { return *SkyModel; }

    static void Pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::vector<std::string> Errors;
    fs::path dir_;
    std::optional<testsupport::InFolder> in_;

private:
    TFormSkyQt* form_ = nullptr;
    plat::Application::ErrorBoxHook errors_;
};

constexpr double kDeg = 3.14159265358979323846 / 180;
