#include "TempFolder.h"

#include "RunTime.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rtl {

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
        return EInOutError("Cannot use the temporary folder \"" + folder + "\": " + why);
    };
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw refuse(std::strerror(errno));
    // Opened without following a link, then checked on the open handle, so
    // the folder cannot be swapped between the check and the use.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        throw refuse(e == ELOOP || e == ENOTDIR ? "not a directory" : std::strerror(e));
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    std::string problem;
    if (!ok)
        problem = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        problem = "not a directory";
    else if (st.st_uid != geteuid())
        problem = "owned by another user";
    else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0)
        problem = std::strerror(errno);
    close(fd);
    if (!problem.empty()) throw refuse(problem);
    return folder + "/";
}

std::vector<uint8_t> ReadOwnFile(const std::filesystem::path& file) {
    auto cannotOpen = [&] { return EInOutError("Cannot open file \"" + file.string() + "\""); };
    // Non-blocking, so that a pipe planted under the name cannot stall the open.
    int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw cannotOpen();
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        throw cannotOpen();
    }
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    bool failed = false;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    if (failed) throw EInOutError("I/O error reading \"" + file.string() + "\"");
    return out;
}

} // namespace rtl
