/*
 * Keeps the screen's cursor table. Set turns a picture into a QCursor stored under its slot, and
 * SetFromBytes first decodes file bytes into that picture. Cursor looks a slot up: crNone gives a
 * blank pointer and an unfilled slot gives the arrow.
 */
#include "Cursors.h"

#include "PlatformText.h"
#include "RunTime.h"

#include <QPixmap>

namespace plat {

ScreenCursors& ScreenCursors::Instance() {
    // Never freed: its pixmaps must not outlive the application object.
    static ScreenCursors* cursors = new ScreenCursors;
    return *cursors;
}

void ScreenCursors::Set(int slot, const QImage& picture, QPoint hotSpot) {
    // Slot 0 and every negative slot stay reserved, and the message names the refused slot.
    if (slot <= 0)
        throw ECorvelaError(rtl::msg::Gb("光标位置 ") + std::to_string(slot) +
                            rtl::msg::Gb(" 已保留。"));
    // Setting a slot again replaces its cursor. A hot spot of (-1, -1) makes QCursor use the
    // pixmap's centre.
    cursors_.insert_or_assign(slot, QCursor(QPixmap::fromImage(picture), hotSpot.x(), hotSpot.y()));
}

void ScreenCursors::SetFromBytes(int slot, std::string_view bytes, QPoint hotSpot) {
    QImage picture;
    if (!picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                              static_cast<int>(bytes.size())))
        throw ECorvelaError(rtl::msg::Gb("光标 ") + std::to_string(slot) +
                            rtl::msg::Gb(" 的数据不是图片。"));
    Set(slot, picture, hotSpot);
}

QCursor ScreenCursors::Cursor(int slot) const {
    // crNone is answered before the table is searched.
    if (slot == crNone) return QCursor(Qt::BlankCursor);
    auto it = cursors_.find(slot);
    return it != cursors_.end() ? it->second : QCursor(Qt::ArrowCursor);
}

} // namespace plat
