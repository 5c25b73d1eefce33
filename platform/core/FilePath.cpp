/*
 * Maps the programs' CP936 names with backslash separators to UTF-8 paths relative to the current
 * folder. It also tells an absent name apart from one that stat cannot look up for other reasons.
 */
#include "FilePath.h"

#include "TextCodec.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace rtl {

std::filesystem::path MapFileName(std::string_view cp936Name) {
    std::string name = Cp936ToUtf8(cp936Name);
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.size() >= 2 && name[0] == '.' && name[1] == '/') name.erase(0, 2);
    return std::filesystem::path(name);
}

bool FileMissing(const std::filesystem::path& file) {
    struct stat st;
    // stat follows links, so a link that leads nowhere fails with ENOENT and counts as missing.
    if (::stat(file.c_str(), &st) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

bool FileExists(std::string_view cp936Name) {
    return !FileMissing(MapFileName(cp936Name));
}

} // namespace rtl
