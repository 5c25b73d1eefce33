/*
 * Builds the platform's CP936 error messages from UTF-8 source literals and pieces already in
 * CP936. Gb converts the literals, and Quoted and QuotedName wrap untrusted text in curly quotes
 * after PrintableCp936 cleans it. AboutFile combines these into the file messages, while the
 * reason helpers and FirstFaults produce fragments that other messages embed.
 */
#include "PlatformText.h"

#include "TextCodec.h"

namespace rtl::msg {

std::string Gb(std::string_view utf8) {
    return Utf8ToCp936(utf8);
}

std::string FileName(const std::filesystem::path& file) {
    return Utf8ToCp936(file.string());
}

std::string Quoted(std::string_view cp936) {
    return Gb("“") + PrintableCp936(cp936) + Gb("”");
}

std::string QuotedName(std::string_view cp936) {
    constexpr size_t shown = 40;
    // Cp936Prefix yields at most the first 40 bytes, so a prefix shorter than the input means the
    // name was cut and "…" goes before the closing quote. A 60-byte name shows its prefix, then
    // …”, while a 30-byte name goes through Quoted whole.
    std::string_view start = Cp936Prefix(cp936, shown);
    return start.size() < cp936.size() ? Gb("“") + PrintableCp936(start) + Gb("…”") : Quoted(cp936);
}

namespace {

// The path goes through FileName before quoting, so Quoted receives CP936, and Gb converts the
// UTF-8 literals on either side.
std::string AboutFile(const char* before, const std::filesystem::path& file, const char* after) {
    return Gb(before) + Quoted(FileName(file)) + Gb(after);
}

} // namespace

std::string FileNotFound(const std::filesystem::path& file) {
    return AboutFile("找不到文件", file, "。");
}

std::string CannotOpenFile(const std::filesystem::path& file) {
    return AboutFile("无法打开文件", file, "。");
}

std::string CannotOpenFile(const std::filesystem::path& file, std::string_view reason) {
    // The reason is already CP936, so it is appended unconverted, unlike the literals around it.
    return AboutFile("无法打开文件", file, "：") + std::string(reason) + Gb("。");
}

std::string LinkLoopReason() {
    return Gb("符号链接构成循环");
}

std::string NotAFileReason(bool folder) {
    return Gb(folder ? "这是文件夹，不是文件" : "这不是普通文件");
}

std::string NoReadPermissionReason() {
    return Gb("没有读取的权限");
}

std::string CannotWriteFile(const std::filesystem::path& file) {
    return AboutFile("无法写入文件", file, "：文件是只读的，或者没有写入的权限。");
}

std::string FileTooLarge(const std::filesystem::path& file, uint64_t limit) {
    return AboutFile("文件", file, "过大：超过 ") + std::to_string(limit) + Gb(" 字节，没有读取。");
}

std::string CannotCreateFile(const std::filesystem::path& file) {
    return AboutFile("无法创建文件", file, "。");
}

std::string ReadError(const std::filesystem::path& file) {
    return AboutFile("读取文件", file, "时出错。");
}

std::string WriteError(const std::filesystem::path& file) {
    return AboutFile("写入文件", file, "时出错。");
}

std::string WriteErrorMayBeDamaged(const std::filesystem::path& file) {
    return AboutFile("写入文件", file, "时出错，文件可能已损坏。");
}

std::string InvalidInteger(std::string_view text) {
    return Quoted(text) + Gb("不是有效的整数值。");
}

std::string InvalidFloat(std::string_view text) {
    return Quoted(text) + Gb("不是有效的浮点数值。");
}

std::string ListIndexOutOfBounds(int64_t index) {
    return Gb("列表索引越界（") + std::to_string(index) + Gb("）。");
}

std::string InvalidTreeLevel(int64_t level, std::string_view text) {
    return Gb("项目") + Quoted(text) + Gb("的级别（") + std::to_string(level) + Gb("）无效。");
}

std::string DamagedFile(const std::filesystem::path& file, std::string_view reason) {
    return AboutFile("文件", file, "已损坏：") + std::string(reason) + Gb("。");
}

std::string FirstFaults(const std::vector<std::string>& faults) {
    constexpr size_t shown = 3; // enough to say what happened
    std::string why;
    // Joins at most three faults, with "；" only before the second and later ones. Five faults give
    // a；b；c；另有 2 处, and no faults give an empty string.
    for (size_t i = 0; i < faults.size() && i < shown; ++i)
        why += (i ? Gb("；") : std::string()) + faults[i];
    if (faults.size() > shown)
        why += Gb("；另有 ") + std::to_string(faults.size() - shown) + Gb(" 处");
    return why;
}

} // namespace rtl::msg
