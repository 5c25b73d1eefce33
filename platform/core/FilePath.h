// The programs name their files as they did on their first platform: bare
// names or ".\" paths relative to the current folder, "\" separators, GB2312
// names. On disk they are "/"-separated UTF-8 names in the current folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace rtl {

// ".\资源文件\界面描述2.txt" (CP936) -> "资源文件/界面描述2.txt" (UTF-8).
std::filesystem::path MapFileName(std::string_view cp936Name);

// Nothing stands under the name: no entry, or a link that leads nowhere.
// This is the readers' missing file, which gives defaults without a word.
// Anything else there (a pipe, a folder, a loop of links, a name that cannot
// be looked up) is not missing: reading it fails and says so.
bool FileMissing(const std::filesystem::path& file);

// Not FileMissing.
bool FileExists(std::string_view cp936Name);

} // namespace rtl
