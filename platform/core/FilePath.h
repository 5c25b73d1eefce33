// The programs name their files as they did on their first platform: bare
// names or ".\" paths relative to the current folder, "\" separators, GB2312
// names. On disk they are "/"-separated UTF-8 names in the current folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace rtl {

// ".\资源文件\界面描述2.txt" (CP936) -> "资源文件/界面描述2.txt" (UTF-8).
std::filesystem::path MapFileName(std::string_view cp936Name);

bool FileExists(std::string_view cp936Name);

} // namespace rtl
