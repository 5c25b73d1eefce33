#include "TextCodec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace rtl {

namespace {

// One conversion descriptor per direction and thread; iconv_t is not
// shareable between threads and opening one costs more than a short text.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; on an invalid or unconvertible input
    // sequence calls onBad(consumedInputBytes) which returns how many input
    // bytes to skip and appends its replacement to out.
    template <class OnBad> std::string run(std::string_view in, OnBad onBad) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        std::vector<char> buf(in.size() * 4 + 16);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = buf.data();
            size_t dstLeft = buf.size();
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf.data(), dst);
            if (r != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            size_t skip = onBad(out, std::string_view(src, srcLeft), errno == EINVAL);
            if (skip > srcLeft) skip = srcLeft;
            src += skip;
            srcLeft -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toUtf8() {
    thread_local Converter c("UTF-8", "CP936");
    return c;
}

Converter& fromUtf8() {
    thread_local Converter c("CP936", "UTF-8");
    return c;
}

size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

} // namespace

std::string Cp936ToUtf8(std::string_view gb) {
    return toUtf8().run(gb, [](std::string& out, std::string_view rest, bool truncated) {
        if (truncated) return rest.size(); // lone lead byte at the end: dropped
        out += "\xEF\xBF\xBD";
        unsigned char lead = static_cast<unsigned char>(rest[0]);
        // A lead byte followed by a bad trail byte: skip only the lead so
        // the next character still decodes.
        (void)lead;
        return size_t{1};
    });
}

std::string Utf8ToCp936(std::string_view utf8) {
    return fromUtf8().run(utf8, [](std::string& out, std::string_view rest, bool) {
        out += '?';
        size_t n = utf8SequenceLength(static_cast<unsigned char>(rest[0]));
        return n <= rest.size() ? n : rest.size();
    });
}

bool EncodableInCp936(std::string_view utf8) {
    bool ok = true;
    fromUtf8().run(utf8, [&ok](std::string&, std::string_view rest, bool) {
        ok = false;
        return rest.size();
    });
    return ok;
}

std::u32string Cp936ToUcs4(std::string_view gb) {
    std::string utf8 = Cp936ToUtf8(gb);
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        size_t n = utf8SequenceLength(c);
        char32_t cp = n == 1 ? c : (c & (0x7F >> n));
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string_view Cp936Prefix(std::string_view gb, size_t maxBytes) {
    if (gb.size() <= maxBytes) return gb;
    size_t i = 0;
    while (i < maxBytes) {
        unsigned char c = static_cast<unsigned char>(gb[i]);
        size_t n = c >= 0x81 && c <= 0xFE ? 2 : 1;
        if (i + n > maxBytes) break;
        i += n;
    }
    return gb.substr(0, i);
}

std::string PrintableCp936(std::string_view gb) {
    // One character of the code page, not a control character.
    auto shown = [](std::string_view ch) {
        std::u32string u = Cp936ToUcs4(ch);
        return u.size() == 1 && u[0] >= 0x20 && u[0] != 0x7F && u[0] != 0xFFFD;
    };
    std::string out;
    out.reserve(gb.size());
    for (size_t i = 0; i < gb.size();) {
        const unsigned char c = static_cast<unsigned char>(gb[i]);
        if (c < 0x80) {
            out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
            ++i;
        } else if (c >= 0x81 && c <= 0xFE && i + 1 < gb.size() && shown(gb.substr(i, 2))) {
            out += gb.substr(i, 2);
            i += 2;
        } else {
            out += shown(gb.substr(i, 1)) ? static_cast<char>(c) : '?';
            ++i;
        }
    }
    return out;
}

} // namespace rtl
