#pragma once

#include <QString>
#include <optional>

namespace koravel {

// The name columns of the code list CODE_TABLE.
enum class CodeColumn { Name1, Name2, Name3, Name4 };

// The name the code list gives `val` under `code`, as stored; nullopt when the
// list has no such row or the name is NULL.
std::optional<QString> CodeName(const QString& code, CodeColumn column, const QString& val);

}  // namespace koravel
