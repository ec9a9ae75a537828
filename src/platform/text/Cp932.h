#pragma once

#include <QByteArray>
#include <QString>

namespace koravel {

// Shift-JIS as Windows writes it (code page 932), through iconv.
// Characters CP932 cannot hold become "?"; bytes that are not CP932 become U+FFFD.
QByteArray ToCp932(const QString& text);
QString FromCp932(const QByteArray& bytes);
QString FromCp932(const char* data, qsizetype size);

}  // namespace koravel
