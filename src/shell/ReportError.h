#pragma once

#include "platform/Error.h"

#include <QString>
#include <exception>
#include <utility>

namespace koravel {

// The common error box: "エラーメッセージ", critical icon, the failure's source,
// signed number and description. A number of 0 shows nothing.
void ReportError(const Error& e);

// Turns whatever was thrown into the program's own failure (source as given
// where the exception carries none).
Error AsError(std::exception_ptr thrown, const QString& source);

// The error guard of an event handler: runs `body`; a failure skips the rest of it
// and is reported. Gives false when something failed.
template <typename Body>
bool Guard(const QString& source, Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        ReportError(AsError(std::current_exception(), source));
        return false;
    }
}

}  // namespace koravel
