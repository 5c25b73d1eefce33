// CP936 text at the widget boundary: labels, edits, captions.
#pragma once

#include "TextCodec.h"

#include <QString>
#include <string>
#include <string_view>

namespace plat {

inline QString ToQString(std::string_view cp936) {
    return QString::fromStdString(rtl::Cp936ToUtf8(cp936));
}

// Characters CP936 cannot hold become '?'.
inline std::string ToCp936(const QString& text) {
    return rtl::Utf8ToCp936(text.toStdString());
}

} // namespace plat
