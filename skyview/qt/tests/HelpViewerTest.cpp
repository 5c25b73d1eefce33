// The help viewer as the user meets it: the tree built from the manual's
// headings, the section text shown for a node, and the viewer still
// working whatever went wrong with the manual or the contents file.
#include "DialogTestSupport.h"
#include "HelpText.h"
#include "RecordIO.h"
#include "UnitGlobalParm.h"
#include "UnitHelp.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

class HelpViewer : public DialogTest {
protected:
    // The manual in the current folder: UTF-8 lines, written as GB2312
    // with CR LF.
    void WriteHelp(const std::vector<std::string>& lines) {
        std::string gb;
        for (const std::string& l : lines) gb += Gb(l.c_str()) + "\r\n";
        testsupport::WriteBytes(folder.path() / "帮助.txt", {gb.begin(), gb.end()});
    }
    fs::path ContentsFile() const { return folder.path() / "corvela" / "Content.txt"; }

    std::unique_ptr<TFormHelp> Make() {
        errors.messages.clear();
        return std::make_unique<TFormHelp>();
    }

    // Every node in tree order, indented by two blanks per level.
    static std::vector<std::string> Nodes(TFormHelp& f) {
        std::vector<std::string> out;
        for (QTreeWidgetItemIterator it(f.TreeView1); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
            out.push_back(std::string(2 * depth, ' ') + (*it)->text(0).toStdString());
        }
        return out;
    }
    static QTreeWidgetItem* Node(TFormHelp& f, int position) {
        QTreeWidgetItemIterator it(f.TreeView1);
        for (int i = 0; i < position && *it; ++i) ++it;
        return *it;
    }
    // The memo's lines as the user reads them.
    static std::vector<std::string> Shown(TFormHelp& f) {
        std::vector<std::string> out;
        for (const QString& l : f.Memo1->toPlainText().split(QLatin1Char('\n')))
            out.push_back(l.toStdString());
        return out;
    }
    // Opens the viewer modally, runs check while it is open, closes it.
    static void Open(TFormHelp& f, const std::function<void()>& check) {
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(QApplication::activeModalWidget(), &f);
            check();
            f.close();
        });
        f.Execute();
    }
    std::string ErrorText() const {
        std::string all;
        for (const std::string& m : errors.messages) all += rtl::Cp936ToUtf8(m) + "\n";
        return all;
    }
};

TEST_F(HelpViewer, HeadingsMakeTheTreeAndEachNodeShowsItsSection) {
    WriteHelp({
        "-- comment before everything",
        "never shown: before the first heading",
        "list   Upper and lower",
        "first text",
        "List    child by a blank",
        "LIS    not a heading",
        " LIST  not a heading either",
        "xLIST  nor this",
        "LIST   \tchild by a tab",
        "LIST     grandchild",
        "text of four",
        "",
        "-- a comment inside a section",
        "  indented line",
        "LIST   last top",
    });
    auto f = Make();
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(Nodes(*f),
              (std::vector<std::string>{"Upper and lower", "  child by a blank", "  child by a tab",
                                        "    grandchild", "last top"}));
    // The contents file as built: leading blanks and tabs kept.
    auto contents = testsupport::ReadBytes(ContentsFile());
    EXPECT_EQ(std::string(contents.begin(), contents.end()),
              "Upper and lower\r\n child by a blank\r\n\tchild by a tab\r\n  grandchild\r\n"
              "last top\r\n");

    Open(*f, [&] {
        // Every opening shows section 1.
        EXPECT_EQ(Shown(*f), (std::vector<std::string>{"Upper and lower", "", "first text", ""}));
        // The second node: its text, the lines that only look like headings.
        f->TreeView1->setCurrentItem(Node(*f, 1));
        EXPECT_EQ(Shown(*f), (std::vector<std::string>{
                                 "child by a blank", "", "LIS    not a heading", "",
                                 " LIST  not a heading either", "", "xLIST  nor this", ""}));
        // The fourth node, two levels down: the fourth heading's section, an
        // empty line shown as two, the comment left out.
        f->TreeView1->setCurrentItem(Node(*f, 3));
        EXPECT_EQ(Shown(*f), (std::vector<std::string>{"grandchild", "", "text of four", "", "", "",
                                                       "  indented line", ""}));
        // A right click selects too.
        QTreeWidgetItem* third = Node(*f, 2);
        f->TreeView1->scrollToItem(third);
        QTest::mouseClick(f->TreeView1->viewport(), Qt::RightButton, {},
                          f->TreeView1->visualItemRect(third).center());
        EXPECT_EQ(f->TreeView1->currentItem(), third);
        EXPECT_EQ(Shown(*f), (std::vector<std::string>{"child by a tab", ""}));
    });
    // Opening again shows section 1 whatever was chosen, read afresh.
    WriteHelp({"LIST   changed", "new text", "LIST    b"});
    Open(*f, [&] {
        EXPECT_EQ(Shown(*f), (std::vector<std::string>{"changed", "", "new text", ""}));
        EXPECT_EQ(Nodes(*f).size(), 5u); // the tree was built once, at creation
    });
}

TEST_F(HelpViewer, HalfCharactersNeverReachTheScreen) {
    const std::string x99(99, 'x');
    // A heading cut inside its last character, a line and a short heading
    // ending in a lone lead byte.
    std::string gb = "LIST   " + x99 + "\xD6\xD0\r\n" + "text\xD6\r\n" + "LIST    ab\xD6\r\n";
    testsupport::WriteBytes(folder.path() / "帮助.txt", {gb.begin(), gb.end()});
    auto f = Make();
    EXPECT_EQ(Nodes(*f), (std::vector<std::string>{x99, "  ab"}));
    Open(*f, [&] { EXPECT_EQ(Shown(*f), (std::vector<std::string>{x99, "", "text", ""})); });
}

TEST_F(HelpViewer, ManualWithoutHeadingsGivesEmptyTreeAndText) {
    WriteHelp({"only text", "and more"});
    auto f = Make();
    EXPECT_EQ(ErrorText(), "文件“帮助.txt”已损坏：没有任何章节标题（LIST 行）。"
                           "程序的文件不完整，请重新安装本程序。\n");
    EXPECT_TRUE(Nodes(*f).empty());
    EXPECT_TRUE(fs::is_regular_file(ContentsFile()));
    EXPECT_EQ(fs::file_size(ContentsFile()), 0u);
    Open(*f, [&] { EXPECT_EQ(f->Memo1->toPlainText(), QString()); });
}

TEST_F(HelpViewer, MissingManualUsesOnlyAnEarlierContentsFileOfOurs) {
    const std::string missing = "找不到文件“帮助.txt”。程序的文件不完整，请重新安装本程序。\n";
    // A start with the manual leaves its contents; the next start without
    // the manual shows that tree, and choosing a node changes nothing.
    WriteHelp({"LIST   one", "a", "LIST    two"});
    Make();
    fs::remove(folder.path() / "帮助.txt");
    auto f = Make();
    EXPECT_EQ(ErrorText(), missing);
    EXPECT_EQ(Nodes(*f), (std::vector<std::string>{"one", "  two"}));
    Open(*f, [&] {
        f->TreeView1->setCurrentItem(Node(*f, 1));
        EXPECT_EQ(f->Memo1->toPlainText(), QString());
    });

    // A link planted in place of the contents file is not followed.
    const fs::path planted = folder.path() / "planted.txt";
    testsupport::WriteBytes(planted, {'e', 'v', 'i', 'l', '\r', '\n'});
    fs::remove(ContentsFile());
    fs::create_symlink(planted, ContentsFile());
    f = Make();
    EXPECT_EQ(ErrorText(), missing);
    EXPECT_TRUE(Nodes(*f).empty());
}

TEST_F(HelpViewer, PlantedLinkIsReplacedNotWrittenThrough) {
    const fs::path victim = folder.path() / "victim.txt";
    testsupport::WriteBytes(victim, {'k', 'e', 'e', 'p'});
    fs::create_directories(ContentsFile().parent_path());
    fs::create_symlink(victim, ContentsFile());
    WriteHelp({"LIST   one", "LIST    two"});
    auto f = Make();
    EXPECT_EQ(ErrorText(), "");
    EXPECT_EQ(testsupport::ReadBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::is_symlink(ContentsFile()));
    auto contents = testsupport::ReadBytes(ContentsFile());
    EXPECT_EQ(std::string(contents.begin(), contents.end()), "one\r\n two\r\n");
}

TEST_F(HelpViewer, StartUpErrorsAreReportedAndTheViewerStillWorks) {
    // A level error: reported with its level and text; the tree keeps the
    // nodes before it and the sections still show.
    WriteHelp({"LIST   one", "text one", "LIST      four blanks", "LIST   three"});
    {
        auto f = Make();
        EXPECT_NE(ErrorText().find("项目“four blanks”的级别（3）无效。"), std::string::npos)
            << ErrorText();
        EXPECT_EQ(Nodes(*f), (std::vector<std::string>{"one"}));
        Open(*f, [&] {
            EXPECT_EQ(Shown(*f), (std::vector<std::string>{"one", "", "text one", ""}));
        });
    }
    // The contents file cannot be written: reported; the tree has the
    // headings all the same.
    WriteHelp({"LIST   one", "LIST    two"});
    fs::remove_all(ContentsFile());
    fs::create_directories(ContentsFile() / "occupied");
    {
        auto f = Make();
        EXPECT_NE(ErrorText().find("Content.txt"), std::string::npos) << ErrorText();
        EXPECT_EQ(Nodes(*f), (std::vector<std::string>{"one", "  two"}));
        Open(*f, [&] { EXPECT_EQ(Shown(*f), (std::vector<std::string>{"one", ""})); });
    }
    // No private temporary folder at all: reported, nothing written, the
    // tree has the headings.
    const fs::path notAFolder = folder.path() / "file";
    testsupport::WriteBytes(notAFolder, {'x'});
    {
        testsupport::ScopedEnv runtime("XDG_RUNTIME_DIR", notAFolder.string());
        auto f = Make();
        EXPECT_EQ(errors.messages.size(), 1u) << ErrorText();
        EXPECT_TRUE(f->ContentsFileName.empty());
        EXPECT_EQ(Nodes(*f), (std::vector<std::string>{"one", "  two"}));
    }
}

// The manual comes with the program: missing, unreadable or without a
// single section, it is told once, by its own name and with the reinstall
// sentence, never by the contents file the viewer then could not fill. The
// viewer opens empty, and opening it again says nothing more.
TEST_F(HelpViewer, DamagedManualIsToldOnceByItsOwnName) {
    const fs::path manual = folder.path() / "帮助.txt";
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* message; // UTF-8, before the reinstall sentence
    };
    const char* noSection = "文件“帮助.txt”已损坏：没有任何章节标题（LIST 行）。";
    std::vector<Case> cases = {
        {"missing", [] {}, "找不到文件“帮助.txt”。"},
        {"empty", [&] { testsupport::WriteBytes(manual, {}); }, noSection},
        {"random bytes", [&] { testsupport::WriteBytes(manual, std::vector<uint8_t>(999, 0xC3)); },
         noSection},
        {"a folder", [&] { fs::create_directory(manual); },
         "无法打开文件“帮助.txt”：这是文件夹，不是文件。"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(manual.c_str(), 0600), 0); },
         "无法打开文件“帮助.txt”：这不是普通文件。"},
        {"larger than a manual can be",
         [&] {
             WriteHelp({"LIST   one"});
             fs::resize_file(manual, help::MaxFileSize + 1);
         },
         "文件“帮助.txt”过大：超过 4194304 字节，没有读取。"},
    };
    if (geteuid() != 0) // root reads whatever the mode says
        cases.push_back({"unreadable",
                         [&] {
                             WriteHelp({"LIST   one"});
                             fs::permissions(manual, fs::perms::none);
                         },
                         "无法打开文件“帮助.txt”：没有读取的权限。"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(manual);
        fs::remove_all(ContentsFile().parent_path());
        c.damage();
        auto f = Make();
        EXPECT_EQ(ErrorText(), std::string(c.message) + "程序的文件不完整，请重新安装本程序。\n");
        EXPECT_TRUE(Nodes(*f).empty());
        for (int opening = 0; opening < 2; ++opening)
            Open(*f, [&] { EXPECT_EQ(f->Memo1->toPlainText(), QString()); });
        EXPECT_EQ(errors.messages.size(), 1u) << ErrorText();
        std::error_code ec;
        fs::permissions(manual, fs::perms::owner_all, ec);
    }
}

} // namespace

namespace {

// The shipped manual lists the built-in shortcut keys as the key table has
// them, so a change of the table cannot leave the manual behind.
TEST(ShippedManual, ListsEveryDefaultShortcutKeyWithItsCaption) {
    const char* run = std::getenv("CORVELA_RUN_DIR");
    ASSERT_NE(run, nullptr);
    auto bytes = rtl::ReadWholeFile(fs::path(run) / "帮助.txt", help::MaxFileSize);
    const std::string manual(bytes.begin(), bytes.end());
    std::vector<std::string> keys;
    const std::string title = Gb("快捷键一览");
    for (int32_t k = 1; keys.empty(); ++k) {
        auto lines = help::SectionText(manual, k);
        ASSERT_FALSE(lines.empty()) << "no section " << rtl::Cp936ToUtf8(title);
        if (lines[0] == title) keys = lines;
    }
    InitUnitGlobalParm();
    for (int32_t i = 1; i <= ShortcutCount; ++i) {
        const TShortcutRecord& r = ShortcutKeys[i];
        if (r.Used != 1) continue;
        const std::string entry =
            Gb("　　") + static_cast<char>(r.Key) + Gb("：") + r.Caption.str();
        bool found = false;
        for (const std::string& l : keys) found = found || l.rfind(entry, 0) == 0;
        EXPECT_TRUE(found) << rtl::Cp936ToUtf8(entry);
    }
}

} // namespace
