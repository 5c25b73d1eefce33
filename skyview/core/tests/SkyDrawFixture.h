// A sky view that draws without a window, for the drawing tests and the
// frame benchmark: the form in its start state over what the build put into
// the working folder (StarData.dat, LoadImg.rxf, Messia2.rxf and the layout
// text), in a private current folder. The catalogue sources under data/sky
// give star and constellation numbers by name.
#pragma once

#include "Canvas.h"
#include "PictureCollection.h"
#include "RunTime.h"
#include "TempFolder.h"
#include "TextCodec.h"
#include "UnitAstro.h"
#include "UnitGlobalParm.h"
#include "UnitPublic.h"
#include "UnitScene2.h"
#include "UnitSky.h"
#include "UnitStar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace skyfix {

inline double Rad(double deg) {
    return deg * std::numbers::pi / 180.0;
}

inline std::filesystem::path SourceDir() {
    const char* s = std::getenv("CORVELA_SOURCE_DIR");
    // Outside CTest (the benchmark): the tree this header lies in, four
    // levels up from skyview/core/tests/SkyDrawFixture.h.
    return s ? std::filesystem::path(s)
             : std::filesystem::weakly_canonical(__FILE__)
                   .parent_path()
                   .parent_path()
                   .parent_path()
                   .parent_path();
}

// ---- Catalogue ------------------------------------------------------------

inline std::vector<std::vector<std::string>> ReadCsv(const std::string& name) {
    std::ifstream in(SourceDir() / "data" / "sky" / name);
    if (!in) throw std::runtime_error("missing catalogue source " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) f.push_back(cell);
        if (!line.empty() && line.back() == ',') f.emplace_back();
        rows.push_back(std::move(f));
    }
    return rows;
}

inline int ToInt(const std::string& s) {
    return s.empty() ? 0 : std::stoi(s);
}
inline std::string Gb(const std::string& utf8) {
    return rtl::Utf8ToCp936(utf8);
}

// Constellation number by abbreviation.
inline int ConstellationNo(const std::string& abbr) {
    for (const auto& r : ReadCsv("constellations.csv"))
        if (r[1] == abbr) return ToInt(r[0]);
    return 0;
}

// Star number by HR number.
inline int StarByHr(int hr) {
    for (const auto& r : ReadCsv("stars.csv"))
        if (ToInt(r[1]) == hr) return ToInt(r[0]);
    return 0;
}

// ---- Pictures -------------------------------------------------------------

inline uint32_t Xrgb(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}
// Opaque: never the transparent black.
inline uint32_t Solid(int r, int g, int b) {
    const uint32_t p = Xrgb(r, g, b);
    return p == 0 ? Xrgb(1, 1, 1) : p;
}

inline TRxfImage Blank(int w, int h) {
    TRxfImage img;
    img.Width = w;
    img.Height = h;
    img.Pixels.assign(static_cast<size_t>(w) * h, 0);
    return img;
}

inline void Put(TRxfImage& img, int x, int y, uint32_t p) {
    if (x >= 0 && y >= 0 && x < img.Width && y < img.Height)
        img.Pixels[static_cast<size_t>(y) * img.Width + x] = p;
}

inline void FillRect(TRxfImage& img, int x0, int y0, int x1, int y1, uint32_t p) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Put(img, x, y, p);
}

// ---- Layout ---------------------------------------------------------------

inline void SetButton(int n, int section, int x, int y, int w, int h, int kind, bool visible,
                      const std::string& image) {
    TButtonRecord& b = SceneButtons[n];
    b = TButtonRecord{};
    b.Section = section;
    b.X = x;
    b.Y = y;
    b.Width = w;
    b.Height = h;
    b.Kind = kind;
    b.Visible = visible;
    b.ImageName = image;
    b.RepeatPeriod = 1;
}

// A small layout for tests that place things by hand: section 1 the sky,
// section 2 the bottom panel at y 432, the role buttons of scene 1 and a row
// of eight command buttons.
inline void SetLayout() {
    for (auto& s : SceneSections) s = TSectionRecord{};
    for (auto& b : SceneButtons) b = TButtonRecord{};
    auto section = [](int n, int x, int y, int w, int h) {
        TSectionRecord& s = SceneSections[n];
        s.X = x;
        s.Y = y;
        s.Width = w;
        s.Height = h;
        s.Scene = 1;
    };
    section(1, 0, 0, 800, 432);
    section(2, 0, 432, 800, 168);
    for (int k = 1; k <= 8; ++k)
        SetButton(k, 2, 560 + (k - 1) * 29, 108, 26, 20, bkPush, true, "Btn" + std::to_string(k));
    SetButton(9, 2, 560 + 8 * 0, 84, 26, 20, bkToggle, true, "Btn9");
    SetButton(17, 2, 690, 4, 100, 100, bkSlider, false, "");
    SetButton(18, 2, 560, 4, 112, 78, bkSlider, false, "");
    SetButton(19, 1, 0, 0, 800, 432, 0, false, "");
    SetButton(20, 2, 8, 6, 530, 112, 0, false, "");
    SetButton(21, 2, 8, 136, 784, 26, 0, false, "");
    SetButton(25, 2, 540, 6, 12, 12, bkHoldRepeat, true, "ScrUp");
    SetButton(26, 2, 540, 106, 12, 12, bkHoldRepeat, true, "ScrDown");
    SetButton(27, 2, 540, 18, 12, 16, bkSlider, true, "ScrThumb");
    SetButton(28, 1, 0, 508, 800, 48, 0, false, "");
    CurrentScene = 1;
    RoleButton = {5, 17, 18, 20, 25, 26, 21, 27, 6, 9};
}

// ---- The form in its start state -----------------------------------------

// The working folder the build fills.
inline std::filesystem::path RunFolder() {
    if (const char* run = std::getenv("CORVELA_RUN_DIR")) return run;
    // Outside CTest (the benchmark): beside the program's own bin folder.
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "run";
}

struct SkyView {
    TempFolder Folder;
    std::unique_ptr<TFormSky> Form;
    std::vector<std::string> Errors;
};

// The form after start-up and show, at 2002-12-15 23:00 in Beijing, looking
// south 40 degrees up, ground on, names and lines off, the panel up. Raises
// std::runtime_error when the working folder lacks a bundled file.
inline std::unique_ptr<SkyView> MakeSkyView() {
    const std::filesystem::path run = RunFolder();
    for (const char* f : {"StarData.dat", "LoadImg.rxf", "Messia2.rxf", "资源文件/界面描述2.txt"})
        if (!std::filesystem::exists(run / f))
            throw std::runtime_error("the working folder " + run.string() + " lacks " + f +
                                     " (build the workfolder target)");
    auto v = std::make_unique<SkyView>();
    std::filesystem::copy_file(run / "StarData.dat", "StarData.dat");
    std::filesystem::create_directory("资源文件");
    std::filesystem::copy_file(run / "资源文件/界面描述2.txt", "资源文件/界面描述2.txt");

    InitUnitAstro();
    InitUnitStar();
    star::SeedRandom(7); // one tree layout
    SkyModel->InitSky();
    // Shared state as a fresh program has it.
    StepHighlightCount = StepMarkCount = StepLineCount = StepLabelCount = 0;
    SelConstFlags = TSelConstFlags{};
    ActiveStory = TActiveStory{};
    StatusStack[0] = TStatusRecord{};
    UseSubtitles = false;
    NebulaNames = false;
    InitUnitPublic();
    for (auto& s : SceneSections) s = TSectionRecord{};
    for (auto& b : SceneButtons) b = TButtonRecord{};

    // Start-up.
    v->Form = std::make_unique<TFormSky>();
    TFormSky& f = *v->Form;
    f.DXImageList.LoadFromFile(run / "LoadImg.rxf");
    f.DXImageList1.LoadFromFile(run / "Messia2.rxf");
    CompileSceneText(Gb(".\\资源文件\\界面描述2.txt"));
    LoadSceneFiles();
    SkyModel->LoadStarData();
    f.SkyHeight = 432;
    f.StoryTextX = 68;
    f.StoryLineHeight = 16;
    f.StoryVisibleLines = 5;
    f.TickerLines = 2;
    f.OnDrawError = [&errors = v->Errors](const std::string& m) { errors.push_back(m); };

    // Show.
    CurrentScene = 1;
    RoleButton = {5, 17, 18, 20, 25, 26, 21, 27, 6, 9};
    StatusStack[0].Counter = 0;
    StatusStack[0].Command = 1001;
    StatusStack[0].Period = 1;
    StatusStack[0].State = 1;
    StatusStack[0].Text = Gb("时间流动，按");
    ActiveStory.PanelState = 1;
    TCorvela& m = *SkyModel;
    m.DisplayFlags = dfGround;
    m.GroundOn = true;
    SceneButtons[RoleButton[9]].State |= bsPressed;
    m.ViewWidth = 800;
    m.ViewHeight = 432;
    m.Zoom = 533;
    m.Latitude = Rad(39.9);
    m.Longitude = Rad(116.4);
    m.TimeZone = 8;
    m.City = 0;
    m.Year = 2002;
    m.Month = 12;
    m.Day = 15;
    m.Hour = 23;
    m.Minute = 0;
    m.ViewAzimuth = 0;
    m.ViewAltitude = Rad(40);
    m.Update();
    return v;
}

// The busiest view: every name and line on, the ground in view, Orion
// selected, a programme step with full tables, a long story in the panel.
inline void BusiestView() {
    TCorvela& m = *SkyModel;
    m.DisplayFlags = dfConstName | dfAlphaBetName | dfStarName | dfSunName | dfMessierName |
                     dfOfficeName | dfNet | dfEcliptic | dfMilkWay | dfConst | dfOffice | dfGround;
    m.SelectedId = ConstellationNo("Ori");
    m.ViewAltitude = Rad(15); // the ground with its boards and trees in view
    m.Update();
    const int betelgeuse = StarByHr(2061), rigel = StarByHr(1713), sirius = StarByHr(2491),
              procyon = StarByHr(2943);
    StepHighlights[0] = TStepHighlight{m.SelectedId, 1, 1, 1, 1, 0};
    StepHighlightCount = 1;
    for (int k = 0; k < StepMarkCapacity; ++k) {
        StepMarks[k] = TStepMark{};
        StepMarks[k].Star = 1 + (k * 61) % m.StarCount;
        StepMarks[k].WithCircle = StepMarks[k].WithName = StepMarks[k].WithText = 1;
        StepMarks[k].Text = "mark";
    }
    StepMarks[0].Star = betelgeuse;
    StepMarkCount = StepMarkCapacity;
    for (int k = 0; k < StepLineCapacity; ++k)
        StepLines[k] = TStepLine{1 + (k * 37) % m.StarCount, 1 + (k * 53) % m.StarCount,
                                 static_cast<int32_t>(RGB(255, 120, 60))};
    StepLines[0] = TStepLine{betelgeuse, sirius, static_cast<int32_t>(RGB(255, 120, 60))};
    StepLines[1] = TStepLine{sirius, procyon, static_cast<int32_t>(RGB(255, 120, 60))};
    StepLineCount = StepLineCapacity;
    for (int k = 0; k < StepLabelCapacity; ++k) {
        StepLabels[k] = TStepLabel{};
        StepLabels[k].Stars = {betelgeuse, rigel, sirius, procyon};
        StepLabels[k].Count = 4;
        StepLabels[k].Text = "label";
    }
    StepLabelCount = StepLabelCapacity;
    std::string text;
    for (int i = 0; i < 20; ++i) text += Gb("猎户座是冬季夜空中最壮丽的星座。");
    SetStoryText(Gb("猎户座"), text, 0, 510, 6);
    ActiveStory.Shown = true;
    ActiveStory.PanelState = 1;
}

} // namespace skyfix
