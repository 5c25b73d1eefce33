/*
 * Shows a text file in a read-only memo inside a modal dialog that closes on its one button. Line
 * ends are first made uniform, so files from any platform show the same. ShowTextFile builds a
 * fresh dialog for each showing and points FormShowText at it only while that showing lasts.
 */
#include "ShowText.h"

#include "DialogSupport.h"
#include "FilePath.h"
#include "RecordIO.h"
#include "TextCodec.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <string_view>

TFormShowText* FormShowText = nullptr;

namespace {

// The longest readme shown: a text for a read-only memo, which a few
// megabytes hold many times over.
constexpr size_t kReadmeLimit = size_t{4} << 20;

// The file's lines, however they end (CR LF, LF or CR), as one text.
QString TextLines(const std::vector<uint8_t>& bytes) {
    std::string_view gb(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string lines;
    lines.reserve(gb.size());
    // A CR followed by LF becomes one newline, and a lone CR becomes another: "a\r\nb\rc" gives
    // "a\nb\nc".
    for (size_t i = 0; i < gb.size(); ++i) {
        if (gb[i] == '\r') {
            lines += '\n';
            if (i + 1 < gb.size() && gb[i + 1] == '\n') ++i;
        } else {
            lines += gb[i];
        }
    }
    return dlg::Qs(lines);
}

} // namespace

TFormShowText::TFormShowText(QWidget* parent) : QDialog(parent) {
    dlg::UseDialogFont(this);
    resize(696, 480);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("关闭"), Panel1);
    Button1->setFixedSize(75, 25);
    Button1->setDefault(true);
    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(0, 8, 16, 8);
    strip->addStretch(1);
    strip->addWidget(Button1, 0, Qt::AlignTop); // stays at the right edge

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Memo1, 1);
    column->addWidget(Panel1);

    connect(Button1, &QPushButton::clicked, this, dlg::Bind(this, &TFormShowText::Button1Click));
}

void TFormShowText::Button1Click() {
    close();
}

void TFormShowText::ShowTextFile(const std::filesystem::path& FileName) {
    if (rtl::FileMissing(FileName)) return;
    std::unique_ptr<TFormShowText> form(new TFormShowText());
    FormShowText = form.get();
    // Declared after form, so it is destroyed first: FormShowText is cleared before the dialog is
    // deleted. This holds whether exec returns or ReadWholeFile throws.
    struct Release {
        ~Release() { FormShowText = nullptr; }
    } release;
    form->setWindowTitle(QString::fromStdString(FileName.string()));
    form->Memo1->setPlainText(TextLines(rtl::ReadWholeFile(FileName, kReadmeLimit)));
    dlg::CentreOnScreen(form.get());
    form->exec();
}
