// CP936 (GB2312/GBK) <-> UTF-8 at the edges of the system: drawing, widgets
// and file names. Everything inside keeps CP936 bytes.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Bytes that are not valid CP936 become U+FFFD; a lone lead byte at the end
// of the text is dropped.
std::string Cp936ToUtf8(std::string_view gb);

// Characters CP936 cannot hold become '?'. Invalid UTF-8 bytes become '?'.
std::string Utf8ToCp936(std::string_view utf8);

// True when every character of the UTF-8 text has a CP936 form.
bool EncodableInCp936(std::string_view utf8);

// Decodes CP936 into Unicode code points, same rules as Cp936ToUtf8.
std::u32string Cp936ToUcs4(std::string_view gb);

// The longest start of the text of at most maxBytes bytes that does not end
// inside a double-byte character (a lead byte 0x81..0xFE and the byte after
// it go together).
std::string_view Cp936Prefix(std::string_view gb, size_t maxBytes);

// The text with every control character and every byte that is not part of
// a CP936 character replaced by '?': bytes from a damaged file, fit to be
// shown in a message.
std::string PrintableCp936(std::string_view gb);

} // namespace rtl
