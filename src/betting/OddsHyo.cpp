#include "betting/OddsHyo.h"

#include "platform/num/Digits.h"
#include "platform/db/Database.h"
#include "shell/Globals.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace koravel {

OddsHyo gOddsHyo;

namespace {

// The special-payout flag of each bet type (there is no flag 6).
constexpr int kTokubaraiOf[kShubetuCount + 1] = {0, 1, 2, 3, 4, 5, 7, 8, 9};

struct SlotColumns {
    const char* kumi;
    const char* pay;
    int entries;
};
const SlotColumns kSlots[kShubetuCount + 1] = {
    {nullptr, nullptr, 0},
    {"PayTansyoUmaban", "PayTansyoPay", 3},
    {"PayFukusyoUmaban", "PayFukusyoPay", 5},
    {"PayWakurenKumi", "PayWakurenPay", 3},
    {"PayUmarenKumi", "PayUmarenPay", 3},
    {"PayWideKumi", "PayWidePay", 7},
    {"PayUmatanKumi", "PayUmatanPay", 6},
    {"PaySanrenpukuKumi", "PaySanrenpukuPay", 3},
    {"PaySanrentanKumi", "PaySanrentanPay", 6},
};

const QString kOne = QStringLiteral("1");
const QChar kNoMark;  // a horse without a stored mark adds nothing

qint64 plainNumber(QStringView text) { return PlainDigits(text, 12); }

// A payout column as a whole number in text ("000001230" gives "1230").
QString wholeText(const QString& pay) {
    const QString digits = pay.trimmed();
    if (digits.isEmpty() || digits.size() > 15 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("0");
    return QString::number(digits.toLongLong());
}

// A combination code as a number that keeps its length ("0102" and "102" differ); 0 for
// a code of zeros, -1 for one that is not all digits.
qint64 codeNumber(QStringView code) {
    const qint64 n = plainNumber(code);
    return n <= 0 ? n : n * 16 + code.size();
}

// The horse number of characters `at` and `at` + 1 of a combination code, or -1.
int horseAt(QStringView code, qsizetype at) {
    if (code.size() < at + 2)
        return -1;
    const char16_t a = code[at].unicode(), b = code[at + 1].unicode();
    if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
        return -1;
    return (a - u'0') * 10 + (b - u'0');
}

bool refunded(const std::array<bool, 29>& horses, QStringView code, qsizetype at) {
    const int n = horseAt(code, at);
    return n >= 1 && n <= 28 && horses[size_t(n)];
}

QChar markOf(const YosoMarks& marks, QStringView code, qsizetype at) {
    const int n = horseAt(code, at);
    if (n >= 1 && n <= 18 && !marks[size_t(n)].isEmpty())
        return marks[size_t(n)].front();
    return kNoMark;
}

// The mark codes of a combination's horses, each horse's mark as it stands.
int horseMarks(int t, QStringView code, const YosoMarks& marks, QChar m[3]) {
    m[0] = markOf(marks, code, 0);
    switch (t) {
    case 1:
    case 2: return 1;
    case 4:
    case 5:
        m[1] = markOf(marks, code, 2);
        if (m[1] < m[0])
            std::swap(m[0], m[1]);
        return 2;
    case 6: m[1] = markOf(marks, code, 2); return 2;
    case 7:
        m[1] = markOf(marks, code, 2);
        m[2] = markOf(marks, code, 4);
        if (m[0] == m[1] || m[0] == m[2] || m[1] == m[2])
            m[0] = m[1] = m[2] = u'X';
        else
            std::sort(m, m + 3);
        return 3;
    case 8:
        m[1] = markOf(marks, code, 2);
        m[2] = markOf(marks, code, 4);
        return 3;
    default: return 0;
    }
}

// The mark codes of a combination into `m`, horses without a mark left out; gives how
// many ("XXX" is written as such).
int markCodes(int t, QStringView code, const YosoMarks& marks, QChar m[3]) {
    const int all = horseMarks(t, code, marks, m);
    int n = 0;
    for (int i = 0; i < all; ++i)
        if (m[i] != kNoMark)
            m[n++] = m[i];
    return n;
}

QHash<std::uint64_t, QString>& sharedMarkTexts() {
    static QHash<std::uint64_t, QString> texts;
    return texts;
}

// One shared text for each mark, a table's rows carry few different ones, and the order
// of the marks by character code.
class MarkTexts {
public:
    // The mark's text; `id` numbers the different marks.
    const QString& of(const QChar* m, int n, std::uint32_t& id) {
        // Up to three characters of 16 bits, shorter ones first among equal beginnings.
        std::uint64_t key = 0;
        for (int i = 0; i < 3; ++i)
            key = key << 16 | (i < n ? m[i].unicode() : 0u);
        if (last_ < keys_.size() && keys_[last_] == key) {  // neighbouring rows often share one
            id = std::uint32_t(last_);
            return texts_[last_];
        }
        auto it = ids_.constFind(key);
        if (it == ids_.constEnd()) {
            it = ids_.insert(key, std::uint32_t(texts_.size()));
            texts_.push_back(shared(key, m, n));
            keys_.push_back(key);
        }
        id = it.value();
        last_ = it.value();
        return texts_[it.value()];
    }

    const QString& text(std::uint32_t id) const { return texts_[id]; }

    // Rows (by their mark ids) in mark order, equal marks as they stand: a counting sort.
    std::vector<std::uint32_t> order(const std::vector<std::uint32_t>& rowIds) const {
        std::vector<std::uint32_t> byKey(keys_.size());
        for (std::uint32_t i = 0; i < byKey.size(); ++i)
            byKey[i] = i;
        std::sort(byKey.begin(), byKey.end(), [&](std::uint32_t a, std::uint32_t b) { return keys_[a] < keys_[b]; });
        std::vector<size_t> start(keys_.size() + 1, 0);
        for (std::uint32_t id : rowIds)
            ++start[id + 1];
        std::vector<size_t> first(keys_.size(), 0);
        size_t at = 0;
        for (std::uint32_t id : byKey) {
            first[id] = at;
            at += start[id + 1];
        }
        std::vector<std::uint32_t> rows(rowIds.size());
        for (std::uint32_t r = 0; r < rowIds.size(); ++r)
            rows[first[rowIds[r]]++] = r;
        return rows;
    }

private:
    // The same text for a mark in every load, so that a row holding it already keeps it.
    static QString shared(std::uint64_t key, const QChar* m, int n) {
        QHash<std::uint64_t, QString>& texts = sharedMarkTexts();
        auto it = texts.constFind(key);
        if (it == texts.constEnd()) {
            if (texts.size() >= 4096)  // marks of a damaged table
                texts.clear();
            it = texts.insert(key, QString(m, n));
        }
        return it.value();
    }

    QHash<std::uint64_t, std::uint32_t> ids_;
    std::vector<QString> texts_;
    std::vector<std::uint64_t> keys_;
    size_t last_ = SIZE_MAX;  // the id given last
};

QString symbolOf(QChar code) {
    static const QString symbols[] = {QStringLiteral("◎"), QStringLiteral("○"), QStringLiteral("▲"), QStringLiteral("△"),
                                      QStringLiteral("注"), QStringLiteral("⑥"), QStringLiteral("⑦")};
    if (code >= u'1' && code <= u'7')
        return symbols[code.unicode() - u'1'];
    return QStringLiteral("　");
}

// Texts that many rows and loads share, made once by a key of their value. A pool
// that grows past its bound starts again.
class TextPool {
public:
    template <typename Make>
    const QString& of(qint64 key, Make&& make) {
        auto it = texts_.constFind(key);
        if (it == texts_.constEnd()) {
            if (texts_.size() >= kMost)
                texts_.clear();
            it = texts_.insert(key, make());
        }
        return it.value();
    }
    void clear() { texts_.clear(); }

private:
    static constexpr qsizetype kMost = 50000;
    QHash<qint64, QString> texts_;
};

TextPool& kaimeTexts() {
    static TextPool pool;
    return pool;
}

TextPool& oddsTexts() {
    static TextPool pool;
    return pool;
}

// A combination code of plain digits as a number that keeps its length; -1 for any other.
template <typename Text>
qint64 codeKey(const Text& text) {
    const qint64 n = PlainDigits(text, 12);
    return n < 0 ? -1 : n * 16 + text.size();
}

// The code of a combination key: its number written with the key's count of digits.
QString keyText(qint64 key) {
    const int length = int(key % 16);
    return QStringLiteral("%1").arg(key / 16, length, 10, QLatin1Char('0'));
}

// Odds held in tenths, the usual case, as that whole number of tenths; -1 for others.
qint64 tenthsOf(double v) {
    const double tenths = v * 10;
    const double whole = std::nearbyint(tenths);
    return std::fabs(tenths - whole) < 1e-6 && whole >= 0 && whole < 1e12 ? static_cast<qint64>(whole) : -1;
}

// Text as the database compares it: by UTF-8 bytes, which for UTF-16 differs from
// comparing code units only where a surrogate meets a unit above it.
bool utf8Less(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char32_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = x >= 0xE000 ? x - 0x800 : x + 0x2000;
            y = y >= 0xE000 ? y - 0x800 : y + 0x2000;
        }
        return x < y;
    }
    return a.size() < b.size();
}

// What a load reads besides the odds, kept while nothing in the database changes.
struct RaceExtras {
    bool valid = false;
    RaceKey race;
    Database::DataStamp stamp;
    YosoMarks marks;
    std::optional<HaraiRow> harai;
};
RaceExtras gExtras;

// The odds of the last load, for the work lists that read the same odds.
struct LoadedOdds {
    bool valid = false;
    RaceKey race;
    int shubetu = 0;
    Database::DataStamp stamp;
    bool byKaime = false;
    // The combinations and odds as the load read them, in its order.
    struct Read {
        qint64 key;    // the combination as codeKey() gives it; -1: `code` holds it
        double odds;
        QString code;
    };
    std::vector<Read> read;
    std::shared_ptr<const OddsRows> index;  // the rows made from them when first asked for
};
LoadedOdds gLoaded;

// A combination's text: the shared one of its key when it is plain digits.
const QString& kaimeText(qint64 key, const QString& code) {
    return key >= 0 ? kaimeTexts().of(key, [&] { return keyText(key); }) : code;
}

// Sets a field to a shared text, kept when the field holds those very characters already.
void setShared(QString& field, const QString& text) {
    if (field.constData() != text.constData() || field.size() != text.size())
        field = text;
}

// The text is OddsText's of this whole number of tenths above 0: whole odds without
// leading zeros, then a point and the tenths unless they are 0.
bool isTenthsText(const QString& text, qint64 tenths) {
    const qsizetype n = text.size();
    if (n == 0 || n > 15)
        return false;
    const QChar* c = text.constData();
    qint64 whole = 0;
    qsizetype i = 0;
    for (; i < n && c[i] >= u'0' && c[i] <= u'9'; ++i)
        whole = whole * 10 + (c[i].unicode() - u'0');
    if (i == 0 || (c[0] == u'0' && i > 1))
        return false;
    if (i == n)
        return whole * 10 == tenths;
    return i + 2 == n && c[i] == u'.' && c[i + 1] >= u'1' && c[i + 1] <= u'9' &&
           whole * 10 + (c[i + 1].unicode() - u'0') == tenths;
}

// Sets the odds as the table shows them, one shared text for odds in tenths; a field
// showing them already is kept.
void setOddsText(QString& field, double odds) {
    const qint64 tenths = odds > 0 ? tenthsOf(odds) : -1;
    if (tenths > 0 && isTenthsText(field, tenths))
        return;
    if (tenths >= 0)
        setShared(field, oddsTexts().of(tenths, [&] { return OddsText(odds); }));
    else
        field = OddsText(odds);
}

}  // namespace

std::optional<HaraiRow> ReadHaraiRow(const RaceKey& race) {
    // The columns the lookup reads, in this order: flags, refunded horses and frames, slots.
    static const QString sql = [] {
        QStringList columns;
        for (int t = 1; t <= kShubetuCount; ++t)
            columns << QStringLiteral("TokubaraiFlag%1").arg(kTokubaraiOf[t]);
        for (int n = 1; n <= 28; ++n)
            columns << QStringLiteral("HenkanUma%1").arg(n);
        for (int n = 1; n <= 8; ++n)
            columns << QStringLiteral("HenkanWaku%1").arg(n);
        for (int t = 1; t <= kShubetuCount; ++t)
            for (int i = 1; i <= kSlots[t].entries; ++i)
                columns << QLatin1String(kSlots[t].kumi) + QString::number(i) << QLatin1String(kSlots[t].pay) + QString::number(i);
        return QStringLiteral("SELECT %1 FROM HARAI WHERE Year = ? AND MonthDay = ? AND JyoCD = ? AND RaceNum = ?")
            .arg(columns.join(QStringLiteral(", ")));
    }();
    auto rs = DB().query(sql, {race.year(), race.monthDay(), race.kaijyoNo, race.raceNo});
    if (!rs.next())
        return std::nullopt;
    int at = 0;
    const auto next = [&] { return rs.text(at++).trimmed(); };
    HaraiRow row;
    for (int t = 1; t <= kShubetuCount; ++t)
        row.tokubarai[size_t(kTokubaraiOf[t])] = next() == kOne;
    for (int n = 1; n <= 28; ++n)
        row.henkanUma[size_t(n)] = next() == kOne;
    for (int n = 1; n <= 8; ++n)
        row.henkanWaku[size_t(n)] = next() == kOne;
    for (int t = 1; t <= kShubetuCount; ++t)
        for (int i = 1; i <= kSlots[t].entries; ++i) {
            const QString kumi = next();
            const QString pay = next();
            // A slot without a combination ("", "00", "0000" ...) is never matched.
            const qint64 code = codeNumber(IsFrameType(t) ? QStringView(kumi).left(2) : QStringView(kumi));
            if (code > 0)
                row.entries[size_t(t)].emplace_back(code, pay);
        }
    return row;
}

Harai LookupHarai(int t, const QString& k, const HaraiRow* row) {
    Harai h;
    if (!row || !IsShubetu(t))
        return h;
    if (row->tokubarai[size_t(kTokubaraiOf[t])]) {
        h.HenkanFlag = kOne;
        h.HaraiTanka = QStringLiteral("70");
        return h;
    }
    bool back = false;
    const QStringView code(k);
    if (IsSingleHorseType(t)) {
        back = refunded(row->henkanUma, code, 0);
    } else if (IsFrameType(t)) {
        const qint64 a = plainNumber(code.mid(0, 1)), b = plainNumber(code.mid(1, 1));
        const auto frame = [&](qint64 n) { return n >= 1 && n <= 8 && row->henkanWaku[size_t(n)]; };
        back = frame(a) || frame(b);
    } else if (IsPairType(t)) {
        back = refunded(row->henkanUma, code, 0) || refunded(row->henkanUma, code, 2);
    } else {
        back = refunded(row->henkanUma, code, 0) || refunded(row->henkanUma, code, 2) || refunded(row->henkanUma, code, 4);
    }
    if (back) {
        h.HenkanFlag = kOne;
        h.HaraiTanka = QStringLiteral("100");
        return h;
    }
    const qint64 number = codeNumber(code);
    for (const auto& [kumi, pay] : row->entries[size_t(t)]) {
        if (kumi == number) {
            h.HaraiTanka = wholeText(pay);
            break;
        }
    }
    return h;
}

YosoMarks LoadYosoMark(const RaceKey& race) {
    YosoMarks marks;
    // The V7 index fills the table; a database without it has no marks.
    if (!DB().scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'YosoMark'")).isValid())
        return marks;
    auto rs = DB().query(QStringLiteral("SELECT umaBan, mark FROM YosoMark WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? "
                                        "ORDER BY umaBan LIMIT 18"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next()) {
        const QString uma = rs.str(0).trimmed();
        const QString mark = rs.str(1).trimmed();
        if (uma == QLatin1String("00") || mark.isEmpty())
            continue;
        const qint64 n = plainNumber(uma);
        if (n >= 1 && n <= 18)
            marks[size_t(n)] = mark;
    }
    return marks;
}

QString OddsMark(int t, const QString& k, const YosoMarks& marks) {
    QChar m[3];
    const int n = markCodes(t, k, marks, m);
    return QString(m, n);
}

QString MarkSymbols(int t, const QString& mark) {
    const int count = IsFrameType(t) ? 0 : KaimeLength(t) / 2;
    QString out;
    for (int i = 0; i < count; ++i)
        out += i < mark.size() ? symbolOf(mark[i]) : symbolOf(kNoMark);
    return out;
}

QVector<int> BetTypesWithOdds(const RaceKey& race) {
    QVector<int> types;
    auto rs = DB().query(QStringLiteral("SELECT DISTINCT shubetu FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? "
                                        "AND raceNo = ?"),
                         {race.kaisaibi, race.kaijyoNo, race.raceNo});
    while (rs.next()) {
        bool ok = false;
        const int n = rs.str(0).trimmed().toInt(&ok);
        if (ok && IsShubetu(n) && !types.contains(n))
            types << n;
    }
    std::sort(types.begin(), types.end());
    return types;
}

QString OddsText(double v) {
    if (!(v > 0))
        return QStringLiteral("0");
    if (const qint64 n = tenthsOf(v); n >= 0) {
        QString text = QString::number(n / 10);
        if (n % 10 != 0) {
            text += u'.';
            text += QChar(char16_t(u'0' + n % 10));
        }
        return text;
    }
    const auto fixed = Money::FromDouble(v);
    return fixed ? fixed->toString() : QStringLiteral("0");
}

OddsHyoRec WorkListRow(int shubetu, const QString& kaime, double odds, const HaraiRow* payouts) {
    OddsHyoRec r;
    r.Kaime = kaime;
    setOddsText(r.Odds1, odds);
    Harai h = LookupHarai(shubetu, kaime, payouts);
    r.HaraiTanka = std::move(h.HaraiTanka);
    r.HenkanFlag = std::move(h.HenkanFlag);
    return r;
}

OddsRows::OddsRows(std::vector<OddsHyoRec> rows) : rows_(std::move(rows)) {
    index_.reserve(qsizetype(rows_.size()));
    for (qsizetype i = qsizetype(rows_.size()) - 1; i >= 0; --i)
        index_.insert(rows_[size_t(i)].Kaime, i);
}

const OddsHyoRec* OddsRows::find(const QString& kaime) const {
    const auto it = index_.constFind(kaime);
    return it == index_.constEnd() ? nullptr : &rows_[size_t(it.value())];
}

std::shared_ptr<const OddsRows> LoadedOddsRows(const RaceKey& race, int shubetu) {
    if (!gLoaded.valid || gLoaded.shubetu != shubetu || !(gLoaded.race == race) || !(DB().dataStamp() == gLoaded.stamp))
        return nullptr;
    if (!gLoaded.index) {
        // The payouts the load looked up are still those of the database.
        if (!gExtras.valid || !(gExtras.race == race) || !(gExtras.stamp == gLoaded.stamp))
            return nullptr;
        const HaraiRow* payouts = gExtras.harai ? &*gExtras.harai : nullptr;
        std::vector<OddsHyoRec> rows;
        rows.reserve(gLoaded.read.size());
        for (const LoadedOdds::Read& read : gLoaded.read)
            rows.push_back(WorkListRow(shubetu, kaimeText(read.key, read.code), read.odds, payouts));
        if (!gLoaded.byKaime)
            std::stable_sort(rows.begin(), rows.end(),
                             [](const OddsHyoRec& a, const OddsHyoRec& b) { return utf8Less(a.Kaime, b.Kaime); });
        gLoaded.index = std::make_shared<const OddsRows>(std::move(rows));
        gLoaded.read = {};
    }
    return gLoaded.index;
}

void ForgetOddsHyoLoads() {
    gExtras = RaceExtras();
    gLoaded = LoadedOdds();
    kaimeTexts().clear();
    oddsTexts().clear();
    sharedMarkTexts().clear();
}

void LoadOddsHyo(OddsHyo& table, const RaceKey& race, int shubetu, const QString& order) {
    std::vector<LoadedOdds::Read> read = std::move(gLoaded.read);
    read.clear();
    gLoaded = LoadedOdds();
    try {
        Database& db = DB();
        const Database::DataStamp stamp = db.dataStamp();
        if (!gExtras.valid || !(gExtras.race == race) || !(gExtras.stamp == stamp)) {
            gExtras.valid = false;
            gExtras.marks = LoadYosoMark(race);
            gExtras.harai = ReadHaraiRow(race);
            gExtras.race = race;
            gExtras.stamp = stamp;
            gExtras.valid = stamp.settled;
        }
        const YosoMarks& marks = gExtras.marks;
        const HaraiRow* payouts = gExtras.harai ? &*gExtras.harai : nullptr;
        const QString byOdds = QStringLiteral(
            "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? "
            "ORDER BY CASE WHEN odds1 > 0 THEN 0 ELSE 1 END, odds1, kaime");
        const QString byKaime = QStringLiteral(
            "SELECT kaime, odds1 FROM odds WHERE kaisaibi = ? AND kaijyoNo = ? AND raceNo = ? AND shubetu = ? ORDER BY kaime");
        auto rs = db.query(order == QLatin1String("2") ? byOdds : byKaime,
                           {race.kaisaibi, race.kaijyoNo, race.raceNo, QString::number(shubetu)});
        const bool byMark = order == QLatin1String("3");
        const bool keep = stamp.settled;
        // First the combinations, odds and marks as read, then the rows in their order.
        MarkTexts markTexts;
        std::vector<std::uint32_t> markIds;
        read.reserve(std::max(read.capacity(), table.size()));
        markIds.reserve(read.capacity());
        while (rs.next()) {
            QByteArrayView bytes;
            const qint64 key = rs.utf8(0, bytes) ? codeKey(bytes) : -1;
            LoadedOdds::Read& r = read.emplace_back(LoadedOdds::Read{key, rs.real(1), QString()});
            QChar digits[12];
            QStringView code;
            if (key >= 0) {
                for (qsizetype i = 0; i < bytes.size(); ++i)
                    digits[i] = QLatin1Char(bytes[i]);
                code = QStringView(digits, bytes.size());
            } else {
                code = r.code = rs.text(0);
            }
            QChar m[3];
            std::uint32_t id = 0;
            markTexts.of(m, markCodes(shubetu, code, marks, m), id);
            markIds.push_back(id);
        }
        const size_t n = read.size();
        std::vector<std::uint32_t> rows;
        if (byMark)
            rows = markTexts.order(markIds);
        // The rows of an earlier load are written over, not made again; a text a row
        // holds already is kept.
        table.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const std::uint32_t from = byMark ? rows[i] : std::uint32_t(i);
            const LoadedOdds::Read& in = read[from];
            OddsHyoRec& r = table[i];
            if (in.key < 0)
                r.Kaime = in.code;
            else if (codeKey(r.Kaime) != in.key)
                r.Kaime = kaimeText(in.key, in.code);
            setOddsText(r.Odds1, in.odds);
            const Harai h = LookupHarai(shubetu, r.Kaime, payouts);
            setShared(r.Mark, markTexts.text(markIds[from]));
            setShared(r.Sentaku, kSentakuOff);
            if (!r.Odds2.isNull())
                r.Odds2 = QString();
            setShared(r.HaraiTanka, h.HaraiTanka);
            setShared(r.HenkanFlag, h.HenkanFlag);
        }
        if (keep) {
            gLoaded.race = race;
            gLoaded.shubetu = shubetu;
            gLoaded.stamp = stamp;
            gLoaded.byKaime = order != QLatin1String("2") && !byMark;
            gLoaded.read = std::move(read);
            gLoaded.valid = true;
        }
    } catch (...) {
        table.clear();
        gLoaded = LoadedOdds();
        throw;
    }
}

OddsHyoLine OddsHyoLineOf(const OddsHyoRec& r, int index, int shubetu) {
    OddsHyoLine line;
    line.No = QString::number(index + 1);
    line.Sentaku = r.Sentaku;
    line.Kaime = KaimeDisplay(shubetu, r.Kaime);
    const auto odds = Money::Parse(r.Odds1);
    line.Odds = odds ? FormatTenths(*odds) : r.Odds1;
    const auto tanka = Money::Parse(r.HaraiTanka);
    line.Haraimodoshi = tanka ? FormatYenOrBlank(*tanka) : r.HaraiTanka;
    line.Mark = MarkSymbols(shubetu, r.Mark);
    if (!r.HaraiTanka.isEmpty() && r.HaraiTanka != QLatin1String("0"))
        line.colour = r.HenkanFlag == kOne ? LineColour::Blue : LineColour::Red;
    return line;
}

void ToggleSentaku(OddsHyo& table, int index) {
    if (index < 0 || index >= int(table.size()))
        return;
    QString& s = table[size_t(index)].Sentaku;
    s = s == kSentakuOn ? kSentakuOff : kSentakuOn;
}

void SelectUpwards(OddsHyo& table, int index) {
    if (index < 0 || index >= int(table.size()))
        return;
    for (int i = index; i >= 0 && table[size_t(i)].Sentaku == kSentakuOff; --i)
        table[size_t(i)].Sentaku = kSentakuOn;
}

void SetAllSentaku(OddsHyo& table, bool selected) {
    for (OddsHyoRec& r : table)
        r.Sentaku = selected ? kSentakuOn : kSentakuOff;
}

KaimeHyoRec NewKaimeRow(int shubetu, const QString& kachishiki, const OddsHyoRec& o) {
    KaimeHyoRec r;
    r.Shubetu = short(shubetu);
    r.Kachishiki = kachishiki;
    r.Kaime = o.Kaime;
    r.KonyuOdds = o.Odds1;
    r.SaishinOdds = o.Odds1;
    r.OddsHendo = QStringLiteral("－");
    r.HaraiTanka = o.HaraiTanka;
    r.HenkanFlag = o.HenkanFlag;
    return r;
}

KaimeHyo SelectedKaime(const OddsHyo& table, int shubetu) {
    KaimeHyo rows;
    const QString name = KachishikiName(shubetu);
    for (const OddsHyoRec& o : table)
        if (o.Sentaku == kSentakuOn)
            rows.push_back(NewKaimeRow(shubetu, name, o));
    return rows;
}

}  // namespace koravel
