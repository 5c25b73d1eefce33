// Picture collections: named pictures, each cut into equal patterns, kept in
// our own ".rxf" container and drawn onto a Surface plain (colour-keyed),
// additively or rotated.
//
// The .rxf layout. Every integer is little-endian; there is no padding.
//
//   offset  size  field
//   0       4     magic "RXF" followed by byte 0x1A
//   4       4     uint32 format version, 1
//   8       4     uint32 item count N
//   12      ...   N items, one after the other, each:
//                   1      uint8  name length n, 1..255
//                   n      name, CP936 text without control characters
//                          (found without regard to ASCII case)
//                   4      uint32 pattern width  (0: the whole picture width)
//                   4      uint32 pattern height (0: the whole picture height)
//                   4      uint32 transparent colour, COLORREF R + 256 G + 65536 B
//                          (the top byte is 0)
//                   4      uint32 PNG length L, at least 1
//                   L      a complete PNG file (any colour type or bit depth)
//   The file ends right after the last item.
//
// Patterns are laid out left to right, then top to bottom: with C = picture
// width div pattern width columns, pattern n has its top-left corner at
// ((n mod C) * pattern width, (n div C) * pattern height). The pattern size
// must not exceed the picture. Pixels whose PNG alpha is 0 count as the
// transparent colour; other alpha values are drawn opaque. Every draw leaves
// out the transparent colour.
//
// Limits for files from outside: a picture is at most 8192 pixels wide and
// high and 16 Mi pixels in all; a file breaking any rule above is reported
// as damaged with an error naming the file and the items.
#pragma once

#include "Rect.h"
#include "RunTime.h"
#include "Surface.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Raised for a damaged collection file and for a picture name a collection
// does not hold.
class EPictureCollectionError : public ECorvelaError {
public:
    using ECorvelaError::ECorvelaError;
};

// An image in memory, row after row without gaps. Pixels are 0xAARRGGBB when
// HasAlpha, else XRGB (0x00RRGGBB, the top byte ignored).
struct TRxfImage {
    int Width = 0;
    int Height = 0;
    bool HasAlpha = false;
    std::vector<uint32_t> Pixels;
};

namespace rxf {

constexpr int MaxSide = 8192;
constexpr int64_t MaxPixels = 16 * 1024 * 1024;

// PNG bytes of an image (RGB, or RGBA with HasAlpha). Raises
// EPictureCollectionError on a bad image.
std::vector<uint8_t> EncodePng(const TRxfImage& image);

// Any PNG to 0xAARRGGBB pixels (HasAlpha set). Raises EPictureCollectionError
// for damaged data or a picture beyond the limits above.
TRxfImage DecodePng(const uint8_t* data, size_t size);

// 1..255 bytes of CP936 text without control characters.
bool ValidName(std::string_view name);

} // namespace rxf

// One picture of a collection.
class TPictureCollectionItem {
public:
    // Pixels are XRGB; transparentColor is a COLORREF.
    TPictureCollectionItem(std::string name, int width, int height, std::vector<uint32_t> pixels,
                           int patternWidth, int patternHeight, uint32_t transparentColor);

    const std::string& Name() const { return name_; }
    // The whole picture.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pattern size (the whole picture when the item has none).
    int PatternWidth() const { return patternWidth_; }
    int PatternHeight() const { return patternHeight_; }
    int PatternCount() const { return patternCount_; }
    uint32_t TransparentColor() const { return transparentColor_; }
    // Pixel of the whole picture, XRGB.
    uint32_t Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Pattern n with its top-left corner at (x, y). A pattern number outside
    // 0..PatternCount-1 draws nothing; everything is clipped to the surface.
    void Draw(Surface& dest, int x, int y, int pattern) const;

    // Pattern n stretched into rect: each channel gains source * alpha / 255
    // (truncated), saturating at 255. Alpha is clamped to 0..255.
    void DrawAdd(Surface& dest, const TRect& rect, int pattern, int alpha) const;

    // Pattern n scaled to width x height, its centre placed at (x, y), turned
    // clockwise on the screen by angle/256 of a full turn.
    void DrawRotate(Surface& dest, int x, int y, int width, int height, int pattern,
                    int angle) const;

private:
    // Top-left corner of pattern n inside the picture.
    void PatternOrigin(int pattern, int& sx, int& sy) const;

    std::string name_;
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    int patternWidth_;
    int patternHeight_;
    int patternCount_;
    uint32_t transparentColor_;
    uint32_t key_; // the transparent colour as a pixel
};

class TPictureCollection {
public:
    // Replaces the items with those of a .rxf file. Raises EInOutError when
    // the file cannot be read (the collection is then empty) and
    // EPictureCollectionError, one message naming the file and what is
    // wrong, when it is damaged: a damaged item is left out and the others
    // kept; after an item cut short the file cannot be read further.
    void LoadFromFile(const std::filesystem::path& file);
    // Same from bytes in memory; source names them in errors.
    void LoadFromBytes(const std::vector<uint8_t>& bytes, const std::filesystem::path& source);
    // The last load could not read the whole file (missing, unreadable or
    // damaged). Its error said so once; pictures missing because of it need
    // no message of their own.
    bool LoadFailed() const { return loadFailed_; }
    // The file of the last load (the source named for a load from bytes).
    const std::filesystem::path& Source() const { return source_; }

    int Count() const { return static_cast<int>(items_.size()); }
    const TPictureCollectionItem& Items(int index) const;

    // The first item of that name, ASCII letters compared without regard to
    // case; raises EPictureCollectionError naming the picture when absent.
    const TPictureCollectionItem& Find(std::string_view name) const;
    // -1 when absent.
    int IndexOf(std::string_view name) const;

    // Changes with every load, and no two loads of any collections share
    // one: drawing kept from items of a load can tell that they are gone.
    uint64_t Generation() const { return generation_; }

private:
    std::vector<TPictureCollectionItem> items_;
    bool loadFailed_ = false;
    uint64_t generation_ = 0;
    std::filesystem::path source_;
};

// Writes .rxf collections; used by the artwork tools.
class TRxfWriter {
public:
    // Adds an item. A name must be a valid one (rxf::ValidName); the pattern size 0 means
    // the whole picture and must not exceed it. Raises
    // EPictureCollectionError on a bad argument.
    void Add(std::string_view name, const TRxfImage& image, int patternWidth, int patternHeight,
             uint32_t transparentColor);

    int Count() const { return static_cast<int>(items_.size()); }
    std::vector<uint8_t> Bytes() const;
    // Written to a temporary file and renamed into place (in place where the
    // folder refuses that, see rtl::WriteFileAtomic).
    void SaveToFile(const std::filesystem::path& file) const;

private:
    struct Entry {
        std::string name;
        uint32_t patternWidth;
        uint32_t patternHeight;
        uint32_t transparentColor;
        std::vector<uint8_t> png;
    };
    std::vector<Entry> items_;
};
