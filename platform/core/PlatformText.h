// The platform layer's own error messages, worded as the platform's
// messages read on a Chinese desktop. Each gives CP936 text, a whole
// sentence ending in "。" unless it is a reason that goes inside another
// message. Files are named by the path they were asked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rtl::msg {

// UTF-8 text of the source as CP936.
std::string Gb(std::string_view utf8);
// A path in CP936, for a message.
std::string FileName(const std::filesystem::path& file);
// “text”, with control characters and bytes that are no CP936 text shown
// as '?': what is quoted often comes from a damaged file.
std::string Quoted(std::string_view cp936);
// The same for a name read from a record, cut to its first 40 bytes ("…"
// after it when cut): a damaged record's name may be 255 bytes of noise.
std::string QuotedName(std::string_view cp936);

std::string FileNotFound(const std::filesystem::path& file);   // 找不到文件“…”。
std::string CannotOpenFile(const std::filesystem::path& file); // 无法打开文件“…”。
// 无法打开文件“…”：reason。
std::string CannotOpenFile(const std::filesystem::path& file, std::string_view cp936Reason);
// Reasons for it.
std::string LinkLoopReason();            // 符号链接构成循环
std::string NotAFileReason(bool folder); // 这是文件夹，不是文件 / 这不是普通文件
std::string NoReadPermissionReason();    // 没有读取的权限
// A file that is there but that an open for writing would refuse.
std::string CannotWriteFile(const std::filesystem::path& file); // 无法写入文件“…”：…。
// A file beyond what its format can hold, left unread.
std::string FileTooLarge(const std::filesystem::path& file, uint64_t limit); // 文件“…”过大…。
std::string CannotCreateFile(const std::filesystem::path& file); // 无法创建文件“…”。
std::string ReadError(const std::filesystem::path& file);  // 读取文件“…”时出错。
std::string WriteError(const std::filesystem::path& file); // 写入文件“…”时出错。
// A write that failed after the file's old bytes had begun to change.
std::string WriteErrorMayBeDamaged(const std::filesystem::path& file); // …时出错，文件可能已损坏。

std::string InvalidInteger(std::string_view cp936Text); // “…”不是有效的整数值。
std::string InvalidFloat(std::string_view cp936Text);   // “…”不是有效的浮点数值。
std::string ListIndexOutOfBounds(int64_t index);        // 列表索引越界（n）。
// A tree item more than one level below the one before it.
std::string InvalidTreeLevel(int64_t level, std::string_view cp936Text); // 项目“…”的级别（n）无效。

// Damage of a file, with a reason: 文件“…”已损坏：reason。
std::string DamagedFile(const std::filesystem::path& file, std::string_view cp936Reason);
// A reason for it from a file's faults in file order: the first three, then
// how many more (a；b；c；另有 n 处).
std::string FirstFaults(const std::vector<std::string>& cp936Faults);

} // namespace rtl::msg
