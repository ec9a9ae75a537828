#pragma once

// The candidate-horse extraction: threshold conditions on the sheet's columns choose
// head and partner candidates out of gKohoUmaHyo, which form the quinella, wide and
// trio lists that frmKohoUmaJyoken expands into the allocation table. Plain computation.

#include "platform/num/Money.h"
#include "timeseries/KohoUmaHyo.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace koravel {

// Condition row i tests Value(i) of every horse.
inline constexpr int kKohoRows = kKohoValues;
// The four lists: 馬連, ワイド, 馬連BOX(頭), ３連複BOX(頭).
inline constexpr int kKohoLists = 4;

// The sheet column a condition row tests ("D" ... "AG", "AO", "AP", "AQ", "AS").
QString KohoColumnLetter(int row);

struct KohoJyokenRow {
    bool checked = false;
    QString value;    // the threshold as typed
    int ijyuIka = 0;  // 0 以上 (at least), 1 以下 (at most)
    int jyoken = 0;   // 0 OR条件, 1 AND条件
};
using KohoJyokenSide = std::array<KohoJyokenRow, kKohoRows>;

// A typed threshold: blank, not a plain decimal (ASCII or full-width digits, an
// optional sign and point; no exponent, no separators) or below 0 is refused with
// its message.
struct KohoThreshold {
    std::optional<Money> value;
    QString refusal;
};
KohoThreshold ReadKohoThreshold(const QString& text);

// Where an extraction was refused: side 1 heads, 2 partners; `row` is the threshold
// row that failed, -1 when the side's conditions as a whole are refused.
struct KohoRefusal {
    int side = 1;
    int row = -1;
    QString message;
};

struct KohoChushutsu {
    std::optional<KohoRefusal> refusal;  // the flags and lists are untouched then
    std::vector<int> atama, himo;        // candidates: positions in the list, in its order
    std::array<QStringList, kKohoLists> kaime;
    std::array<bool, kKohoLists> tenkai{};  // which expand buttons are enabled
    QString info;                           // the outcome message, empty when none
};

// Validates both sides, sets the four pass flags of every horse and forms the lists.
KohoChushutsu ChushutsuKohoUma(std::vector<KohoUmaRec>& hyo, const KohoJyokenSide& atama, const KohoJyokenSide& himo);

// The bet type a list expands into: 4 馬連 for lists 0 and 2, 5 ワイド for 1, 7 ３連複 for 3.
int KohoListShubetu(int list);
// The combination code of a list item: "03=07" gives "0307", "03=07=11" gives "030711".
QString KohoKaimeCode(const QString& item);

// The messages of the extraction.
extern const QString kMsgKohoBlank;       // "条件値を設定してください。"
extern const QString kMsgKohoNumber;      // "条件値には数値を設定してください。"
extern const QString kMsgKohoPositive;    // "条件値には正の数値を設定してください。"
extern const QString kMsgKohoAtamaNone;   // "頭候補の抽出条件を１つ以上設定してください。"
extern const QString kMsgKohoAtamaOr;     // "頭候補の抽出条件「OR条件」は０個又は２個以上で設定してください。"
extern const QString kMsgKohoHimoNone;    // "ヒモ候補の抽出条件を１つ以上設定してください。"
extern const QString kMsgKohoHimoOr;      // "ヒモ候補の抽出条件「OR条件」は０個又は２個以上で設定してください。"
extern const QString kMsgKohoOnlyHimo;    // "ヒモ候補は抽出できましたが、頭候補は抽出できませんでした。"
extern const QString kMsgKohoNothing;     // "頭候補、ヒモ候補は抽出できませんでした。"
extern const QString kMsgKohoOnlyAtama;   // "頭候補は抽出できましたが、ヒモ候補は抽出できませんでした。"

}  // namespace koravel
