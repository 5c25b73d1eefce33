// Turns the UTF-8 source of the user manual into the "帮助.txt" the help
// viewer reads (CP936, CR LF), refusing a text the viewer would show wrong:
// characters CP936 lacks, text before the first heading (never shown), a
// heading whose text does not start in column 8 or is longer than the
// viewer keeps (it would be cut), an empty heading, a heading more than one
// level below the one before it, or a contents tree of a single level.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helppack {

// Every broken rule, one message per line that breaks it ("line N: ...");
// empty when the source is fit to ship.
std::vector<std::string> CheckHelpSource(std::string_view utf8);

// The manual as shipped: CP936 bytes, every line ended by CR LF. The
// source's own line ends (LF or CR LF) do not matter.
std::string PackHelp(std::string_view utf8);

} // namespace helppack
