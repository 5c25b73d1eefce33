// The screen's cursor table: slot 0 the default arrow, crNone no pointer,
// slots 1 and up the program's own cursors, made from pictures.
#pragma once

#include "CursorSlots.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <map>
#include <string_view>

namespace plat {

class ScreenCursors {
public:
    static ScreenCursors& Instance();

    // Installs a cursor in a slot (1 and up); the hot spot defaults to the
    // picture's centre.
    void Set(int slot, const QImage& picture, QPoint hotSpot = QPoint(-1, -1));
    // The same from the bytes of a picture file (PNG); raises ECorvelaError
    // when they are not a picture.
    void SetFromBytes(int slot, std::string_view bytes, QPoint hotSpot = QPoint(-1, -1));
    bool Has(int slot) const { return cursors_.count(slot) != 0; }
    // The cursor of a slot; an empty slot gives the default arrow.
    QCursor Cursor(int slot) const;

private:
    std::map<int, QCursor> cursors_;
};

} // namespace plat
