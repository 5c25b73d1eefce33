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

} // namespace rtl
