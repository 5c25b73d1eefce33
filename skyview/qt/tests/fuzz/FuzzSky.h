// What the fuzz targets share: the planetarium started without a window in
// a private working folder that holds the bundled files, so that a target
// can replace one file, start the program over it and then use what was
// read: ticks, frames, clicks, keys, a programme played, the dialogs that
// list what the files hold.
//
// Every target defines LLVMFuzzerTestOneInput; libFuzzer drives it, and in
// the ordinary build a small driver feeds it each kept input (seeds and
// reproducers) as a test. Each call starts the program afresh, so an input
// gives the same run whatever came before it.
#pragma once

#include "SkyDialogs.h"
#include "UnitSky.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Once per process, before anything else here: a headless Qt, a private
// working folder made current with a copy of the bundled files (from
// CORVELA_RUN_DIR, else the build's run folder beside the program), the
// settings store and the private temporary folder inside it, and the
// bundled picture collections decoded.
void Setup();

// A file of the working folder (UTF-8 name, "资源文件/界面描述2.txt") set
// to these bytes, put back to the bundled copy, or removed.
void Put(const std::string& name, const uint8_t* data, size_t size);
void Put(const std::string& name, const std::vector<uint8_t>& bytes);
void Restore(const std::string& name);
void Remove(const std::string& name);
// The bundled copy of a file.
const std::vector<uint8_t>& Bundled(const std::string& name);

// Dialogs that answer the star tool with what the target asks for.
class TScriptedDialogs : public TSkyDialogs {
public:
    TStarToolChoice Choice;
    TStarToolChoice ShowStarTool(TFindProc) override { return Choice; }
};
TScriptedDialogs& Dialogs();

// The program's start as Corvela makes it, without a window: the units in
// their order (the city list read), then the main form's loaders and its
// show handler, at a fixed clock time. The pictures are the bundled ones
// already decoded unless PicturesFromFolder: then LoadImg.rxf and
// Messia2.rxf are read from the working folder.
TFormSky& Start(bool PicturesFromFolder = false);
// Ends what Start began.
void Finish();

// n frame ticks: the tickers and their commands and the recompute each
// time, the last one the whole frame tick with its drawing (drawing every
// frame would cost most of the time and find nothing more).
void Ticks(int n);
// A press and release of a mouse button (0 left, 1 right) at (x, y), with
// the move before them and a tick after each, without drawing.
void Click(int x, int y, int button = 0);
// A drag with the left button from one point to another.
void Drag(int x0, int y0, int x1, int y1);
// Every key of the shortcut table, as the key handler receives it.
void PressShortcutKeys();

// What a user does with the screen layout: the mouse over the whole view,
// a click on every button (in its section, at its centre and at its
// corner), a drag over every slider, the panel slid down and up.
void UseLayout();

// The observation settings dialog as it opens, a few countries and cities
// chosen in it, then OK (without saving), and a tick.
void ShowSettingsDialog();
// The star tool as it opens (the programme list, the object list), each
// listed programme previewed, the object list sorted by each column and a
// few objects chosen, then OK with what was chosen last.
void ShowStarTool();

// Bytes of an input taken in order; past the end, zeros.
class TBytes {
public:
    TBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
    // At most n bytes from here on.
    std::string_view Take(size_t n) {
        size_t k = n < size_ - pos_ ? n : size_ - pos_;
        std::string_view s(reinterpret_cast<const char*>(data_) + pos_, k);
        pos_ += k;
        return s;
    }
    bool AtEnd() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
