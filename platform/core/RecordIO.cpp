#include "RecordIO.h"

#include "RunTime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

size_t ByteReader::extended(long double& v) {
    uint8_t buf[10] = {};
    size_t k = bytes(buf, 10);
    if (k < 10) return k;
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(buf[i]) << (8 * i);
    int exponent = (buf[8] | (buf[9] << 8)) & 0x7FFF;
    bool negative = buf[9] & 0x80;
    long double m = static_cast<long double>(mantissa);
    long double r;
    if (exponent == 0 && mantissa == 0) r = 0;
    else if (exponent == 0x7FFF) r = (mantissa << 1) ? NAN : INFINITY;
    else r = std::ldexp(m, exponent - 16383 - 63);
    v = negative ? -r : r;
    return k;
}

void ByteWriter::extended(long double v) {
    uint8_t buf[10] = {};
    bool negative = std::signbit(v);
    long double a = std::fabs(v);
    uint64_t mantissa = 0;
    int exponent = 0;
    if (std::isnan(v)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(v)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (a != 0) {
        int e;
        long double f = std::frexp(a, &e); // a = f * 2^e, f in [0.5, 1)
        mantissa = static_cast<uint64_t>(std::ldexp(f, 64));
        exponent = e - 1 + 16383;
    }
    for (int i = 0; i < 8; ++i) buf[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    buf[8] = static_cast<uint8_t>(exponent);
    buf[9] = static_cast<uint8_t>((exponent >> 8) | (negative ? 0x80 : 0));
    bytes(buf, 10);
}

namespace rtl {

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) throw EInOutError("Cannot open file \"" + file.string() + "\"");
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw EInOutError("I/O error reading \"" + file.string() + "\"");
    return out;
}

std::vector<uint8_t> ReadFileStart(const std::filesystem::path& file, size_t limit) {
    return ReadFileRange(file, 0, limit);
}

std::vector<uint8_t> ReadFileRange(const std::filesystem::path& file, uint64_t offset,
                                   size_t limit) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) throw EInOutError("Cannot open file \"" + file.string() + "\"");
    std::vector<uint8_t> out;
    size_t n = 0;
    // An offset past what a file offset can hold lies past the end.
    if (offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
        ::fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0) {
        // No more room than a regular file can give.
        struct stat st {};
        if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
            uint64_t size = static_cast<uint64_t>(st.st_size);
            limit =
                static_cast<size_t>(std::min<uint64_t>(limit, size > offset ? size - offset : 0));
        }
        out.resize(limit);
        n = std::fread(out.data(), 1, limit, f);
    }
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw EInOutError("I/O error reading \"" + file.string() + "\"");
    out.resize(n);
    return out;
}

void WriteFileAtomic(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::path dir = file.parent_path();
    std::string pattern = (dir.empty() ? std::string(".") : dir.string()) + "/." +
                          file.filename().string() + ".XXXXXX";
    std::vector<char> tmpl(pattern.begin(), pattern.end());
    tmpl.push_back('\0');
    int fd = mkstemp(tmpl.data());
    if (fd < 0) throw EInOutError("Cannot create file \"" + file.string() + "\"");
    std::string tmp(tmpl.data());
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    // Keep the usual permissions of a newly created file, not mkstemp's 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmp.c_str(), file.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        throw EInOutError("I/O error writing \"" + file.string() + "\"");
    }
}

} // namespace rtl
