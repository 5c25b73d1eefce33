// Runtime-library helpers the rest of the system relies on: error classes,
// number conversion with fixed "." and "," conventions, rounding, trimming
// and byte-wise text comparison. Text is GB2312/CP936 bytes throughout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// Base of every error the programs raise; what() is CP936 text, converted
// only where it is shown.
class ECorvelaError : public std::runtime_error {
public:
    explicit ECorvelaError(const std::string& message) : std::runtime_error(message) {}
};

// A file that cannot be opened, read, created or written. File() is the
// file the message names, when there is one: a caller that reports each
// file once can tell two failures of one file apart from two files.
class EInOutError : public ECorvelaError {
public:
    explicit EInOutError(const std::string& message, std::filesystem::path file = {})
        : ECorvelaError(message), file_(std::move(file)) {}
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

// A text that is not a number.
class EConvertError : public ECorvelaError {
public:
    using ECorvelaError::ECorvelaError;
};

// An index outside a list.
class EListError : public ECorvelaError {
public:
    using ECorvelaError::ECorvelaError;
};

namespace rtl {

// Leading blanks, an optional sign, then decimal digits to the end; anything
// else (empty text, trailing blanks, other characters, out of Int32 range)
// raises EConvertError quoting the text.
int32_t StrToInt(std::string_view s);

// Decimal number with "." as the separator; leading and trailing blanks are
// allowed. Non-numbers and values that are not finite raise EConvertError.
double StrToFloat(std::string_view s);

// General number format: at most 15 significant digits, no trailing zeros or
// point; scientific ("1.5E-7", "1E20") when the exponent is below -5 or the
// integer part needs more than 15 digits.
std::string FloatToStr(double v);

// Decimal integer text.
std::string IntToStr(int64_t v);

// Round to the nearest integer, ties to even. Defined for every input: a
// value beyond the range gives its nearer end, a non-number 0.
int64_t Round(double v);

// Blanks and control characters (bytes <= 0x20) removed at the ends.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);

// ASCII letters only; other bytes unchanged.
std::string UpperCase(std::string_view s);

// Unsigned byte comparison with ASCII letters folded to upper case; a prefix
// sorts first. Negative, zero or positive.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

} // namespace rtl
