#include "DialogSupport.h"

#include "RunTime.h"
#include "TextCodec.h"

#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace dlg {

namespace {

constexpr int TextRole = Qt::UserRole + 100;

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string FromBytes(const QVariant& v) {
    QByteArray b = v.toByteArray();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Position after the last entry that does not sort after text.
template <class TextAt> int SortedPosition(int count, const std::string& text, TextAt at) {
    int lo = 0, hi = count;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (rtl::CompareText(at(mid), text) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

QString Qs(std::string_view cp936) {
    return QString::fromStdString(rtl::Cp936ToUtf8(cp936));
}

std::string Gb(const QString& text) {
    return rtl::Utf8ToCp936(text.toStdString());
}

QFont FormFont(const QString& family, int pixelSize) {
    static const bool mapped = [] {
        plat::Application::InstallFontSubstitutes();
        return true;
    }();
    (void)mapped;
    QFont f(family);
    f.setPixelSize(pixelSize);
    // The display face is a heavy one; its stand-in is drawn bold to match.
    if (family == QStringLiteral("华文琥珀")) f.setWeight(QFont::Black);
    return f;
}

void UseDialogFont(QWidget* w) {
    w->setFont(FormFont(QStringLiteral("宋体"), 14));
}

QPixmap Picture(const std::vector<uint8_t>* bytes, const std::string& name) {
    QPixmap picture;
    if (!bytes || !picture.loadFromData(bytes->data(), static_cast<uint>(bytes->size())))
        throw ECorvelaError("Picture not found: " + name);
    return picture;
}

void CentreOnScreen(QWidget* w) {
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect area = s->availableGeometry();
    QRect frame = w->frameGeometry();
    w->move(area.center() - frame.center() + w->pos());
}

int AddSorted(QListWidget* list, const std::string& cp936) {
    int pos = SortedPosition(list->count(), cp936, [list](int i) { return ItemText(list, i); });
    auto* item = new QListWidgetItem(Qs(cp936));
    item->setData(TextRole, Bytes(cp936));
    list->insertItem(pos, item);
    return pos;
}

int AddSorted(QComboBox* box, const std::string& cp936) {
    int pos = SortedPosition(box->count(), cp936, [box](int i) { return ItemText(box, i); });
    box->insertItem(pos, Qs(cp936), Bytes(cp936));
    return pos;
}

std::string ItemText(const QListWidget* list, int i) {
    const QListWidgetItem* item = list->item(i);
    return item ? FromBytes(item->data(TextRole)) : std::string();
}

std::string ItemText(const QComboBox* box, int i) {
    if (i < 0 || i >= box->count()) return {};
    return FromBytes(box->itemData(i));
}

std::string SelectedText(const QComboBox* box) {
    return ItemText(box, box->currentIndex());
}

int IndexOf(const QComboBox* box, const std::string& cp936) {
    for (int i = 0; i < box->count(); ++i)
        if (ItemText(box, i) == cp936) return i;
    return -1;
}

} // namespace dlg
