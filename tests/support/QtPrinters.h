#pragma once

// How failure reports print Qt's values and Money: texts as UTF-8 in quotes, bytes in
// quotes with \xNN outside printable ASCII, moments in ISO form with their offset, amounts
// as plain decimals, instead of as raw object bytes. Every test program's sources see it
// (the build includes it first), so gtest finds each printer beside its type wherever an
// assertion compiles.

#include <QString>
#include <ostream>

class QByteArray;
class QDateTime;

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QDateTime& t, std::ostream* os);

namespace koravel {
class Money;
void PrintTo(const Money& m, std::ostream* os);
}  // namespace koravel
