#pragma once
// UTF-8 texts to Qt and back, for every layer that talks to Qt.
#include <string>
#include <string_view>

#include <QString>

namespace kolvera {

inline QString qstr(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string ustr(const QString& s) { return s.toStdString(); }

}  // namespace kolvera
