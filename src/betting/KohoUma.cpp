/*
 * Picks head (atama) and tail (himo) candidate horses from a table of per-horse values, using the
 * ticked condition rows of each side, and forms combination lists from them. ReadKohoThreshold
 * parses each ticked row's value and also accepts full-width digits and signs. readSide refuses a
 * side with no ticked rows or with exactly one OR row. flag then sets each horse's AND and OR
 * flags. ChushutsuKohoUma keeps the horses whose two flags are both "1" and builds pairs and
 * triples of heads and head–tail pairs. KohoListShubetu and KohoKaimeCode turn a list index and an
 * "a=b=c" item into a bet type and a combination code.
 */
#include "betting/KohoUma.h"

namespace koravel {

const QString kMsgKohoBlank = QStringLiteral("条件値を設定してください。");
const QString kMsgKohoNumber = QStringLiteral("条件値には数値を設定してください。");
const QString kMsgKohoPositive = QStringLiteral("条件値には正の数値を設定してください。");
const QString kMsgKohoAtamaNone = QStringLiteral("頭候補の抽出条件を１つ以上設定してください。");
const QString kMsgKohoAtamaOr = QStringLiteral("頭候補の抽出条件「OR条件」は０個又は２個以上で設定してください。");
const QString kMsgKohoHimoNone = QStringLiteral("ヒモ候補の抽出条件を１つ以上設定してください。");
const QString kMsgKohoHimoOr = QStringLiteral("ヒモ候補の抽出条件「OR条件」は０個又は２個以上で設定してください。");
const QString kMsgKohoOnlyHimo = QStringLiteral("ヒモ候補は抽出できましたが、頭候補は抽出できませんでした。");
const QString kMsgKohoNothing = QStringLiteral("頭候補、ヒモ候補は抽出できませんでした。");
const QString kMsgKohoOnlyAtama = QStringLiteral("頭候補は抽出できましたが、ヒモ候補は抽出できませんでした。");

namespace {

// Entry i is the column letter of condition row i, returned by KohoColumnLetter; the array is
// sized kKohoRows.
const char* const kLetters[kKohoRows] = {"D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
                                         "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "AA",
                                         "AB", "AC", "AD", "AE", "AF", "AG", "AO", "AP", "AQ", "AS"};

// One side's thresholds, or where they are refused.
struct Side {
    std::array<std::optional<Money>, kKohoRows> threshold;  // set for the ticked rows
    int orRows = 0;
    int andRows = 0;
};

// side is 1 for heads and 2 for tails. The first ticked row whose value cannot be read refuses
// with its row index; refusals of the whole side use -1. A row whose jyoken is 1 counts as AND and
// any other as OR, so two AND rows plus one OR row are refused, while zero OR rows are allowed.
std::optional<KohoRefusal> readSide(int side, const KohoJyokenSide& rows, Side& out) {
    for (int i = 0; i < kKohoRows; ++i) {
        const KohoJyokenRow& r = rows[size_t(i)];
        if (!r.checked)
            continue;
        const KohoThreshold t = ReadKohoThreshold(r.value);
        if (!t.value)
            return KohoRefusal{side, i, t.refusal};
        out.threshold[size_t(i)] = t.value;
        (r.jyoken == 1 ? out.andRows : out.orRows) += 1;
    }
    if (out.andRows == 0 && out.orRows == 0)
        return KohoRefusal{side, -1, side == 1 ? kMsgKohoAtamaNone : kMsgKohoHimoNone};
    if (out.orRows == 1)
        return KohoRefusal{side, -1, side == 1 ? kMsgKohoAtamaOr : kMsgKohoHimoOr};
    return std::nullopt;
}

bool passes(const KohoJyokenRow& row, Money threshold, Money value) {
    // Both directions include the threshold: with a threshold of 3, a value of 3 passes whether
    // ijyuIka is 1 (at most) or not (at least).
    return row.ijyuIka == 1 ? value <= threshold : value >= threshold;
}

// Applies one side's rows to a horse's AND and OR flags.
void flag(const KohoJyokenSide& rows, const Side& side, const KohoUmaRec& uma, QString& andFlag, QString& orFlag) {
    andFlag = QStringLiteral("1");
    // With no OR rows the OR flag starts at "1", so the AND rows alone decide. Otherwise any one
    // passing OR row sets the flag.
    orFlag = side.orRows > 0 ? QStringLiteral("0") : QStringLiteral("1");
    for (int b = 0; b < kKohoRows; ++b) {
        const std::optional<Money>& t = side.threshold[size_t(b)];
        if (!t)
            continue;
        const KohoJyokenRow& row = rows[size_t(b)];
        const bool ok = passes(row, *t, uma.Value[size_t(b)]);
        if (row.jyoken == 1 && !ok)
            andFlag = QStringLiteral("0");
        else if (row.jyoken != 1 && ok)
            orFlag = QStringLiteral("1");
    }
}

// A horse number that is not a number counts as 0.
int number(const QString& umaban) { return umaban.trimmed().toInt(); }

QString pair(const QString& a, const QString& b) { return a + u'=' + b; }

void addOnce(QStringList& list, const QString& item) {
    if (!list.contains(item))
        list << item;
}

}  // namespace

QString KohoColumnLetter(int row) {
    return row >= 0 && row < kKohoRows ? QLatin1String(kLetters[row]) : QString();
}

KohoThreshold ReadKohoThreshold(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {std::nullopt, kMsgKohoBlank};
    QString plain;
    plain.reserve(t.size());
    for (QChar c : t) {
        if (c >= u'０' && c <= u'９')
            c = QChar(c.unicode() - u'０' + u'0');
        else if (c == u'．')
            c = u'.';
        else if (c == u'－' || c == u'−')
            c = u'-';
        else if (c == u'＋')
            c = u'+';
        plain.append(c);
    }
    const std::optional<Money> value = Money::Parse(plain);
    if (!value)
        return {std::nullopt, kMsgKohoNumber};
    if (*value < Money())
        return {std::nullopt, kMsgKohoPositive};
    return {value, QString()};
}

KohoChushutsu ChushutsuKohoUma(std::vector<KohoUmaRec>& hyo, const KohoJyokenSide& atama, const KohoJyokenSide& himo) {
    KohoChushutsu out;
    Side a, h;
    // The tail side is read only when the head side is accepted, and the first refusal is returned
    // in out.refusal.
    if ((out.refusal = readSide(1, atama, a)) || (out.refusal = readSide(2, himo, h)))
        return out;

    for (size_t i = 0; i < hyo.size(); ++i) {
        KohoUmaRec& uma = hyo[i];
        flag(atama, a, uma, uma.AtamaAnd, uma.AtamaOr);
        flag(himo, h, uma, uma.HimoAnd, uma.HimoOr);
        const QString one = QStringLiteral("1");
        if (uma.AtamaAnd == one && uma.AtamaOr == one)
            out.atama.push_back(int(i));
        if (uma.HimoAnd == one && uma.HimoOr == one)
            out.himo.push_back(int(i));
    }

    // When there are no heads, no list is formed and every tenkai entry stays false.
    if (out.atama.empty()) {
        out.info = out.himo.empty() ? kMsgKohoNothing : kMsgKohoOnlyHimo;
        return out;
    }
    const auto uma = [&hyo](int i) -> const QString& { return hyo[size_t(i)].Umaban; };
    // Each pair is written with the smaller number first. Loop order decides the list order: heads
    // with numbers 3, 7 and 1 give "3=7", "1=3", "1=7", and two heads sharing a number form no
    // pair.
    for (int x : out.atama)
        for (int y : out.atama)
            if (number(uma(x)) < number(uma(y)))
                out.kaime[2] << pair(uma(x), uma(y));
    for (int x : out.atama)
        for (int y : out.atama)
            for (int z : out.atama)
                if (number(uma(x)) < number(uma(y)) && number(uma(y)) < number(uma(z)))
                    out.kaime[3] << pair(pair(uma(x), uma(y)), uma(z));
    out.tenkai[2] = out.atama.size() >= 2;
    out.tenkai[3] = out.atama.size() >= 3;

    if (out.himo.empty()) {
        out.info = kMsgKohoOnlyAtama;
        return out;
    }
    // Each head–tail pair is written with the smaller number first. A horse paired with itself is
    // skipped, and addOnce keeps a pair only once when both horses are heads and tails. Lists 0
    // and 1 receive the same items.
    for (int x : out.atama)
        for (int p : out.himo) {
            const int na = number(uma(x)), np = number(uma(p));
            if (na == np)
                continue;
            const QString item = na < np ? pair(uma(x), uma(p)) : pair(uma(p), uma(x));
            addOnce(out.kaime[0], item);
            addOnce(out.kaime[1], item);
        }
    out.tenkai[0] = out.tenkai[1] = true;
    return out;
}

// List index to bet type: 0 and 2 give 4, 1 gives 5, 3 gives 7, and any other index gives 0.
int KohoListShubetu(int list) {
    switch (list) {
    case 0:
    case 2: return 4;
    case 1: return 5;
    case 3: return 7;
    default: return 0;
    }
}

// The code takes characters 0–1 and 3–4, plus 6–7 when the item has at least 8 characters:
// "03=07=12" gives "030712" and "03=07" gives "0307".
QString KohoKaimeCode(const QString& item) {
    QString code = item.mid(0, 2) + item.mid(3, 2);
    if (item.size() >= 8)
        code += item.mid(6, 2);
    return code;
}

}  // namespace koravel
