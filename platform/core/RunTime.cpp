/*
 * Text-to-number and number-to-text conversion, rounding, blank trimming and ASCII-only case
 * folding over byte strings. The parsers check the whole text themselves and raise EConvertError
 * through badInteger or badFloat. Only text already known to be well formed is handed to strtod.
 * FloatToStr rebuilds its output from a fixed %.14e rendering, and SameText is CompareText
 * returning zero.
 */
#include "RunTime.h"

#include "PlatformText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace rtl {

namespace {

// Every control byte counts as a blank, not only space and tab; bytes 0x80 and up never do, so
// CP936 characters at the ends are kept.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

[[noreturn]] void badInteger(std::string_view s) {
    throw EConvertError(msg::InvalidInteger(s));
}

[[noreturn]] void badFloat(std::string_view s) {
    throw EConvertError(msg::InvalidFloat(s));
}

} // namespace

int32_t StrToInt(std::string_view s) {
    // Only spaces are skipped, and only before the sign: " 12" parses, "12 " raises.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) badInteger(s);
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) badInteger(s);
        value = value * 10 + (s[i] - '0');
        // The magnitude is built in 64 bits and capped at 2^31. That keeps long digit strings from
        // overflowing. It also lets "-2147483648" reach negation, while "2147483648" is refused
        // once the sign is known.
        if (value > int64_t{1} << 31) badInteger(s);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) badInteger(s);
    return static_cast<int32_t>(value);
}

double StrToFloat(std::string_view s) {
    std::string_view t = Trim(s);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // The count covers both sides of the point, so "5." and ".5" pass while "." or "e5" alone do
    // not.
    size_t digits = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && isDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) badFloat(s);
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) badFloat(s);
    }
    if (i != t.size()) badFloat(s);
    // The text is now known to be a plain decimal number; strtod is only
    // used for the exact conversion ("C" locale is kept by the programs).
    std::string copy(t);
    double v = std::strtod(copy.c_str(), nullptr);
    // Text such as "1e999" passes the syntax check but gives infinity here, and is refused.
    if (!std::isfinite(v)) badFloat(s);
    return v;
}

std::string FloatToStr(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    char buf[64];
    // Fourteen decimals after the first digit make 15 significant digits. The exponent is read
    // back from this text, so 999999999999999.9, which rounds up to 1.00000000000000e+15, is
    // placed by that rounded exponent and prints "1E15".
    std::snprintf(buf, sizeof buf, "%.14e", v);
    // buf: [-]d.dddddddddddddde[+-]xx
    std::string text(buf);
    size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (isDigit(c)) digits += c;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    // Traced: 1.5e-7 gives digits "15" and exponent -7, so "1.5E-7"; 1e20 gives "1E20".
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        // Exponent -3 with digits "123" writes "0.", two zeros, then "123": "0.00123".
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    size_t intLen = static_cast<size_t>(exponent) + 1;
    // With exponent 2 the integer part takes 3 digits. "12345" becomes "123.45", and "12" alone is
    // padded to "120".
    if (digits.size() <= intLen) {
        out += digits + std::string(intLen - digits.size(), '0');
    } else {
        out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
    return out;
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

int64_t Round(double v) {
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(v)) return 0;
    if (v >= limit) return std::numeric_limits<int64_t>::max();
    if (v < -limit) return std::numeric_limits<int64_t>::min();
    // -2^63 itself is representable and reaches this line. In the default rounding mode nearbyint
    // sends ties to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(v));
}

std::string_view TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper(c);
    return out;
}

int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Bytes are compared unsigned, so CP936 bytes (0x80 and up) sort after all ASCII.
        unsigned char x = static_cast<unsigned char>(upper(a[i]));
        unsigned char y = static_cast<unsigned char>(upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }

} // namespace rtl
