#include "UnitHelp.h"

#include "DialogSupport.h"
#include "FilePath.h"
#include "HelpText.h"
#include "PlatformText.h"
#include "RecordIO.h"
#include "RunTime.h"
#include "TempFolder.h"
#include "UnitSky.h"
#include "UnitTempFolder.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QShowEvent>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TFormHelp* FormHelp = nullptr;

namespace {

constexpr const char* kHelpFile = "\xB0\xEF\xD6\xFA.txt"; // 帮助.txt
constexpr const char* kContentsFile = "Content.txt";

// The selection fills the whole row, indentation included.
class WholeRowStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ItemView_ShowDecorationSelected) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// The manual comes with the program: a manual that cannot be read is an
// incomplete installation.
std::string ReadHelpFile(const std::string& cp936Name) {
    try {
        std::vector<uint8_t> bytes =
            rtl::ReadWholeFile(rtl::MapFileName(cp936Name), help::MaxFileSize);
        return std::string(bytes.begin(), bytes.end());
    } catch (const EInOutError& e) {
        throw EInOutError(TFormSky::IncompleteInstall(e.what()), e.File());
    }
}

// Position of a node among all nodes of the tree, from the top in tree
// order, counted from 0.
int AbsoluteIndex(QTreeWidget* tree, QTreeWidgetItem* node) {
    int i = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++i)
        if (*it == node) return i;
    return -1;
}

} // namespace

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent) {
    dlg::SetUpDialog(this, QStringLiteral("使用说明"), 616, 412);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(0, 0, 616, 41);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Label1 = new QLabel(QStringLiteral("Qorvane使用说明"), Panel1);
    Label1->setFont(dlg::FormFont(QStringLiteral("隶书"), 29));
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
        Label1->setPalette(p);
    }
    Label1->move(24, 8);
    Label1->adjustSize();

    // A right click selects a node too, as item views do.
    TreeView1 = new QTreeWidget(this);
    TreeView1->setGeometry(0, 41, 193, 371);
    TreeView1->setFont(dlg::FormFont(QStringLiteral("楷体_GB2312"), 16));
    {
        QPalette p = TreeView1->palette();
        p.setColor(QPalette::Text, Qt::black);
        TreeView1->setPalette(p);
    }
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setIndentation(19);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* style = new WholeRowStyle;
    style->setParent(TreeView1);
    TreeView1->setStyle(style);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(193, 41, 423, 371);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (node) dlg::Handle([this, node] { TreeView1Change(node); });
    });

    FormCreate();
}

void TFormHelp::FormCreate() {
    HelpFileName = kHelpFile;
    SectionLines.clear();
    // Each step on its own: whatever fails is reported, and the viewer
    // still opens with what the others made.
    dlg::Handle([this] { ContentsFileName = GetTempFolder() + kContentsFile; });
    dlg::Handle([this] { BuildContents(); });
    dlg::Handle([this] { LoadTree(); });
}

void TFormHelp::BuildContents() {
    if (!rtl::FileExists(HelpFileName))
        ManualFault(
            TFormSky::IncompleteInstall(rtl::msg::FileNotFound(rtl::MapFileName(HelpFileName))));
    std::optional<std::string> manual = ReadManual();
    if (!manual) return;
    std::string contents = help::BuildContents(*manual);
    builtContents_ = contents;
    // Without a temporary folder (already reported) the tree still has the
    // contents as built.
    if (!ContentsFileName.empty())
        rtl::WriteFileAtomic(ContentsFileName,
                             std::vector<uint8_t>(contents.begin(), contents.end()),
                             rtl::TLinkRule::Replace);
    // Empty, or not a manual at all: nothing the viewer could show.
    if (contents.empty())
        ManualFault(TFormSky::IncompleteInstall(rtl::msg::DamagedFile(
            rtl::MapFileName(HelpFileName), rtl::msg::Gb("没有任何章节标题（LIST 行）"))));
}

std::optional<std::string> TFormHelp::ReadManual() {
    try {
        return ReadHelpFile(HelpFileName);
    } catch (const EInOutError& e) {
        if (manualFaultTold_) return std::nullopt;
        ManualFault(e.what());
    }
}

void TFormHelp::ManualFault(const std::string& Message) {
    manualFaultTold_ = true;
    throw EInOutError(Message, rtl::MapFileName(HelpFileName));
}

void TFormHelp::LoadTree() {
    TreeView1->clear();
    std::string contents;
    if (builtContents_) {
        contents = *builtContents_;
    } else {
        // The manual could not be read and has said so; the list of an
        // earlier start serves when it is there and ours, and says nothing
        // of its own: the temporary file means nothing to the user.
        if (ContentsFileName.empty()) return;
        try {
            std::vector<uint8_t> bytes = rtl::ReadOwnFile(ContentsFileName, help::MaxFileSize);
            contents.assign(bytes.begin(), bytes.end());
        } catch (const EInOutError&) {
            return;
        }
    }
    std::string error;
    std::vector<help::TContentsNode> nodes = help::ReadContents(contents, &error);
    std::vector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const help::TContentsNode& node : nodes) {
        QTreeWidgetItem* item = node.Parent < 0 ? new QTreeWidgetItem(TreeView1)
                                                : new QTreeWidgetItem(items[node.Parent]);
        item->setText(0, dlg::Qs(node.Text));
        items.push_back(item);
    }
    if (!error.empty() && builtContents_) throw ECorvelaError(error);
}

void TFormHelp::ShowSection(int32_t K) {
    if (!rtl::FileExists(HelpFileName)) return;
    std::optional<std::string> manual = ReadManual();
    if (!manual) return;
    SectionLines.clear();
    SectionLines = help::SectionText(*manual, K);
    // Line by line, so that a line ending in half a character loses it.
    QStringList shown;
    for (const std::string& line : SectionLines) shown << dlg::Qs(line);
    Memo1->setPlainText(shown.join(QLatin1Char('\n')));
}

void TFormHelp::TreeView1Change(QTreeWidgetItem* Node) {
    ShowSection(AbsoluteIndex(TreeView1, Node) + 1);
}

void TFormHelp::FormShow() {
    ShowSection(1);
}

void TFormHelp::Execute() {
    exec();
}

void TFormHelp::showEvent(QShowEvent* e) {
    dlg::FormShown(this, e, [this] { FormShow(); });
    QDialog::showEvent(e);
}

void TFormHelp::keyPressEvent(QKeyEvent* e) {
    // Closed from the frame only, not by Escape.
    if (e->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(e);
}
