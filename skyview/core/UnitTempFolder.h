// The folder the help viewer keeps its contents list in.
#pragma once

#include <string>

// This user's private temporary folder (see rtl::PrivateTempFolder), with a
// trailing separator; raises EInOutError when it cannot be made safe.
std::string GetTempFolder();
