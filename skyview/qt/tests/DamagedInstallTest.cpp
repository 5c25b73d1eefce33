// A working folder with one of the program's own files missing or damaged:
// one message naming the file and saying the installation is incomplete,
// and the program still starts and draws.
#include "SkyFormFixture.h"

#include "TextCodec.h"

#include <algorithm>
#include <functional>

namespace {

void Damage(const std::string& file, const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> bytes = testsupport::ReadBytes(file);
    change(bytes);
    testsupport::WriteBytes(file, bytes);
}

// The item of that name in a picture collection file: its PNG signature
// broken, so that the item cannot be read while its extent is known.
void BreakItem(std::vector<uint8_t>& rxf, const std::string& name) {
    std::vector<uint8_t> pattern{static_cast<uint8_t>(name.size())};
    pattern.insert(pattern.end(), name.begin(), name.end());
    auto at = std::search(rxf.begin(), rxf.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, rxf.end()) << name;
    at[static_cast<ptrdiff_t>(pattern.size() + 16 + 1)] ^= 0xFF;
}

} // namespace

using DamagedInstall = SkyFormTest;

TEST_F(DamagedInstall, EachMissingOrDamagedFileIsReportedOnce) {
    const int pictures = Form().DXImageList.Count();
    ASSERT_GT(pictures, 20);
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* problem; // UTF-8, the start of the one message
        std::function<void()> check;
    };
    const Case cases[] = {
        {"no LoadImg.rxf", [] { fs::remove("LoadImg.rxf"); }, "找不到文件“LoadImg.rxf”。",
         [&] {
             EXPECT_EQ(Form().DXImageList.Count(), 0);
             EXPECT_GT(Sky().StarCount, 0); // the other loaders ran
             EXPECT_EQ(SceneSections[2].Y, 432);
         }},
        {"one damaged picture",
         [] { Damage("LoadImg.rxf", [](auto& b) { BreakItem(b, "Needle"); }); },
         "文件“LoadImg.rxf”已损坏：第 ",
         [&] {
             EXPECT_EQ(Form().DXImageList.Count(), pictures - 1);
             EXPECT_LT(Form().DXImageList.IndexOf("Needle"), 0);
             EXPECT_GE(Form().DXImageList.IndexOf("Panel"), 0);
         }},
        {"LoadImg.rxf cut in half",
         [] { Damage("LoadImg.rxf", [](auto& b) { b.resize(b.size() / 2); }); },
         "文件“LoadImg.rxf”已损坏：",
         [&] {
             EXPECT_GT(Form().DXImageList.Count(), 0);
             EXPECT_LT(Form().DXImageList.Count(), pictures);
         }},
        {"no Messia2.rxf", [] { fs::remove("Messia2.rxf"); }, "找不到文件“Messia2.rxf”。",
         [&] { EXPECT_EQ(Form().DXImageList1.Count(), 0); }},
        {"no layout text", [] { fs::remove("资源文件/界面描述2.txt"); },
         "找不到文件“资源文件/界面描述2.txt”。",
         // The record files of the earlier start still serve.
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        {"no layout at all, as on a first start",
         [] {
             fs::remove("资源文件/界面描述2.txt");
             for (const char* f : {"Scene.dat", "Section.dat", "Active.dat"}) fs::remove(f);
         },
         "找不到文件“资源文件/界面描述2.txt”。",
         // The sky alone: no panel piled up at the top left.
         [&] {
             EXPECT_GT(Sky().StarCount, 0);
             for (int y = 0; y < 600; ++y)
                 ASSERT_FALSE(Form().PanelLayer.CoversRow(y)) << "row " << y;
         }},
        {"no StarData.dat", [] { fs::remove("StarData.dat"); }, "找不到文件“StarData.dat”。",
         [&] { EXPECT_EQ(Sky().StarCount, 0); }},
    };
    const fs::path run = std::getenv("CORVELA_RUN_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the bundled files, then the damage.
        for (const std::string& name : BundledFiles())
            fs::copy(run / name, name,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        c.damage();
        Restart();
        for (int frame = 0; frame < 3; ++frame) {
            Sky().Update();
            Form().FormMouseMove(400, 200);
            // A deep-sky picture over the sky, when there is a catalogue.
            if (Sky().StarCount > 0) Form().HoverId = 1;
            Form().ComposeFrame();
        }
        ASSERT_EQ(Errors.size(), 1u);
        const std::string message = rtl::Cp936ToUtf8(Errors[0]);
        EXPECT_TRUE(message.starts_with(c.problem)) << message;
        EXPECT_TRUE(message.ends_with("程序的文件不完整，请重新安装本程序。")) << message;
        c.check();
    }
}
