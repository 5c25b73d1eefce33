// The user manual "帮助.txt", then what uses it: the contents built from its
// headings and read back as the tree, the sections it holds; then the help
// viewer made over it, opened, and a few nodes of its tree chosen. The same
// bytes serve as a contents file "Content.txt" of an earlier start too, the
// viewer made without a manual over it. The input is the file.
#include "FuzzSky.h"

#include "HelpText.h"
#include "TempFolder.h"
#include "UnitHelp.h"

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

const char* const kManual = "帮助.txt";

void Check(bool ok) {
    if (!ok) std::abort();
}

// What the tree rules promise: parents come first, a level is its parent's
// plus one, a text has no leading blank or tab; without an error there is a
// node for every line.
void CheckTree(const std::vector<help::TContentsNode>& nodes, const std::string& error,
               std::string_view contents) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        const help::TContentsNode& n = nodes[i];
        Check(n.Parent >= -1 && n.Parent < static_cast<int32_t>(i));
        Check(n.Level == (n.Parent < 0 ? 0 : nodes[n.Parent].Level + 1));
        Check(n.Text.empty() || (n.Text[0] != ' ' && n.Text[0] != '\t'));
    }
    const size_t lines = help::SplitLines(contents).size();
    Check(error.empty() ? nodes.size() == lines : nodes.size() < lines);
}

// The sections of the manual: one per heading, each its heading and then
// pairs of a line and an empty one; nothing for a number beyond them.
void CheckSections(std::string_view manual, int32_t headings) {
    for (int32_t k : {-1, 0, 1, 2, headings / 2, headings, headings + 1}) {
        const std::vector<std::string> lines = help::SectionText(manual, k);
        Check((k >= 1 && k <= headings) == !lines.empty());
        Check(lines.size() % 2 == 0);
    }
}

void WriteFile(const std::string& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The nodes of the viewer's tree in tree order.
std::vector<QTreeWidgetItem*> TreeNodes(TFormHelp& f) {
    std::vector<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(f.TreeView1); *it; ++it) out.push_back(*it);
    return out;
}

// The viewer opened, then the first, second, middle and last node chosen:
// each shows the section of its position, read from the manual.
void UseViewer(TFormHelp& f, std::string_view manual, bool withManual) {
    f.FormShow();
    if (withManual) Check(f.SectionLines == help::SectionText(manual, 1));
    const std::vector<QTreeWidgetItem*> nodes = TreeNodes(f);
    const int n = static_cast<int>(nodes.size());
    for (int i : {0, 1, n / 2, n - 1}) {
        if (i < 0 || i >= n) continue;
        f.TreeView1->setCurrentItem(nodes[i]);
        if (withManual) Check(f.SectionLines == help::SectionText(manual, i + 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The reader alone, the input as a manual and as a contents file.
    const std::string contents = help::BuildContents(input);
    std::string error;
    const std::vector<help::TContentsNode> tree = help::ReadContents(contents, &error);
    CheckTree(tree, error, contents);
    const auto headings = static_cast<int32_t>(help::SplitLines(contents).size());
    CheckSections(input, headings);
    std::string rawError;
    CheckTree(help::ReadContents(input, &rawError), rawError, input);

    // The viewer over the input as the manual: its tree is the contents
    // as built, with or without an error.
    fuzz::Put(kManual, data, size);
    {
        TFormHelp f;
        Check(TreeNodes(f).size() == tree.size());
        UseViewer(f, input, true);
    }
    // Without a manual, over the input as an earlier start's contents.
    fuzz::Remove(kManual);
    const std::string folder = rtl::PrivateTempFolder();
    WriteFile(folder + "Content.txt", data, size);
    {
        TFormHelp f;
        const QString before = f.Memo1->toPlainText();
        UseViewer(f, input, false);
        Check(f.Memo1->toPlainText() == before); // nothing to show from
    }
    return 0;
}
