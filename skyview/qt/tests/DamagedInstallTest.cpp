// A working folder with one of the program's own files missing or damaged,
// or with something that is no file in a file's place: one message for each
// file at fault, naming it and its first faults in printable text (and
// saying the installation is incomplete when the file is the program's
// own), and the program still starts and draws.
#include "SkyFormFixture.h"

#include "PictureCollection.h"
#include "TextCodec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <thread>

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

// The collection written anew without the pictures named.
void LeaveOut(const std::string& file, const std::vector<std::string>& names) {
    TPictureCollection list;
    list.LoadFromFile(file);
    TRxfWriter w;
    for (int i = 0; i < list.Count(); ++i) {
        const TPictureCollectionItem& item = list.Items(i);
        if (std::find(names.begin(), names.end(), item.Name()) != names.end()) continue;
        TRxfImage image;
        image.Width = item.Width();
        image.Height = item.Height();
        for (int y = 0; y < item.Height(); ++y)
            for (int x = 0; x < item.Width(); ++x) image.Pixels.push_back(item.Pixel(x, y));
        w.Add(item.Name(), image, item.PatternWidth(), item.PatternHeight(),
              item.TransparentColor());
    }
    fs::remove(file);
    w.SaveToFile(file);
}

// One text replaced by another in a file, which must hold it.
void Replace(const std::string& file, const std::string& from, const std::string& to) {
    Damage(file, [&](std::vector<uint8_t>& b) {
        auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
        ASSERT_NE(at, b.end()) << from;
        at = b.erase(at, at + static_cast<ptrdiff_t>(from.size()));
        b.insert(at, to.begin(), to.end());
    });
}

// The line of a text file that holds `text` left out.
void DropLine(const std::string& file, const std::string& text) {
    Damage(file, [&](std::vector<uint8_t>& b) {
        const std::vector<uint8_t> pattern(text.begin(), text.end()); // bytes, not chars
        auto at = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
        ASSERT_NE(at, b.end()) << text;
        auto start = std::find(std::make_reverse_iterator(at), b.rend(), '\n').base();
        auto end = std::find(at, b.end(), '\n');
        b.erase(start, end == b.end() ? end : end + 1);
    });
}

// Should start-up wait on a pipe after all, every pipe of the folder gets a
// writer after a while, which lets the wait end and marks the test failed,
// instead of hanging the suite.
class PipeWatch {
public:
    PipeWatch() : thread_([this] { Run(); }) {}
    ~PipeWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    bool Fired() const { return fired_; }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; })) return;
        fired_ = true;
        while (!wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; })) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(".", ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (!it->is_fifo(ec)) continue;
                const int fd = open(it->path().c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

const char* const kLayoutUtf8 = "资源文件/界面描述2.txt";
const char* const kLayoutCp936 =
    ".\\\xD7\xCA\xD4\xB4\xCE\xC4\xBC\xFE\\\xBD\xE7\xC3\xE6\xC3\xE8\xCA\xF6\x32.txt";

} // namespace

using DamagedInstall = SkyFormTest;

TEST_F(DamagedInstall, EachMissingOrDamagedFileIsReportedOnce) {
    const int pictures = Form().DXImageList.Count();
    ASSERT_GT(pictures, 20);
    // A message as the start of its text (UTF-8), and whether it goes on to
    // say the program's files are incomplete.
    struct Message {
        std::string start;
        bool incomplete = true;
    };
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<Message> messages;
        std::function<void()> check;
    };
    auto noCheck = [] {};
    std::vector<std::vector<uint8_t>> keptRecords;
    auto keepRecords = [&] {
        keptRecords = {testsupport::ReadBytes("Section.dat"), testsupport::ReadBytes("Active.dat")};
    };
    auto recordsKept = [&] {
        EXPECT_EQ(SceneSections[2].Y, 432);
        EXPECT_GT(SceneButtons[3].Width, 0);
        EXPECT_EQ(SceneButtons[3].Command, 303); // the way out
        EXPECT_EQ(testsupport::ReadBytes("Section.dat"), keptRecords.at(0));
        EXPECT_EQ(testsupport::ReadBytes("Active.dat"), keptRecords.at(1));
    };
    // Constellation 1 chosen, as from the star tool: no further message.
    auto storyWithoutWord = [&](const std::string& english) {
        const size_t before = Errors.size();
        FindObject(1, false);
        Form().ComposeFrame();
        EXPECT_EQ(Errors.size(), before);
        EXPECT_TRUE(ActiveStory.Shown);
        EXPECT_NE(Sky().StoryEN.find(english), std::string::npos) << Sky().StoryEN;
    };
    auto pipe = [](const char* name) {
        fs::remove(name);
        ASSERT_EQ(mkfifo(name, 0600), 0);
    };
    std::vector<Case> cases = {
        {"no LoadImg.rxf",
         [] { fs::remove("LoadImg.rxf"); },
         {{"找不到文件“LoadImg.rxf”。"}},
         [&] {
             EXPECT_EQ(Form().DXImageList.Count(), 0);
             EXPECT_GT(Sky().StarCount, 0); // the other loaders ran
             EXPECT_EQ(SceneSections[2].Y, 432);
         }},
        {"one damaged picture",
         [] { Damage("LoadImg.rxf", [](auto& b) { BreakItem(b, "Needle"); }); },
         {{"文件“LoadImg.rxf”已损坏：第 "}},
         [&] {
             EXPECT_EQ(Form().DXImageList.Count(), pictures - 1);
             EXPECT_LT(Form().DXImageList.IndexOf("Needle"), 0);
             EXPECT_GE(Form().DXImageList.IndexOf("Panel"), 0);
         }},
        {"LoadImg.rxf cut in half",
         [] { Damage("LoadImg.rxf", [](auto& b) { b.resize(b.size() / 2); }); },
         {{"文件“LoadImg.rxf”已损坏："}},
         [&] {
             EXPECT_GT(Form().DXImageList.Count(), 0);
             EXPECT_LT(Form().DXImageList.Count(), pictures);
         }},
        // The picture's bytes are then read as the next item's name.
        {"an item's length one byte too long",
         [] { Damage("LoadImg.rxf", [](auto& b) { ++b[12 + 1 + b[12] + 12]; }); },
         {{"文件“LoadImg.rxf”已损坏：第 "}},
         noCheck},
        {"two pictures the panel draws left out",
         [] {
             LeaveOut("LoadImg.rxf", {"Comp", "Needle"});
         },
         {{"图片集“LoadImg.rxf”中没有图片“Comp”、“Needle”。"}},
         noCheck},
        {"LoadImg.rxf a pipe",
         [&] { pipe("LoadImg.rxf"); },
         {{"无法打开文件“LoadImg.rxf”：这不是普通文件。"}},
         [&] { EXPECT_EQ(Form().DXImageList.Count(), 0); }},
        {"no Messia2.rxf",
         [] { fs::remove("Messia2.rxf"); },
         {{"找不到文件“Messia2.rxf”。"}},
         [&] { EXPECT_EQ(Form().DXImageList1.Count(), 0); }},
        {"no layout text",
         [] { fs::remove(kLayoutUtf8); },
         {{"找不到文件“资源文件/界面描述2.txt”。"}},
         // The record files of the earlier start still serve.
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        {"a folder as the layout text",
         [] {
             fs::remove(kLayoutUtf8);
             fs::create_directory(kLayoutUtf8);
         },
         {{"无法打开文件“资源文件/界面描述2.txt”：这是文件夹，不是文件。"}},
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        {"a pipe as the layout text",
         [&] { pipe(kLayoutUtf8); },
         {{"无法打开文件“资源文件/界面描述2.txt”：这不是普通文件。"}},
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        // A text that makes no layout: the record files of the earlier start
        // serve, unchanged.
        {"an empty layout text",
         [&] {
             keepRecords();
             testsupport::WriteBytes(kLayoutUtf8, {});
         },
         {{"文件“资源文件/界面描述2.txt”已损坏：没有定义任何区域（SECT 行）和按钮（BUTN 行）。"}},
         recordsKept},
        {"random bytes as the layout text",
         [&] {
             keepRecords();
             std::vector<uint8_t> noise = testsupport::ReadBytes(kLayoutUtf8);
             uint32_t x = 12345;
             for (uint8_t& b : noise) {
                 x = x * 1103515245u + 12345u;
                 b = static_cast<uint8_t>(x >> 23);
             }
             testsupport::WriteBytes(kLayoutUtf8, noise);
         },
         {{"文件“资源文件/界面描述2.txt”已损坏：没有定义任何区域（SECT 行）和按钮（BUTN 行）。"}},
         recordsKept},
        // A text that lacks what the program relies on: the buttons after
        // a missing one would shift, a missing panel leave no way out.
        {"the layout text without its exit button",
         [&] {
             keepRecords();
             DropLine(kLayoutUtf8, "BtnExit ");
         },
         {{"文件“资源文件/界面描述2.txt”已损坏：只定义了 27 个按钮（BUTN 行），至少要有 28 "
           "个；没有退出程序的按钮（命令 303）。"}},
         recordsKept},
        {"the layout text without the panel's section",
         [&] {
             keepRecords();
             DropLine(kLayoutUtf8, rtl::Utf8ToCp936(" 控制面板"));
         },
         {{"文件“资源文件/界面描述2.txt”已损坏：没有定义控制面板（第 2 "
           "个区域）；没有退出程序的按钮（命令 303）。"}},
         recordsKept},
        // Damage as flipped bits leave it: picture names that are none, then
        // a number that is none; on a first start, without record files.
        {"names and a number garbled in the layout text",
         [] {
             Replace(kLayoutUtf8, "BtnHelp ", "BtnHelq ");
             Replace(kLayoutUtf8, "BtnExit ", "Btn\x01xit ");
             Replace(kLayoutUtf8, "   107 1 BtnStepFwd", "   1#7 1 BtnStepFwd");
             for (const char* f : {"Scene.dat", "Section.dat", "Active.dat"}) fs::remove(f);
         },
         {{"文件“资源文件/界面描述2.txt”已损坏：“ 1#7”不是有效的整数值；第 1 "
           "个按钮的图片“BtnHelq”不在"
           "图片集“LoadImg.rxf”中；第 3 个按钮的图片“Btn?xit”不在图片集“LoadImg.rxf”中。"}},
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        // The record files of an earlier start serve in place of the text.
        {"every picture name of Active.dat 255 bytes long",
         [] {
             CompileSceneText(kLayoutCp936);
             Damage("Active.dat", [](auto& b) {
                 for (size_t i = 0; i < 30; ++i) b[i * 564 + 301] = 255;
             });
             fs::remove(kLayoutUtf8);
         },
         {{"找不到文件“资源文件/界面描述2.txt”。"},
          {"文件“Active.dat”已损坏：第 1 个按钮的图片“BtnHelp???"}},
         noCheck},
        {"a pipe as Scene.dat",
         [&] { pipe("Scene.dat"); },
         {{"无法打开文件“Scene.dat”：这不是普通文件。", false}},
         // The compiled layout stays in force.
         [&] { EXPECT_EQ(SceneSections[2].Y, 432); }},
        {"no layout at all, as on a first start",
         [] {
             fs::remove(kLayoutUtf8);
             for (const char* f : {"Scene.dat", "Section.dat", "Active.dat"}) fs::remove(f);
         },
         {{"找不到文件“资源文件/界面描述2.txt”。"}},
         // The sky alone: no panel piled up at the top left.
         [&] {
             EXPECT_GT(Sky().StarCount, 0);
             for (int y = 0; y < 600; ++y)
                 ASSERT_FALSE(Form().PanelLayer.CoversRow(y)) << "row " << y;
         }},
        {"a pipe as Config.dat",
         [&] { pipe("Config.dat"); },
         {{"无法打开文件“Config.dat”：这不是普通文件。", false}},
         noCheck},
        {"Config.dat a link to itself",
         [] {
             fs::remove("Config.dat");
             fs::create_symlink("Config.dat", "Config.dat");
         },
         {{"无法打开文件“Config.dat”：符号链接构成循环。", false}},
         noCheck},
        {"no StarData.dat",
         [] { fs::remove("StarData.dat"); },
         {{"找不到文件“StarData.dat”。"}},
         [&] { EXPECT_EQ(Sky().StarCount, 0); }},
        {"a folder as StarData.dat",
         [] {
             fs::remove("StarData.dat");
             fs::create_directory("StarData.dat");
         },
         {{"无法打开文件“StarData.dat”：这是文件夹，不是文件。"}},
         [&] { EXPECT_EQ(Sky().StarCount, 0); }},
        // The tables have fixed sizes: what is read of a short file is shown.
        {"an empty StarData.dat",
         [] { testsupport::WriteBytes("StarData.dat", {}); },
         {{"文件“StarData.dat”已损坏：只有 0 字节，应有 1028800 字节。"}},
         noCheck},
        {"StarData.dat cut in half",
         [] { Damage("StarData.dat", [](auto& b) { b.resize(b.size() / 2); }); },
         {{"文件“StarData.dat”已损坏：只有 514400 字节，应有 1028800 字节。"}},
         [&] { EXPECT_NE(Sky().Stars[1].Lon, 0); }},
        {"2 GiB of zeros as StarData.dat",
         [] {
             testsupport::WriteBytes("StarData.dat", {});
             fs::resize_file("StarData.dat", uint64_t{2} << 30);
         },
         {{"文件“StarData.dat”已损坏：恒星表全是零，没有任何恒星。"}},
         noCheck},
        // The stories are read at each selection; the file is told at start,
        // and a selection then keeps the panel's texts without a word.
        {"no StoryAll.dat",
         [] { fs::remove("StoryAll.dat"); },
         {{"找不到文件“StoryAll.dat”。"}},
         [&] { storyWithoutWord(""); }},
        {"a folder as StoryAll.dat",
         [] {
             fs::remove("StoryAll.dat");
             fs::create_directory("StoryAll.dat");
         },
         {{"无法打开文件“StoryAll.dat”：这是文件夹，不是文件。"}},
         [&] { storyWithoutWord(""); }},
        {"a pipe as StoryAll.dat",
         [&] { pipe("StoryAll.dat"); },
         {{"无法打开文件“StoryAll.dat”：这不是普通文件。"}},
         [&] { storyWithoutWord(""); }},
        // The stories before the cut still come.
        {"StoryAll.dat cut in half",
         [] { Damage("StoryAll.dat", [](auto& b) { b.resize(b.size() / 2); }); },
         {{"文件“StoryAll.dat”已损坏：只有 "}},
         [&] { storyWithoutWord("Andromeda"); }},
    };
    // Root reads whatever the mode says.
    if (geteuid() != 0)
        for (const char* name : {"StarData.dat", "StoryAll.dat"})
            cases.push_back({name,
                             [name] { fs::permissions(name, fs::perms::none); },
                             {{std::string("无法打开文件“") + name + "”：没有读取的权限。"}},
                             [name] { fs::permissions(name, fs::perms::owner_all); }});
    const fs::path run = std::getenv("CORVELA_RUN_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of the bundled files, then the damage.
        for (const std::string& name : BundledFiles()) {
            fs::remove_all(name);
            fs::copy(run / name, name, fs::copy_options::recursive);
        }
        c.damage();
        {
            PipeWatch watch;
            Restart();
            for (int frame = 0; frame < 3; ++frame) {
                Sky().Update();
                Form().FormMouseMove(400, 200);
                // A deep-sky picture over the sky, when the catalogue names
                // one (the mouse finds no object without a name).
                if (!Sky().DeepSkyNames[1].NameEN.empty()) Form().HoverId = 1;
                Form().ComposeFrame();
            }
            EXPECT_FALSE(watch.Fired()) << "start-up waited on a pipe";
        }
        ASSERT_EQ(Errors.size(), c.messages.size());
        for (size_t i = 0; i < Errors.size(); ++i) {
            EXPECT_EQ(rtl::PrintableCp936(Errors[i]), Errors[i]);
            const std::string message = rtl::Cp936ToUtf8(Errors[i]);
            EXPECT_TRUE(message.starts_with(c.messages[i].start)) << message;
            EXPECT_EQ(message.ends_with("。程序的文件不完整，请重新安装本程序。"),
                      c.messages[i].incomplete)
                << message;
        }
        c.check();
        for (const char* f : {"Scene.dat", "Section.dat", "Active.dat", "Config.dat"}) {
            std::error_code ec;
            const fs::file_type type = fs::symlink_status(f, ec).type();
            if (type == fs::file_type::fifo || type == fs::file_type::symlink) fs::remove(f, ec);
        }
    }
}
