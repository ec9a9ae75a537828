#pragma once

// How failure reports print Qt's texts: as UTF-8 in quotes, not as 2-byte objects.
// Every test program's sources see it (the build includes it first), so gtest
// finds it beside QString in the global namespace wherever an assertion compiles.

#include <QString>
#include <ostream>

void PrintTo(const QString& s, std::ostream* os);
