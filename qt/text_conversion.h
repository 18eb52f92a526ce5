// The composer's texts and Qt's strings are both UTF-16: each converts to
// the other unit for unit.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vantrel2 {

inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The controls' names, which are ASCII.
inline QString ToQString(std::string_view latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

inline std::u16string ToText(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace vantrel2
