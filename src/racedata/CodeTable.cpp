/*
 * Looks up one name in CODE_TABLE: the column picks one of four fixed statements, code and value
 * are bound as parameters, and an invalid result becomes nullopt.
 */
#include "racedata/CodeTable.h"

#include "shell/Globals.h"

namespace koravel {

std::optional<QString> CodeName(const QString& code, CodeColumn column, const QString& val) {
    static const char* const kSql[] = {
        "SELECT Name1 FROM CODE_TABLE WHERE Code = ? AND Val = ?",
        "SELECT Name2 FROM CODE_TABLE WHERE Code = ? AND Val = ?",
        "SELECT Name3 FROM CODE_TABLE WHERE Code = ? AND Val = ?",
        "SELECT Name4 FROM CODE_TABLE WHERE Code = ? AND Val = ?",
    };
    const QVariant v = DB().scalar(QLatin1String(kSql[int(column)]), {code, val});
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

}  // namespace koravel
