/*
 * Runs the program's allocation calculation over a JSON array of cases and returns the array with
 * each case's results added. RunCases parses and checks the input, then hands each object to
 * runCase. runCase turns the object's fields into HaibunInputs and a KaimeHyo of bet rows, and
 * calls CalcHaibun with a hook that catches the warning. It then reads the amounts and payouts
 * back from the rows. Cases keep their order.
 */
#include "tools/haibun/Haibun.h"

#include "betting/KaimeHyo.h"
#include "platform/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace koravel::haibun {

namespace {

// A case's text field; a number is taken as its plain decimal form.
QString text(const QJsonValue& v) {
    // A string is used as it stands. A number goes through Money, and a number Money cannot hold
    // gives an empty text, as do null and every other kind of value.
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        if (const auto m = Money::FromDouble(v.toDouble()))
            return m->toString();
    }
    return QString();
}

QJsonObject runCase(QJsonObject c) {
    HaibunInputs in;
    // A missing method becomes -1 and a missing p becomes 10. A null or absent unit leaves in.unit
    // as HaibunInputs starts it.
    in.method = c.value(QLatin1String("method")).toInt(-1);
    const QJsonValue unit = c.value(QLatin1String("unit"));
    if (!unit.isNull() && !unit.isUndefined())
        in.unit = ParseYenText(text(unit));
    in.toshiKin = text(c.value(QLatin1String("total")));
    in.lostKin = text(c.value(QLatin1String("lost")));
    in.rieki = text(c.value(QLatin1String("rieki")));
    in.choseiPer = c.value(QLatin1String("p")).toInt(10);

    KaimeHyo table;
    for (const QJsonValue& v : c.value(QLatin1String("rows")).toArray()) {
        const QJsonObject r = v.toObject();
        KaimeHyoRec row;
        row.Shubetu = 1;
        row.Kachishiki = KachishikiName(1);
        row.SaishinOdds = text(r.value(QLatin1String("saishin")));
        // A row without konyu is bought at its latest odds.
        row.KonyuOdds = r.contains(QLatin1String("konyu")) ? text(r.value(QLatin1String("konyu"))) : row.SaishinOdds;
        row.HaraiTanka = text(r.value(QLatin1String("tanka")));
        row.OddsHendo = QStringLiteral("－");
        table.push_back(row);
    }

    // Stays JSON null unless the hook is called; a later warning replaces an earlier one.
    QJsonValue warning;
    HaibunHooks hooks;
    hooks.warn = [&](const QString& t) { warning = t; };
    // A failing calculation still yields amounts and payouts, read from the rows as CalcHaibun
    // left them.
    try {
        CalcHaibun(table, in, hooks);
    } catch (const Error& e) {
        c.insert(QLatin1String("error"), e.description());
    }
    QJsonArray amounts, payouts;
    for (const KaimeHyoRec& r : table) {
        const auto m = Money::Parse(r.KonyuKin);
        amounts.append(m ? QJsonValue(m->toDouble()) : QJsonValue());
        payouts.append(r.Haraimodoshi);
    }
    c.insert(QLatin1String("amounts"), amounts);
    c.insert(QLatin1String("payouts"), payouts);
    c.insert(QLatin1String("warning"), warning);
    return c;
}

}  // namespace

QByteArray RunCases(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("the input is not JSON: " + error.errorString().toStdString());
    if (!doc.isArray())
        throw std::runtime_error("the input is not an array of cases");
    QJsonArray out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            throw std::runtime_error("a case is not an object");
        out.append(runCase(v.toObject()));
    }
    return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

}  // namespace koravel::haibun
