// The layout text as the sky view itself compiles it.
#include "Collections.h"
#include "LayoutText.h"
#include "TestFolder.h"
#include "TextCodec.h"
#include "UnitScene2.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace art;

// Writes the text into a scratch folder, runs the sky view's own compiler on it, and compares the
// compiled section and button tables field by field with ParseLayoutText's view of the same text.
TEST(LayoutCompile, TheSkyViewCompilesOurText) {
    const char* src = std::getenv("CORVELA_SOURCE_DIR");
    fs::path srcDir = src ? fs::path(src) : fs::path(CORVELA_TEST_SOURCE_DIR);
    // Both sides read this converted run-folder text, so any difference lies in parsing, not in
    // the input.
    std::string text = LayoutTextForRunDir(ReadText(srcDir / "resources/layout/界面描述2.txt"));
    Layout ours = ParseLayoutText(text, nullptr).value();

    bool written = false;
    {
        // The relative paths below are used while the WorkFolder is alive. Active.dat is checked
        // inside the block, before the folder goes away.
        testsupport::WorkFolder dir("artgen-scene");
        fs::create_directories("资源文件");
        std::ofstream(fs::path("资源文件") / "界面描述2.txt", std::ios::binary) << text;
        // The path is given as CP936 with backslashes, relative to the current folder.
        EXPECT_NO_THROW(CompileSceneText(rtl::Utf8ToCp936(".\\资源文件\\界面描述2.txt")));
        written = fs::exists("Active.dat") && fs::file_size("Active.dat") == 16920;
    }
    EXPECT_TRUE(written);

    // SceneSections and SceneButtons are indexed from 1, while the parsed vectors are indexed from
    // 0.
    for (int n = 1; n <= 2; ++n) {
        const TSectionRecord& s = SceneSections[n];
        const LayoutSection& o = ours.sections[n - 1];
        EXPECT_EQ(std::vector<int>({s.Scene, s.X, s.Y, s.Width, s.Height, s.ZOrder}),
                  std::vector<int>({o.scene, o.x, o.y, o.width, o.height, o.zOrder}))
            << "section " << n;
    }
    for (int n = 1; n <= 30; ++n) {
        const TButtonRecord& b = SceneButtons[n];
        // Table slots past the text's last button must stay at kind 0.
        if (n > int(ours.buttons.size())) {
            EXPECT_EQ(b.Kind, 0) << "button " << n << " is not in the text";
            continue;
        }
        const LayoutButton& o = ours.buttons[n - 1];
        SCOPED_TRACE("button " + std::to_string(n));
        EXPECT_EQ(std::vector<int>({b.Section, b.X, b.Y, b.Width, b.Height, b.Kind, b.ZOrder,
                                    b.Command, b.Visible, b.RepeatPeriod}),
                  std::vector<int>({o.section, o.x, o.y, o.width, o.height, o.kind, o.zOrder,
                                    o.command, o.visible, o.repeatPeriod ? o.repeatPeriod : 1}));
        EXPECT_EQ(b.ImageName.str(), o.imageName);
    }
}
