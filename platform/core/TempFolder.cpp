#include "TempFolder.h"

#include "PlatformText.h"
#include "RunTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

namespace {

// The system's reason, for the few errors a user can act on in Chinese.
std::string SystemReason(int e) {
    switch (e) {
    case EACCES:
    case EPERM:
        return msg::Gb("没有权限");
    case ENOENT:
        return msg::Gb("路径不存在");
    case ENOSPC:
        return msg::Gb("磁盘已满");
    case EROFS:
        return msg::Gb("只读文件系统");
    default:
        return msg::Gb("系统错误 ") + std::to_string(e);
    }
}

} // namespace

std::string PrivateTempFolder() {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        folder = std::string(runtime) + "/corvela";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
        folder = base + "/corvela-" + std::to_string(geteuid());
    }

    auto refuse = [&](const std::string& why) {
        return EInOutError(msg::Gb("无法使用临时文件夹") + msg::Quoted(msg::FileName(folder)) +
                           msg::Gb("：") + why + msg::Gb("。"));
    };
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw refuse(SystemReason(errno));
    // Opened without following a link, then checked on the open handle, so
    // the folder cannot be swapped between the check and the use.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        throw refuse(e == ELOOP || e == ENOTDIR ? msg::Gb("不是文件夹") : SystemReason(e));
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    std::string problem;
    if (!ok)
        problem = SystemReason(errno);
    else if (!S_ISDIR(st.st_mode))
        problem = msg::Gb("不是文件夹");
    else if (st.st_uid != geteuid())
        problem = msg::Gb("属于其他用户");
    else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
        problem = SystemReason(errno);
    close(fd);
    if (!problem.empty()) throw refuse(problem);
    return folder + "/";
}

std::vector<uint8_t> ReadOwnFile(const std::filesystem::path& file, size_t maxSize) {
    auto cannotOpen = [&] { return EInOutError(msg::CannotOpenFile(file), file); };
    // Non-blocking, so that a pipe planted under the name cannot stall the open.
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            throw EInOutError(msg::CannotOpenFile(file, msg::NoReadPermissionReason()), file);
        throw cannotOpen();
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        throw cannotOpen();
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        close(fd);
        throw EInOutError(msg::FileTooLarge(file, maxSize), file);
    }
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    bool failed = false;
    // No more than the limit, also from a file that grows while it is read.
    while (out.size() < maxSize) {
        ssize_t n = read(fd, buf, std::min(sizeof buf, maxSize - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    if (failed) throw EInOutError(msg::ReadError(file), file);
    return out;
}

} // namespace rtl
