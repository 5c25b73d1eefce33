#include "FilePath.h"

#include "TextCodec.h"

#include <string>

namespace rtl {

std::filesystem::path MapFileName(std::string_view cp936Name) {
    std::string name = Cp936ToUtf8(cp936Name);
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.size() >= 2 && name[0] == '.' && name[1] == '/') name.erase(0, 2);
    return std::filesystem::path(name);
}

bool FileExists(std::string_view cp936Name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(MapFileName(cp936Name), ec);
}

} // namespace rtl
