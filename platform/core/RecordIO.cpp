#include "RecordIO.h"

#include "PlatformText.h"
#include "RunTime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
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
    if (exponent == 0 && mantissa == 0)
        r = 0;
    else if (exponent == 0x7FFF)
        r = (mantissa << 1) ? NAN : INFINITY;
    else
        r = std::ldexp(m, exponent - 16383 - 63);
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

namespace {

EInOutError OpenError(const std::filesystem::path& file, int e) {
    if (e == ENOENT || e == ENOTDIR) return EInOutError(msg::FileNotFound(file), file);
    if (e == ELOOP) return EInOutError(msg::CannotOpenFile(file, msg::LinkLoopReason()), file);
    if (e == EACCES || e == EPERM)
        return EInOutError(msg::CannotOpenFile(file, msg::NoReadPermissionReason()), file);
    return EInOutError(msg::CannotOpenFile(file), file);
}

// A file open for reading. Only a regular file is taken, and the open does
// not wait: a pipe or a device planted under the name is refused at once
// instead of stalling or never ending.
class ReadHandle {
public:
    explicit ReadHandle(const std::filesystem::path& file) : file_(file) {
        fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) throw OpenError(file, errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            ::close(fd_);
            throw EInOutError(msg::CannotOpenFile(file), file);
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw EInOutError(msg::CannotOpenFile(file, msg::NotAFileReason(S_ISDIR(st.st_mode))),
                              file);
        }
        size_ = static_cast<uint64_t>(st.st_size);
    }
    ~ReadHandle() { ::close(fd_); }
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    uint64_t size() const { return size_; }

    // Up to n bytes from offset, as far as the size seen at the open: a file
    // that grows meanwhile gives no more than that.
    std::vector<uint8_t> read(uint64_t offset, size_t n) {
        if (offset >= size_) return {};
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
        std::vector<uint8_t> out(n);
        size_t done = 0;
        while (done < n) {
            ssize_t got =
                ::pread(fd_, out.data() + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw EInOutError(msg::ReadError(file_), file_);
            if (got == 0) break;
            done += static_cast<size_t>(got);
        }
        out.resize(done);
        return out;
    }

private:
    const std::filesystem::path& file_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

} // namespace

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& file, size_t maxSize) {
    ReadHandle f(file);
    if (f.size() > maxSize) throw EInOutError(msg::FileTooLarge(file, maxSize), file);
    return f.read(0, maxSize);
}

std::vector<uint8_t> ReadFileStart(const std::filesystem::path& file, size_t limit) {
    return ReadFileRange(file, 0, limit);
}

std::vector<uint8_t> ReadFileRange(const std::filesystem::path& file, uint64_t offset,
                                   size_t limit) {
    ReadHandle f(file);
    return f.read(offset, limit);
}

namespace {

// The file a name finally stands for: symbolic links are followed, also to
// a target that does not exist yet, so that a save replaces the target and
// keeps the link. A loop of links names no file: the save is refused, as
// the open of a reader is.
std::filesystem::path FinalTarget(const std::filesystem::path& name) {
    std::filesystem::path file = name;
    // As many links as the system itself follows in one name.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return file;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec) throw EInOutError(msg::CannotOpenFile(name), name);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    throw EInOutError(msg::CannotOpenFile(name, msg::LinkLoopReason()), name);
}

// What a folder or a file refuses for want of rights, as opposed to
// errors of the disk or of the system.
bool Refused(int e) {
    return e == EACCES || e == EPERM;
}

// An open for writing that failed: read-only or refused for want of rights,
// or else only that the file could not be written.
EInOutError WriteOpenError(const std::filesystem::path& name, int e) {
    return EInOutError(
        Refused(e) || e == EROFS ? msg::CannotWriteFile(name) : msg::WriteError(name), name);
}

// A file that is there is replaced only when an open for writing would be
// allowed: a write-protected file stays as it is. Any other failure of the
// open says only that the file could not be written.
void CheckWritable(const std::filesystem::path& file, const std::filesystem::path& name) {
    int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == ENOENT) return;
    throw WriteOpenError(name, errno);
}

// n bytes at offset; false on the first failure.
bool WriteAll(int fd, const uint8_t* data, size_t n, off_t offset) {
    size_t done = 0;
    while (done < n) {
        ssize_t w = ::pwrite(fd, data + done, n - done, offset + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    return WriteAll(fd, bytes.data(), bytes.size(), 0);
}

// Room on the disk for all of the new bytes, taken before any old byte is
// overwritten: a full disk, a quota or a file-size limit then fails here.
// Where the file system keeps no room in advance, the part past the old end
// is written first, which takes the room the file grows by without touching
// an old byte. Either may have lengthened the file on failure; the caller
// cuts it back.
bool ReserveRoom(int fd, const std::vector<uint8_t>& bytes, off_t oldSize) {
    const off_t newSize = static_cast<off_t>(bytes.size());
    if (newSize == 0) return true;
    int r;
    do {
        r = ::fallocate(fd, 0, 0, newSize);
    } while (r != 0 && errno == EINTR);
    if (r == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    return newSize <= oldSize || WriteAll(fd, bytes.data() + oldSize,
                                          bytes.size() - static_cast<size_t>(oldSize), oldSize);
}

// Where the folder lets no temporary file be made, or none be renamed over
// the file (a shared sticky folder and another user's file), but the file
// itself may be written: it is written through one open that follows no
// link, keeping its owner and permission bits. The room comes first, then
// the new bytes over the old from the start, then the cut to the new length.
// A failure before the first old byte changed leaves the old file whole and
// is a failed save; one after it says the file may now be damaged.
void WriteInPlace(const std::filesystem::path& file, const std::filesystem::path& name,
                  const std::vector<uint8_t>& bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw WriteOpenError(name, errno);
    // Checked on the handle: what was a file at the first look may have been
    // swapped for a pipe or a device since.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EInOutError(msg::WriteError(name), name);
    }
    const off_t oldSize = st.st_size;
    if (!ReserveRoom(fd, bytes, oldSize)) {
        // Only zeros or new bytes past the old end may have been added:
        // without them the file is the old one again.
        struct stat now {};
        const bool whole =
            (::fstat(fd, &now) == 0 && now.st_size == oldSize) || ::ftruncate(fd, oldSize) == 0;
        ::close(fd);
        throw EInOutError(whole ? msg::WriteError(name) : msg::WriteErrorMayBeDamaged(name), name);
    }
    const off_t newSize = static_cast<off_t>(bytes.size());
    bool ok = WriteAll(fd, bytes) && (newSize >= oldSize || ::ftruncate(fd, newSize) == 0) &&
              ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (!ok) throw EInOutError(msg::WriteErrorMayBeDamaged(name), name);
}

} // namespace

void IgnoreFileSizeSignal() {
    struct sigaction now {};
    if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

void WriteFileAtomic(const std::filesystem::path& name, const std::vector<uint8_t>& bytes,
                     TLinkRule links) {
    IgnoreFileSizeSignal();
    const std::filesystem::path file = links == TLinkRule::Follow ? FinalTarget(name) : name;
    struct stat old;
    const bool exists = ::lstat(file.c_str(), &old) == 0;
    const bool regular = exists && S_ISREG(old.st_mode);
    if (regular) {
        CheckWritable(file, name);
    } else if (exists && links == TLinkRule::Follow) {
        // A pipe, a device or a folder where the file should be is never
        // replaced by a file.
        throw EInOutError(msg::CannotOpenFile(name, msg::NotAFileReason(S_ISDIR(old.st_mode))),
                          name);
    }
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    std::string pattern = dir.string() + "/." + file.filename().string() + ".XXXXXX";
    std::vector<char> tmpl(pattern.begin(), pattern.end());
    tmpl.push_back('\0');
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        if (regular && Refused(errno)) return WriteInPlace(file, name, bytes);
        throw EInOutError(msg::CannotCreateFile(name), name);
    }
    std::string tmp(tmpl.data());
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The replaced file's permission bits stay; a new file gets the usual
    // ones, not mkstemp's 0600.
    mode_t mode;
    if (regular) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        throw EInOutError(msg::WriteError(name), name);
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        if (regular && Refused(e)) return WriteInPlace(file, name, bytes);
        throw EInOutError(msg::WriteError(name), name);
    }
    // The rename itself reaches the disk only with the folder.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) throw EInOutError(msg::WriteError(name), name);
    bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(dfd);
    if (!synced) throw EInOutError(msg::WriteError(name), name);
}

} // namespace rtl
