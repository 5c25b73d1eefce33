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
    return Gb("“") + std::string(cp936) + Gb("”");
}

namespace {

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

std::string CannotCreateFile(const std::filesystem::path& file) {
    return AboutFile("无法创建文件", file, "。");
}

std::string ReadError(const std::filesystem::path& file) {
    return AboutFile("读取文件", file, "时出错。");
}

std::string WriteError(const std::filesystem::path& file) {
    return AboutFile("写入文件", file, "时出错。");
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

} // namespace rtl::msg
