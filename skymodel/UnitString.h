// The program's string table: words and messages the code asks for by
// number. Texts are GB2312 bytes; both programs carry the same table.
#pragma once

#include <cstdint>
#include <string>

// Text of entry Ident, or the empty string when the table has no such entry.
std::string GetResStr(int32_t Ident);
