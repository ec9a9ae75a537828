// Odds: O1 to O6 into odds (O1 also the runners' win odds and popularity),
// and the time-series O1 snapshots into JKOdds.

#include "platform/sys/Clock.h"
#include "shell/Globals.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVField.h"
#include "racedata/JVImporters.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

namespace koravel {

namespace {

// Where the entries of one bet type lie in its record.
struct OddsLayout {
    const char* shubetu;
    int entries;
    int start;      // first byte of entry 1
    int size;       // bytes per entry
    int numbers;    // horse or frame numbers at the start of an entry
    int numberLen;  // 2 for horses, 1 for frames
    int oddsLen;    // the odds field follows the numbers
    int lastFirst;  // an entry is stored when its first number is 1 to lastFirst
};

const OddsLayout kWin{"1", 28, 44, 8, 1, 2, 4, 28};
const OddsLayout kPlace{"2", 28, 268, 12, 1, 2, 4, 28};  // the lower end of the place odds
const OddsLayout kWakuren{"3", 36, 604, 9, 2, 1, 5, INT_MAX};
const OddsLayout kUmaren{"4", 153, 41, 13, 2, 2, 6, INT_MAX};
const OddsLayout kWide{"5", 153, 41, 17, 2, 2, 5, INT_MAX};  // the lower end of the wide odds
const OddsLayout kUmatan{"6", 306, 41, 13, 2, 2, 6, INT_MAX};
const OddsLayout kSanrenpuku{"7", 816, 41, 15, 3, 2, 6, INT_MAX};
const OddsLayout kSanrentan{"8", 4896, 41, 17, 3, 2, 7, INT_MAX};

struct OddsEntry {
    std::string kaime;  // ASCII digits
    double odds1;

    QString kaimeText() const { return QString::fromLatin1(kaime.data(), qsizetype(kaime.size())); }
};

// The stored entries of one bet type: the combination code (two digits per
// horse, one per frame, in the entry's order) and the odds (the tenths field
// divided by 10; 0 without odds). Records are read whole before anything is
// written, so a record cut short fails before its first row.
std::vector<OddsEntry> parseOdds(const QByteArray& rec, const OddsLayout& l) {
    std::vector<OddsEntry> out;
    out.reserve(size_t(l.entries));
    for (int i = 0; i < l.entries; ++i) {
        const int b = l.start + l.size * i;
        const std::int32_t first = GetFieldLng(rec, b, l.numberLen);
        if (first < 1 || first > l.lastFirst)
            continue;
        // Two digits per horse, written in place; a frame, or a number that is
        // not one of 0 to 99, as its plain number.
        std::int32_t n[3] = {first, 0, 0};
        bool twoDigits = l.numberLen == 2;
        for (int k = 0; k < l.numbers; ++k) {
            if (k)
                n[k] = GetFieldLng(rec, b + l.numberLen * k, l.numberLen);
            twoDigits = twoDigits && n[k] >= 0 && n[k] < 100;
        }
        std::string kaime;
        if (twoDigits) {
            char d[6];
            for (int k = 0; k < l.numbers; ++k) {
                d[2 * k] = char('0' + n[k] / 10);
                d[2 * k + 1] = char('0' + n[k] % 10);
            }
            kaime.assign(d, size_t(2 * l.numbers));
        } else {
            for (int k = 0; k < l.numbers; ++k)
                kaime += (l.numberLen == 2 && n[k] >= 0 && n[k] < 100 ? Digits(n[k], 2) : QString::number(n[k]))
                             .toStdString();
        }
        const std::int32_t odds = GetFieldOdds(rec, b + l.numberLen * l.numbers, l.oddsLen);
        out.push_back({std::move(kaime), odds / 10.0});
    }
    return out;
}

const QString kInsertOdds = QStringLiteral(
    "INSERT INTO odds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, odds1, odds2) VALUES (?, ?, ?, ?, ?, ?, ?)");
const QString kUpdateOdds = QStringLiteral(
    "UPDATE odds SET odds1 = ?, odds2 = ? WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? AND kaime = ?");
const QString kDeleteOdds = QStringLiteral(
    "DELETE FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? AND kaime = ?");
const QString kStoredOdds =
    QStringLiteral("SELECT kaime, odds1, odds2 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ?");
const QString kInsertJKOdds =
    QStringLiteral("INSERT INTO JKOdds (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, happyoDateTime, odds1, odds2) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

// The real-time odds read of one race that replaces all of its odds (nullptr: none runs).
OddsReplace* gReplacing = nullptr;

// The record's entries of one bet type replace the rows an earlier record of
// the race left, so the odds agree with the runners' odds the last O1 wrote:
// a row whose odds are the same stays as it is, a changed one is updated in
// place, a new one inserted, and a combination the record no longer has is deleted.
// The stored rows and the entries are matched by walking both in the order of
// the key's text, the order the odds' key gives the rows already.
void writeOdds(RecordWrites& w, const QByteArray& rec, const OddsLayout& l, const std::vector<OddsEntry>& entries,
               bool yieldEachRow = false) {
    if (entries.empty())
        return;
    const QVariantList key{GetFieldStr(rec, 12, 8), GetFieldStr(rec, 20, 2), GetFieldStr(rec, 26, 2),
                           QString::fromLatin1(l.shubetu)};
    if (gReplacing)
        gReplacing->written(key);

    struct Stored {
        std::string kaime;
        bool same;   // stored as the import writes an unchanged entry: odds1 equal, odds2 0, both real
        double odds1;
        bool seen;   // an entry of the record had it
    };
    std::vector<Stored> stored;
    {
        Recordset rs = DB().query(kStoredOdds, key);
        while (rs.next()) {
            QByteArrayView text;
            double odds1 = 0, odds2 = 0;
            const bool real = rs.realValue(1, odds1) && rs.realValue(2, odds2) && odds2 == 0.0;
            stored.push_back({rs.utf8(0, text) ? std::string(text.data(), size_t(text.size())) : rs.text(0).toStdString(),
                              real, odds1, false});
        }
    }
    const auto byKaime = [](const Stored& a, const Stored& b) { return a.kaime < b.kaime; };
    if (!std::is_sorted(stored.begin(), stored.end(), byKaime))
        std::sort(stored.begin(), stored.end(), byKaime);

    // Entries by their combination, the record's order kept among equal ones.
    std::vector<std::uint32_t> order(entries.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto entryLess = [&](std::uint32_t a, std::uint32_t b) { return entries[a].kaime < entries[b].kaime; };
    if (!std::is_sorted(order.begin(), order.end(), entryLess))
        std::stable_sort(order.begin(), order.end(), entryLess);

    constexpr std::int64_t kRepeat = -2, kNew = -1;  // else the stored row's position
    std::vector<std::int64_t> match(entries.size(), kNew);
    size_t at = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const std::string& kaime = entries[order[i]].kaime;
        if (i > 0 && kaime == entries[order[i - 1]].kaime) {
            match[order[i]] = kRepeat;  // the first entry of a combination counts
            continue;
        }
        while (at < stored.size() && stored[at].kaime < kaime)
            ++at;
        if (at < stored.size() && stored[at].kaime == kaime) {
            match[order[i]] = std::int64_t(at);
            stored[at++].seen = true;
        }
    }

    QVariantList insert = key + QVariantList{QString(), 0.0, 0.0};
    QVariantList update = QVariantList{0.0, 0.0} + key + QVariantList{QString()};
    const auto write = [&](bool exists) {
        // Tried the other way when the row came or went meanwhile.
        if (w.exec(exists ? kUpdateOdds : kInsertOdds, exists ? update : insert) == 0)
            w.exec(exists ? kInsertOdds : kUpdateOdds, exists ? insert : update);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const OddsEntry& e = entries[i];
        const std::int64_t m = match[i];
        if (m == kRepeat)
            continue;
        if (m >= 0 && stored[size_t(m)].same && stored[size_t(m)].odds1 == e.odds1)
            continue;
        insert[4] = update[6] = e.kaimeText();
        insert[5] = update[0] = e.odds1;
        write(m >= 0);
        if (yieldEachRow)
            w.yield();
    }
    QVariantList gone = key + QVariantList{QString()};
    for (const Stored& row : stored)
        if (!row.seen) {
            gone[4] = QString::fromStdString(row.kaime);
            w.exec(kDeleteOdds, gone);
        }
}

}  // namespace

OddsReplace::OddsReplace(const QString& kaisaibi, const QString& kaijyoNo, const QString& raceNo)
    : race_{kaisaibi, kaijyoNo, raceNo} {}

OddsReplace::~OddsReplace() {
    if (gReplacing == this)
        gReplacing = nullptr;
    if (!opened_)
        return;
    // A failure is on its way out: what was read still replaces the race's odds.
    try {
        finish();
    } catch (...) {
    }
}

void OddsReplace::opened() {
    opened_ = true;
    gReplacing = this;
}

void OddsReplace::written(const QVariantList& key) {
    if (key[0] == race_[0] && key[1] == race_[1] && key[2] == race_[2] && !types_.contains(key[3].toString()))
        types_ << key[3].toString();
}

void OddsReplace::finish() {
    if (gReplacing == this)
        gReplacing = nullptr;
    if (!opened_)
        return;
    opened_ = false;
    // The bet types the read wrote no row of: their rows of an earlier read go.
    // The race's stored types are found one look-up on the odds' key each.
    static const QString firstType = QStringLiteral(
        "SELECT shubetu FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? ORDER BY shubetu LIMIT 1");
    static const QString nextType =
        QStringLiteral("SELECT shubetu FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu > ? "
                       "ORDER BY shubetu LIMIT 1");
    static const QString deleteType =
        QStringLiteral("DELETE FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ?");
    QVariantList args = race_ + QVariantList{QString()};
    QVariantList gone;
    for (QVariant type = DB().scalar(firstType, race_); type.isValid(); type = DB().scalar(nextType, args)) {
        if (type.typeId() != QMetaType::QString || !types_.contains(type.toString()))
            gone << type;
        args[3] = type;
    }
    if (gone.isEmpty())
        return;
    RunImportDeletes([&] {
        RecordWrites w;
        for (const QVariant& type : gone) {
            args[3] = type;
            w.exec(deleteType, args);
        }
        w.commit();
    });
}

namespace {

// O2 to O6: one bet type each, odds rows only.
void importOneType(const QByteArray& rec, JVMessage* label, const OddsLayout& l, const QString& title,
                   bool yieldEachRow = false) {
    ImportYield();
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, title, rec);
    const std::vector<OddsEntry> entries = parseOdds(rec, l);
    RecordWrites w;
    writeOdds(w, rec, l, entries, yieldEachRow);
    w.commit();
}

}  // namespace

void ImportO1(const QByteArray& rec, JVMessage* label) {
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("単複枠連オッズ取得処理中(O1)"), rec);

    const std::vector<OddsEntry> win = parseOdds(rec, kWin);
    const std::vector<OddsEntry> place = parseOdds(rec, kPlace);
    const std::vector<OddsEntry> wakuren = parseOdds(rec, kWakuren);

    // The program's own popularity: the first 18 win entries by odds, equal
    // odds in entry order, runners without odds behind them in entry order.
    struct Slot {
        QString umaban;  // empty: no runner
        std::int32_t odds = 0;
    };
    std::array<Slot, 18> ranking;
    for (int n = 0; n < 18; ++n) {
        const int b = kWin.start + kWin.size * n;
        const std::int32_t uma = GetFieldLng(rec, b, 2);
        if (uma >= 1 && uma <= 28)
            ranking[n] = {GetFieldStr(rec, b, 2), GetFieldOdds(rec, b + 2, 4)};
    }
    const auto rankKey = [](const Slot& s) { return s.odds != 0 ? qint64(s.odds) : qint64(INT_MAX) + 1; };
    std::stable_sort(ranking.begin(), ranking.end(),
                     [&](const Slot& a, const Slot& b) { return rankKey(a) < rankKey(b); });

    // A runner whose odds and popularity stand is not written again.
    static const QString updateRunner =
        QStringLiteral("UPDATE UMA_RACE SET Odds = ?1, Ninki = ?2 "
                       "WHERE Year = ?3 AND MonthDay = ?4 AND JyoCD = ?5 AND RaceNum = ?6 AND Umaban = ?7 "
                       "AND (Odds IS NOT ?1 OR Ninki IS NOT ?2)");
    const JVRaceKey key = GetRaceKey(rec);
    RecordWrites w;
    for (int n = 0; n < 18; ++n)
        if (!ranking[n].umaban.isEmpty())
            w.exec(updateRunner, {Digits(ranking[n].odds, 4), Digits(n + 1, 2), key.year, key.monthDay, key.jyoCD,
                                  key.raceNum, ranking[n].umaban});
    writeOdds(w, rec, kWin, win);
    writeOdds(w, rec, kPlace, place);
    writeOdds(w, rec, kWakuren, wakuren);
    w.commit();
}

void ImportO2(const QByteArray& rec, JVMessage* label) {
    importOneType(rec, label, kUmaren, QStringLiteral("馬連オッズ取得処理中(O2)"));
}

void ImportO3(const QByteArray& rec, JVMessage* label) {
    importOneType(rec, label, kWide, QStringLiteral("ワイドオッズ取得処理中(O3)"));
}

void ImportO4(const QByteArray& rec, JVMessage* label) {
    importOneType(rec, label, kUmatan, QStringLiteral("馬単オッズ取得処理中(O4)"), true);
}

void ImportO5(const QByteArray& rec, JVMessage* label) {
    importOneType(rec, label, kSanrenpuku, QStringLiteral("3連複オッズ取得処理中(O5)"));
}

void ImportO6(const QByteArray& rec, JVMessage* label) {
    importOneType(rec, label, kSanrentan, QStringLiteral("3連単オッズ取得処理中(O6)"));
}

void ImportJKO1(const QByteArray& rec, JVMessage* label) {
    ImportYield();
    if (!IsCurrentRace(rec))
        return;
    ShowImportCaption(label, QStringLiteral("時系列オッズ（単複）取得処理中(O1)"), rec);
    const std::vector<OddsEntry> win = parseOdds(rec, kWin);
    const std::vector<OddsEntry> place = parseOdds(rec, kPlace);

    QVariantList row{GetFieldStr(rec, 12, 8), GetFieldStr(rec, 20, 2), GetFieldStr(rec, 26, 2), QString(), QString(),
                     GetFieldStr(rec, 28, 8), 0.0, 0.0};
    RecordWrites w;
    for (const auto* group : {&win, &place}) {
        row[3] = QString::fromLatin1(group == &win ? kWin.shubetu : kPlace.shubetu);
        for (const OddsEntry& e : *group) {
            row[4] = e.kaimeText();
            row[6] = e.odds1;
            w.exec(kInsertJKOdds, row);
            w.yield();
        }
    }
    w.commit();
}

}  // namespace koravel
