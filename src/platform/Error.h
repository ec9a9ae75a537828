#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace koravel {

// A failure as the program reports it: where it happened, a signed number and a
// description a user can act on. Never carries a secret.
class Error : public std::runtime_error {
public:
    Error(QString source, std::int32_t number, QString description)
        : std::runtime_error(description.toStdString()),
          source_(std::move(source)), number_(number), description_(std::move(description)) {}

    const QString& source() const { return source_; }
    std::int32_t number() const { return number_; }
    const QString& description() const { return description_; }

private:
    QString source_;
    std::int32_t number_;
    QString description_;
};

// The platform's "unspecified failure"; the start-up reads it as "another copy is running".
inline constexpr std::int32_t kErrAlreadyRunning = -2147467259;

// Numbers of the program's own failures.
enum ErrorNumber : std::int32_t {
    kErrGeneral = 5,        // invalid procedure call or argument
    kErrFileNotFound = 53,
    kErrPermission = 70,
    kErrPathAccess = 75,
    kErrNetwork = 35761,    // the HTTP client's failure
    kErrDatabase = 3000,    // base of the database engine's numbers
    kErrProtect = 3500,
};

}  // namespace koravel
