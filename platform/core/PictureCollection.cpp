/*
 * Reads and writes .rxf picture collections and draws their patterns. LoadFromBytes walks the
 * container item by item and decodes each PNG through libpng into 0xAARRGGBB words. It folds fully
 * transparent pixels into the item's colour key and builds TPictureCollectionItem objects from the
 * rest. Faults are gathered as it goes and thrown together at the end as one
 * EPictureCollectionError, after the good items are stored. Both loads take a new number from a
 * counter shared by all collections, and the three draw methods share PatternOrigin and skip
 * pixels equal to the key. TRxfWriter encodes each image to PNG in Add and lays out the same
 * container in Bytes.
 */
#include "PictureCollection.h"

#include "PlatformText.h"
#include "RecordIO.h"
#include "TextCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <png.h>

// libpng's BGRA output lies in memory as B, G, R, A, which a little-endian uint32 reads as
// 0xAARRGGBB; EncodePng splits words into bytes in the same order.
static_assert(std::endian::native == std::endian::little,
              "pixels are read from PNG bytes as little-endian words");

namespace msg = rtl::msg;

namespace {

constexpr uint8_t kMagic[4] = {'R', 'X', 'F', 0x1A};
constexpr uint32_t kVersion = 1;
// Smallest item: name length byte, one name byte, four 32-bit fields and a
// PNG of at least one byte. Bounds the item count by the file size.
constexpr size_t kMinItemBytes = 1 + 1 + 16 + 1;
// The largest file read. The format sets no bound of its own (a count of
// items, each picture up to 16 Mi pixels); the collections hold a few
// hundred small sprites and pictures, under a megabyte each.
constexpr size_t kMaxFileSize = size_t{64} << 20;

// Takes int64 so that w * h cannot overflow. 8192 * 8192 is 64 Mi, well above MaxPixels, so a
// square picture may be at most 4096 a side.
bool WithinLimits(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= rxf::MaxSide && h <= rxf::MaxSide && w * h <= rxf::MaxPixels;
}

} // namespace

namespace rxf {

std::vector<uint8_t> EncodePng(const TRxfImage& image) {
    // The size is checked before libpng sees it, and Pixels must hold exactly Width * Height
    // words.
    if (!WithinLimits(image.Width, image.Height) ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * image.Height)
        throw EPictureCollectionError("Cannot encode a picture of " + std::to_string(image.Width) +
                                      "x" + std::to_string(image.Height) + " pixels");
    png_image img;
    // libpng's simplified API wants a zeroed png_image with only the version set before use.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image.Width);
    img.height = static_cast<png_uint_32>(image.Height);

    std::vector<uint8_t> rgb;
    const void* buffer = image.Pixels.data();
    // With alpha, the 0xAARRGGBB words already lie in memory as B, G, R, A bytes, so they go to
    // libpng unchanged.
    if (image.HasAlpha) {
        img.format = PNG_FORMAT_BGRA;
    } else {
        img.format = PNG_FORMAT_BGR;
        // Without alpha, each word is repacked into three bytes, B then G then R, with the top
        // byte dropped: 0x00112233 becomes 33 22 11.
        rgb.resize(image.Pixels.size() * 3);
        for (size_t i = 0; i < image.Pixels.size(); ++i) {
            uint32_t p = image.Pixels[i];
            rgb[3 * i] = static_cast<uint8_t>(p);
            rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
            rgb[3 * i + 2] = static_cast<uint8_t>(p >> 16);
        }
        buffer = rgb.data();
    }
    png_alloc_size_t size = 0;
    // With a null buffer, libpng only reports in size how many bytes the PNG needs; the second
    // call writes into a buffer of that size.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, buffer, 0, nullptr))
        throw EPictureCollectionError(std::string("PNG encoding failed: ") + img.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, buffer, 0, nullptr))
        throw EPictureCollectionError(std::string("PNG encoding failed: ") + img.message);
    // The second call leaves in size the bytes actually written, and the vector is trimmed to
    // that.
    out.resize(size);
    return out;
}

TRxfImage DecodePng(const uint8_t* data, size_t size) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    // begin_read parses only the header, so width and height are known before any pixel buffer is
    // allocated.
    if (!png_image_begin_read_from_memory(&img, data, size))
        throw EPictureCollectionError(msg::Gb("PNG 数据有误"));
    // Checking before the resize below keeps a huge declared size from ever being allocated. The
    // read state is freed here because finish_read is never reached.
    if (!WithinLimits(img.width, img.height)) {
        std::string text = msg::Gb("PNG 图片过大（") + std::to_string(img.width) + "x" +
                           std::to_string(img.height) + msg::Gb(" 像素）");
        png_image_free(&img);
        throw EPictureCollectionError(text);
    }
    // Asking for BGRA makes libpng convert any colour type or bit depth to 8-bit B, G, R, A.
    img.format = PNG_FORMAT_BGRA;
    TRxfImage out;
    out.Width = static_cast<int>(img.width);
    out.Height = static_cast<int>(img.height);
    out.HasAlpha = true;
    out.Pixels.resize(static_cast<size_t>(out.Width) * out.Height);
    // A row stride of 0 tells libpng that the rows are packed, width * 4 bytes apart.
    if (!png_image_finish_read(&img, nullptr, out.Pixels.data(), 0, nullptr))
        throw EPictureCollectionError(msg::Gb("PNG 数据有误"));
    return out;
}

bool ValidName(std::string_view name) {
    // The name is compared with its own printable form, so any byte that PrintableCp936 would
    // change or drop rejects it; the 255 cap fits the one-byte length field.
    return !name.empty() && name.size() <= 255 && rtl::PrintableCp936(name) == name;
}

} // namespace rxf

// ---------------------------------------------------------------- items

TPictureCollectionItem::TPictureCollectionItem(std::string name, int width, int height,
                                               std::vector<uint32_t> pixels, int patternWidth,
                                               int patternHeight, uint32_t transparentColor)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(pixels)),
      patternWidth_(patternWidth > 0 ? patternWidth : width),
      patternHeight_(patternHeight > 0 ? patternHeight : height),
      transparentColor_(transparentColor & 0xFFFFFFu),
      key_(ColorRefToXrgb(transparentColor & 0xFFFFFFu)) {
    // A pattern size of 0 or less was already widened to the whole picture above. Only a pattern
    // larger than the picture or a pixel buffer of the wrong length is refused here.
    if (patternWidth_ > width_ || patternHeight_ > height_ || width_ < 1 || height_ < 1 ||
        pixels_.size() != static_cast<size_t>(width_) * height_)
        throw EPictureCollectionError("Picture \"" + name_ + "\" has a bad size");
    // Partial patterns at the right and bottom edges are not counted: a 100x50 picture cut into
    // 30x20 patterns has 3 * 2 = 6.
    patternCount_ = (width_ / patternWidth_) * (height_ / patternHeight_);
}

void TPictureCollectionItem::PatternOrigin(int pattern, int& sx, int& sy) const {
    int columns = width_ / patternWidth_;
    // With 3 columns of 30x20 patterns, pattern 7 starts at (7 mod 3 * 30, 7 div 3 * 20) = (30,
    // 40).
    sx = (pattern % columns) * patternWidth_;
    sy = (pattern / columns) * patternHeight_;
}

void TPictureCollectionItem::Draw(Surface& dest, int x, int y, int pattern) const {
    if (pattern < 0 || pattern >= patternCount_) return;
    int sx, sy;
    PatternOrigin(pattern, sx, sy);
    // The clip is worked out in int64, so x plus the pattern width cannot overflow near the int
    // limit.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t{x} + patternWidth_, dest.width());
    int64_t y1 = std::min<int64_t>(int64_t{y} + patternHeight_, dest.height());
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t key = key_;
    const int n = static_cast<int>(x1 - x0);
    for (int64_t row = y0; row < y1; ++row) {
        // The source starts at the pattern origin, shifted by as many rows and columns as the
        // destination was clipped at the top and left.
        const uint32_t* s =
            pixels_.data() + static_cast<size_t>(sy + (row - y)) * width_ + sx + (x0 - x);
        uint32_t* d = dest.pixels() + static_cast<size_t>(row) * dest.stride() + x0;
        for (int i = 0; i < n; ++i) {
            uint32_t p = s[i];
            // Loaded pixels are XRGB, so the colour-key test is the only transparency; no blending
            // takes place.
            if (p != key) d[i] = p;
        }
    }
}

void TPictureCollectionItem::DrawAdd(Surface& dest, const TRect& rect, int pattern,
                                     int alpha) const {
    if (pattern < 0 || pattern >= patternCount_ || rect.IsEmpty()) return;
    alpha = std::clamp(alpha, 0, 255);
    if (alpha == 0) return;
    // Only the destination is clipped. Source positions are still measured from the unclipped
    // rect, so a rect hanging off the surface keeps its stretch.
    TRect clip = IntersectRect(rect, TRect{0, 0, dest.width(), dest.height()});
    if (clip.IsEmpty()) return;
    int sx, sy;
    PatternOrigin(pattern, sx, sy);
    const int64_t rw = int64_t{rect.Right} - rect.Left, rh = int64_t{rect.Bottom} - rect.Top;
    // Source column of each destination column (nearest pixel).
    std::vector<int> columns(static_cast<size_t>(clip.Width()));
    // Source columns are worked out once and reused on every row. A 30-wide pattern in a 60-wide
    // rect maps columns 0, 1, 2, 3 to source 0, 0, 1, 1.
    for (int i = 0; i < clip.Width(); ++i)
        columns[i] =
            sx + static_cast<int>((int64_t{clip.Left + i} - rect.Left) * patternWidth_ / rw);
    const uint32_t key = key_;
    for (int row = clip.Top; row < clip.Bottom; ++row) {
        int srow = sy + static_cast<int>((int64_t{row} - rect.Top) * patternHeight_ / rh);
        const uint32_t* s = pixels_.data() + static_cast<size_t>(srow) * width_;
        uint32_t* d = dest.pixels() + static_cast<size_t>(row) * dest.stride() + clip.Left;
        for (int i = 0; i < clip.Width(); ++i) {
            uint32_t p = s[columns[i]];
            // Black would add nothing, so it is skipped along with the key.
            if (p == key || (p & 0xFFFFFFu) == 0) continue;
            uint32_t q = d[i];
            // With alpha 128, a red of 200 over a red of 100 gives 100 + 200 * 128 / 255 = 100 +
            // 100 = 200. Over a red of 180 it gives 280, which saturates to 255.
            uint32_t r = ((q >> 16) & 0xFF) + ((p >> 16) & 0xFF) * alpha / 255;
            uint32_t g = ((q >> 8) & 0xFF) + ((p >> 8) & 0xFF) * alpha / 255;
            uint32_t b = (q & 0xFF) + (p & 0xFF) * alpha / 255;
            // The top byte of the result is 0, whatever the destination held there.
            d[i] = (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        }
    }
}

void TPictureCollectionItem::DrawRotate(Surface& dest, int x, int y, int width, int height,
                                        int pattern, int angle) const {
    if (pattern < 0 || pattern >= patternCount_ || width <= 0 || height <= 0) return;
    // This caps the size of the bounding box below, and with it the loops, at four times the
    // largest side.
    if (width > rxf::MaxSide * 4 || height > rxf::MaxSide * 4) return;
    int sx, sy;
    PatternOrigin(pattern, sx, sy);
    // Quarter turns are exact, so the artwork is not blurred at 0, 64, 128, 192.
    int a = ((angle % 256) + 256) % 256;
    double c, s;
    switch (a) {
    case 0:
        c = 1, s = 0;
        break;
    case 64:
        c = 0, s = 1;
        break;
    case 128:
        c = -1, s = 0;
        break;
    case 192:
        c = 0, s = -1;
        break;
    default: {
        // A full turn has 256 steps, so an angle of 32 is 45 degrees.
        double t = a * (2 * M_PI / 256);
        c = std::cos(t);
        s = std::sin(t);
    }
    }
    // Bounding box of the turned picture, clipped to the surface.
    double hw = width / 2.0, hh = height / 2.0;
    // These are the half extents of the turned rectangle: at an angle of 32, a 100x40 picture
    // reaches about 0.707 * 50 + 0.707 * 20 = 49.5 both ways.
    double ex = std::abs(c) * hw + std::abs(s) * hh, ey = std::abs(s) * hw + std::abs(c) * hh;
    // One pixel of margin on each side keeps rounding from cutting off the edge.
    int64_t bx0 = std::max<int64_t>(static_cast<int64_t>(std::floor(x - ex)) - 1, 0);
    int64_t by0 = std::max<int64_t>(static_cast<int64_t>(std::floor(y - ey)) - 1, 0);
    int64_t bx1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(x + ex)) + 1, dest.width());
    int64_t by1 = std::min<int64_t>(static_cast<int64_t>(std::ceil(y + ey)) + 1, dest.height());
    const double scaleX = static_cast<double>(patternWidth_) / width;
    const double scaleY = static_cast<double>(patternHeight_) / height;
    const uint32_t key = key_;
    for (int64_t py = by0; py < by1; ++py) {
        double dy = py + 0.5 - y;
        uint32_t* d = dest.pixels() + static_cast<size_t>(py) * dest.stride();
        for (int64_t px = bx0; px < bx1; ++px) {
            double dx = px + 0.5 - x;
            // Back from the screen into the unturned picture.
            double u = c * dx + s * dy + hw, v = -s * dx + c * dy + hh;
            // Screen pixels that map outside the width x height rectangle lie beyond the picture
            // and are left untouched.
            if (u < 0 || v < 0 || u >= width || v >= height) continue;
            int tx = static_cast<int>(u * scaleX), ty = static_cast<int>(v * scaleY);
            // Floating-point rounding of u * scaleX can still reach the pattern's size at the far
            // edge; this keeps the read inside the pattern.
            if (tx >= patternWidth_ || ty >= patternHeight_) continue;
            uint32_t p = pixels_[static_cast<size_t>(sy + ty) * width_ + sx + tx];
            if (p != key) d[px] = p;
        }
    }
}

// ---------------------------------------------------------------- collection

const TPictureCollectionItem& TPictureCollection::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError(msg::ListIndexOutOfBounds(index));
    return items_[static_cast<size_t>(index)];
}

int TPictureCollection::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Name().size() == name.size() && rtl::SameText(items_[i].Name(), name))
            return static_cast<int>(i);
    return -1;
}

const TPictureCollectionItem& TPictureCollection::Find(std::string_view name) const {
    int i = IndexOf(name);
    if (i < 0)
        throw EPictureCollectionError(msg::Gb("找不到图片") + msg::Quoted(name) + msg::Gb("。"));
    return items_[static_cast<size_t>(i)];
}

namespace {
// One counter serves every collection, so no two loads of any collections get the same generation.
uint64_t loadCount = 0;
} // namespace

void TPictureCollection::LoadFromFile(const std::filesystem::path& file) {
    items_.clear();
    // The state is reset before the read, so if ReadWholeFile throws, the collection is empty,
    // marked failed, has a fresh generation and names this file.
    generation_ = ++loadCount;
    loadFailed_ = true;
    source_ = file;
    // LoadFromBytes repeats the reset so that it can also be called on its own.
    LoadFromBytes(rtl::ReadWholeFile(file, kMaxFileSize), file);
}

namespace {

// "第 n 项" and, once a good name is known, "第 n 项（“name”）".
std::string ItemText(uint32_t index, const std::string& name) {
    // Items are numbered from 1 in messages, so index 0 reads as item 1.
    std::string t = msg::Gb("第 ") + std::to_string(index + 1) + msg::Gb(" 项");
    if (!name.empty()) t += msg::Gb("（") + msg::QuotedName(name) + msg::Gb("）");
    return t;
}

} // namespace

void TPictureCollection::LoadFromBytes(const std::vector<uint8_t>& bytes,
                                       const std::filesystem::path& source) {
    items_.clear();
    generation_ = ++loadCount;
    loadFailed_ = true;
    source_ = source;
    // What was wrong, CP936, in file order.
    std::vector<std::string> damage;
    // finish clears loadFailed_ only when no fault was recorded. Otherwise it throws every fault
    // in one exception, while the good items stay in items_.
    auto finish = [&] {
        if (damage.empty()) {
            loadFailed_ = false;
            return;
        }
        throw EPictureCollectionError(msg::DamagedFile(source, msg::FirstFaults(damage)));
    };

    ByteReader r(bytes);
    uint8_t magic[4] = {};
    uint32_t version = 0, count = 0;
    // A fault in the header stops the read at once, because no item boundary after it can be
    // found.
    if (r.bytes(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) {
        damage.push_back(msg::Gb("不是图片集"));
        return finish();
    }
    // A short field leaves version at 0, and the message then shows 0.
    if (!r.fullField(version) || version != kVersion) {
        damage.push_back(msg::Gb("格式版本 ") + std::to_string(version) + msg::Gb(" 未知"));
        return finish();
    }
    if (!r.fullField(count)) {
        damage.push_back(msg::Gb("缺少项数"));
        return finish();
    }

    // An item whose extent is known but whose contents are bad is left out
    // and the next one read; one cut short ends the reading.
    items_.reserve(std::min<size_t>(count, r.remaining() / kMinItemBytes));
    // The reservation above is capped by the remaining bytes over the smallest item size: a count
    // of 4 Gi with 1,900 bytes left reserves at most 100.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t nameLength = 0;
        if (!r.fullField(nameLength)) {
            damage.push_back(msg::Gb("文件在") + ItemText(i, {}) + msg::Gb("之前结束，应有 ") +
                             std::to_string(count) + msg::Gb(" 项"));
            break;
        }
        std::string name(nameLength, '\0');
        if (r.bytes(name.data(), nameLength) != nameLength) {
            damage.push_back(ItemText(i, {}) + msg::Gb("的名称不完整"));
            break;
        }
        // A name that is no text (most likely the bytes of a picture read
        // from the wrong place) is not quoted in the message.
        const bool badName = !rxf::ValidName(name);
        const std::string where = ItemText(i, badName ? std::string() : name);
        uint32_t pw = 0, ph = 0, transparent = 0, pngLength = 0;
        if (!r.fullField(pw) || !r.fullField(ph) || !r.fullField(transparent) ||
            !r.fullField(pngLength)) {
            damage.push_back(where + msg::Gb("的项头不完整"));
            break;
        }
        // A PNG length of zero, or one past the end, leaves the next item's position unknown, so
        // the read stops.
        if (pngLength == 0 || pngLength > r.remaining()) {
            damage.push_back(where + msg::Gb("的图片数据不完整"));
            break;
        }
        // png points into bytes, which outlives the loop. The reader skips past the PNG before any
        // content check, so a bad item below can be dropped with continue.
        const uint8_t* png = bytes.data() + r.position();
        r.skip(pngLength);
        // From here on the item's extent is known, so each fault below drops only this item.
        if (badName) {
            damage.push_back(where + msg::Gb("的名称有误"));
            continue;
        }
        if (transparent > 0xFFFFFFu) {
            damage.push_back(where + msg::Gb("的透明色有误"));
            continue;
        }
        TRxfImage image;
        try {
            image = rxf::DecodePng(png, pngLength);
        } catch (const EPictureCollectionError& e) {
            // DecodePng's own message follows the item text.
            damage.push_back(where + msg::Gb("的") + e.what());
            continue;
        }
        // A pattern size of 0 passes here; the constructor widens it to the whole picture.
        if (pw > static_cast<uint32_t>(image.Width) || ph > static_cast<uint32_t>(image.Height)) {
            damage.push_back(where + msg::Gb("的图案大于图片"));
            continue;
        }
        // Fully transparent pixels join the colour key; the rest lose alpha.
        const uint32_t key = ColorRefToXrgb(transparent);
        // For example, 0x80FF0000 becomes 0x00FF0000. An opaque pixel that already equals the key
        // is also skipped when drawn.
        for (uint32_t& p : image.Pixels) p = (p >> 24) == 0 ? key : (p & 0xFFFFFFu);
        items_.emplace_back(std::move(name), image.Width, image.Height, std::move(image.Pixels),
                            static_cast<int>(pw), static_cast<int>(ph), transparent);
    }
    // Trailing bytes are a fault only when nothing else was found.
    if (damage.empty() && !r.atEnd()) damage.push_back(msg::Gb("最后一项之后还有多余的数据"));
    finish();
}

// ---------------------------------------------------------------- writer

void TRxfWriter::Add(std::string_view name, const TRxfImage& image, int patternWidth,
                     int patternHeight, uint32_t transparentColor) {
    std::string n(name);
    // These are the name, pattern and colour rules that LoadFromBytes applies, checked here before
    // any encoding.
    if (!rxf::ValidName(name))
        throw EPictureCollectionError("Picture name \"" + n + "\" must be 1 to 255 bytes of text");
    if (patternWidth < 0 || patternHeight < 0 || patternWidth > image.Width ||
        patternHeight > image.Height)
        throw EPictureCollectionError("Picture \"" + n + "\": pattern larger than the picture");
    if (transparentColor > 0xFFFFFFu)
        throw EPictureCollectionError("Picture \"" + n + "\": bad transparent colour");
    // The PNG is made in Add, so Bytes only copies stored data. EncodePng still raises for an
    // image beyond the limits.
    items_.push_back(Entry{n, static_cast<uint32_t>(patternWidth),
                           static_cast<uint32_t>(patternHeight), transparentColor,
                           rxf::EncodePng(image)});
}

std::vector<uint8_t> TRxfWriter::Bytes() const {
    ByteWriter w;
    w.bytes(kMagic, 4);
    w.field(kVersion);
    w.field(static_cast<uint32_t>(items_.size()));
    for (const Entry& e : items_) {
        // Casting the length to a single byte is exact, because ValidName caps names at 255 bytes.
        w.field(static_cast<uint8_t>(e.name.size()));
        w.bytes(e.name.data(), e.name.size());
        w.field(e.patternWidth);
        w.field(e.patternHeight);
        w.field(e.transparentColor);
        // Items are written in the order they were added, each PNG after its 32-bit length.
        w.field(static_cast<uint32_t>(e.png.size()));
        w.bytes(e.png.data(), e.png.size());
    }
    return w.data();
}

void TRxfWriter::SaveToFile(const std::filesystem::path& file) const {
    rtl::WriteFileAtomic(file, Bytes());
}
