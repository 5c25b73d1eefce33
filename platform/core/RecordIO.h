// Little-endian record fields, read and written one by one. A read takes
// what is left: asking for more bytes than remain fills only the first ones
// and leaves the rest of the destination as it was, the way a stream read
// of a short file behaves. Nothing here casts structs over buffers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A 256-byte short string field: one length byte, then up to 255 bytes of
// CP936 text. All 256 bytes are kept so that a record written back is the
// record read.
struct ShortString {
    std::array<uint8_t, 256> raw{};

    ShortString() = default;
    ShortString(std::string_view s) { assign(s); }

    // The text; a length byte is at most 255, so this never reads past raw.
    std::string_view view() const {
        return std::string_view(reinterpret_cast<const char*>(raw.data()) + 1, raw[0]);
    }
    std::string str() const { return std::string(view()); }
    size_t size() const { return raw[0]; }
    bool empty() const { return raw[0] == 0; }

    // Longer texts are cut to 255 bytes. Bytes after the text are cleared.
    void assign(std::string_view s) {
        raw.fill(0);
        assignKeepingTail(s);
    }
    // Sets length and text only; the bytes after the text keep what they
    // held, as in a record edited in memory and written back.
    void assignKeepingTail(std::string_view s) {
        size_t n = s.size() < 255 ? s.size() : 255;
        raw[0] = static_cast<uint8_t>(n);
        // An empty view may hold no pointer at all, which memcpy must not get.
        if (n != 0) std::memcpy(raw.data() + 1, s.data(), n);
    }
    ShortString& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    bool operator==(const ShortString& o) const { return view() == o.view(); }
    bool operator==(std::string_view s) const { return view() == s; }
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes)
        : ByteReader(bytes.data(), bytes.size()) {}

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }
    // Moves to an absolute offset, clamped to the end.
    void seek(size_t offset) { pos_ = offset < size_ ? offset : size_; }
    void skip(size_t n) { seek(pos_ + (n < remaining() ? n : remaining())); }

    // Copies up to n bytes; returns how many were there.
    size_t bytes(void* dst, size_t n) {
        size_t k = n < remaining() ? n : remaining();
        if (k) std::memcpy(dst, data_ + pos_, k);
        pos_ += k;
        return k;
    }

    // An integer or floating-point field, little-endian. Returns the number
    // of bytes read; with fewer than sizeof(T) left only the low bytes of
    // the value are replaced.
    template <class T> size_t field(T& v) {
        static_assert(std::is_arithmetic_v<T>);
        uint8_t buf[sizeof(T)];
        toLittle(v, buf);
        size_t k = bytes(buf, sizeof(T));
        if (k) v = fromLittle<T>(buf);
        return k;
    }

    // A whole-or-nothing variant for formats that stop at a short field.
    template <class T> bool fullField(T& v) {
        if (remaining() < sizeof(T)) {
            pos_ = size_;
            return false;
        }
        field(v);
        return true;
    }

    size_t field(ShortString& s) { return bytes(s.raw.data(), s.raw.size()); }

    // An 80-bit x87 extended real stored in 10 bytes.
    size_t extended(long double& v);

private:
    template <class T> static void toLittle(T v, uint8_t* out) {
        using U = std::conditional_t<
            sizeof(T) == 8, uint64_t,
            std::conditional_t<sizeof(T) == 4, uint32_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
        U u;
        std::memcpy(&u, &v, sizeof(T));
        for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
    }
    template <class T> static T fromLittle(const uint8_t* in) {
        using U = std::conditional_t<
            sizeof(T) == 8, uint64_t,
            std::conditional_t<sizeof(T) == 4, uint32_t,
                               std::conditional_t<sizeof(T) == 2, uint16_t, uint8_t>>>;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(in[i]) << (8 * i);
        T v;
        std::memcpy(&v, &u, sizeof(T));
        return v;
    }
    friend class ByteWriter;

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class ByteWriter {
public:
    const std::vector<uint8_t>& data() const { return out_; }
    std::vector<uint8_t>& data() { return out_; }
    size_t size() const { return out_.size(); }

    void bytes(const void* src, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(src);
        out_.insert(out_.end(), p, p + n);
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }

    template <class T> void field(T v) {
        static_assert(std::is_arithmetic_v<T>);
        uint8_t buf[sizeof(T)];
        ByteReader::toLittle(v, buf);
        bytes(buf, sizeof(T));
    }
    void field(const ShortString& s) { bytes(s.raw.data(), s.raw.size()); }
    void extended(long double v);

private:
    std::vector<uint8_t> out_;
};

namespace rtl {

// Readers of files a user can replace. Each takes only a regular file,
// opened without waiting (a pipe or device under the name is refused at
// once), and never reads past its limit: the most the file's format can
// hold. Errors raise EInOutError naming the file: missing (also a link
// that leads nowhere), a loop of links, not a regular file, unreadable,
// or too large. The name is a path on disk (see MapFileName).

// The whole file; a file longer than maxSize is refused unread.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file, size_t maxSize);

// At most `limit` bytes from the start of the file, fewer when it is shorter;
// the rest of a longer file is not read.
std::vector<uint8_t> ReadFileStart(const std::filesystem::path& file, size_t limit);

// The same from `offset` on; nothing when the file ends before it.
std::vector<uint8_t> ReadFileRange(const std::filesystem::path& file, uint64_t offset,
                                   size_t limit);

// What a save does with a symbolic link in place of the file: a user's own
// file is saved through the link to its target; a file of the program's own
// folder replaces whatever was planted there.
enum class TLinkRule { Follow, Replace };

// Writes a temporary file in the same folder, flushes it and renames it into
// place, so a failed save never leaves a half-written file. Where the folder
// refuses the temporary file or the rename but the file itself may be
// written, the file is written in place instead, keeping its owner and
// permission bits: the disk's room for the new bytes is taken first, so that
// a full disk, a quota or a file-size limit leaves the old file whole; only
// a failure after old bytes were overwritten leaves it damaged, and its
// message says so (写入文件“…”时出错，文件可能已损坏。). Nothing is written,
// and EInOutError names the file, when the file is there but an open for
// writing would be refused (write-protected), when links loop or lead to
// something that is not a regular file (Follow), when the file is not there
// and the folder lets no file be made (无法创建文件), and on a failed write
// or rename (the old file is then untouched: 写入文件“…”时出错。).
void WriteFileAtomic(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                     TLinkRule links = TLinkRule::Follow);

// A write past a file-size limit fails (EFBIG) instead of ending the
// program: the limit's signal is ignored unless the program handles it.
// Every save does this; a program calls it at start for its other writes.
void IgnoreFileSizeSignal();

} // namespace rtl
