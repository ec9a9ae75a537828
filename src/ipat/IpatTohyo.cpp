/*
 * Turns the rows of the vote screen into the site's fixed-width slot codes and places them after
 * the IPAT login, in batches of 50. cmdTohyo_Click checks the credentials, the rows, the total and
 * the hosts, and asks the user to confirm before run starts. run logs in and calls sendBatch until
 * every row has been sent, then requests the end page. Each batch posts the menu, reads the entry
 * form, posts the slot codes, and then posts a confirmation with the credentials and the batch
 * total. The counters taken_, sent_, placed_ and inDoubt_ follow rows through the batches; finish
 * uses them to report a partial result and restore the screen.
 */
#include "ipat/IpatTohyo.h"

#include "betting/BetTypes.h"
#include "platform/num/Digits.h"
#include "platform/sys/Clock.h"
#include "platform/prompt/MsgBox.h"
#include "shell/FormNames.h"
#include "shell/Globals.h"
#include "shell/ReportError.h"
#include "shell/Windows.h"

#include <QDate>

namespace koravel {

namespace {

// A batch always posts this many slots, and slot numbers given to MakeTohyoSlot must lie from 1 to
// this value.
constexpr int kBatchSize = 50;
// The steps of one full run: one at the start, four in the login, one before the end page and one
// after it, 1 + 4 + 1 + 1 = 7.
constexpr int kProgressMax = 7;
// One hundred yen in Money's raw units; an amount must be a whole multiple of it.
constexpr std::int64_t kYen100 = 100 * Money::kScale;

// Every encoding problem is thrown under this name; checkRows shows its description.
[[noreturn]] void slotFault(const QString& text) { throw Error(QStringLiteral("MakeTohyoSlot"), kErrGeneral, text); }

// A plain number of up to six ASCII digits, or -1.
int digits(const QString& text) { return int(PlainDigits(text, 6)); }

void warn(const QString& text) { MsgBox(text, vbOKOnly | vbExclamation | vbMsgBoxSetForeground, kMessageTitle); }

// An amount with its fraction as it stands, the whole part grouped: "100.5", "6,553,600".
QString amountText(Money amount) {
    // Without a point, toGrouped is used directly. With one, only the whole part is grouped, and
    // the sign and fraction are put back around it: "-6553600.5" gives "-6,553,600" + ".5".
    const QString plain = amount.toString();
    const qsizetype point = plain.indexOf(u'.');
    if (point < 0)
        return amount.toGrouped();
    const bool negative = plain.startsWith(u'-');
    const QString whole = Money::Parse(plain.mid(negative ? 1 : 0, point - (negative ? 1 : 0))).value_or(Money()).toGrouped();
    return (negative ? QStringLiteral("-") : QString()) + whole + plain.mid(point);
}

// Names compare as strings, so the two-digit names 01 to 50 fall in range, along with any other
// name that sorts between them.
bool inSlotRange(const QString& name) {
    const QString n = name.toLower();
    return n >= QLatin1String("01") && n <= QLatin1String("50");
}

// Shown when the site asks to start again from the INET-ID, or when the confirmation says there is
// nothing to vote.
const QString kFailed = QStringLiteral("投票に失敗しました。") + CR + CR + QStringLiteral("以下の原因が考えられます。") + CR + CR +
                        QStringLiteral("1.投票が終了している") + CR + CR + QStringLiteral("2.混雑している場合") + CR +
                        QStringLiteral("（時間をおいて再度、馬券購入してください）");
const QString kNothingToVote = QStringLiteral("投票する内容がありません");
const QString kStartAgain = QStringLiteral("初期画面からINET-IDを入力してやり直してください");
const QString kLimit = QStringLiteral("購入限度額を超えました。");

}  // namespace

// Checks run in order: slot, race, bet type and code, repeated or unsorted legs, then amount. Each
// failure throws, so a returned string is always complete.
QString MakeTohyoSlot(int slot, const TohyoRace& race, const TohyoRow& row) {
    if (slot < 1 || slot > kBatchSize)
        slotFault(QStringLiteral("投票の枠番号が正しくありません（%1）。").arg(slot));
    // digits gives -1 for anything that is not a plain number, so the range checks also reject
    // text. Course and race must fit one hex digit, from 1 to 15.
    const int jyo = digits(race.kaijyoNo);
    const int raceNo = digits(race.raceNo);
    const QDate day = QDate::fromString(race.kaisaibi, QStringLiteral("yyyyMMdd"));
    if (jyo < 1 || jyo > 15 || raceNo < 1 || raceNo > 15 || !day.isValid())
        slotFault(QStringLiteral("投票するレースが正しくありません（%1 %2 %3R）。").arg(race.kaisaibi, race.kaijyoNo, race.raceNo));
    const int type = digits(row.shubetu);
    const QString& code = row.kaime;
    const auto badCode = [&] {
        slotFault(QStringLiteral("買目を投票の形式にできません（券種 %1、買目 %2）。").arg(row.shubetu, code));
    };
    QList<int> legs;
    // A single-horse code has at most two characters and one leg. A frame code is exactly two
    // one-digit frames, each at most 8. A combination code has two characters per leg, with three
    // legs for the triple types and two otherwise.
    if (IsSingleHorseType(type)) {
        if (code.size() > 2)
            badCode();
        legs << digits(code);
    } else if (IsFrameType(type)) {
        if (code.size() != 2)
            badCode();
        legs << digits(code.left(1)) << digits(code.mid(1, 1));
        for (int f : legs)
            if (f > 8)
                badCode();
    } else if (IsHorseComboType(type)) {
        const int n = IsTripleType(type) ? 3 : 2;
        if (code.size() != 2 * n)
            badCode();
        for (int i = 0; i < n; ++i)
            legs << digits(code.mid(2 * i, 2));
    } else {
        slotFault(QStringLiteral("券種が正しくありません（%1）。").arg(row.shubetu));
    }
    // Leg l with number n sets bit 56 - (l*18 + n), so each leg has its own 18-bit band. Leg 0,
    // horse 1 gives bit 55, and leg 2, horse 18 gives bit 2, so the map always fits 14 hex digits.
    quint64 map = 0;
    for (int l = 0; l < legs.size(); ++l) {
        if (legs[l] < 1 || legs[l] > 18)
            badCode();
        map |= quint64(1) << (56 - (l * 18 + legs[l]));
    }
    // A horse runs in one leg only (枠連 may name a frame twice); the unordered types list
    // their legs in ascending order.
    const bool ordered = IsOrderedType(type);
    for (int l = 1; l < legs.size(); ++l) {
        for (int e = 0; e < l; ++e)
            if (legs[e] == legs[l] && !IsFrameType(type))
                slotFault(QStringLiteral("同じ馬番が重なる買目は投票できません（%1 %2）。")
                              .arg(KachishikiName(type), KaimeDisplay(type, code)));
        if (!ordered && legs[l - 1] > legs[l])
            slotFault(QStringLiteral("買目の番号が小さい順に並んでいません（%1 %2）。")
                          .arg(KachishikiName(type), KaimeDisplay(type, code)));
    }
    if (!row.hasAmount)
        slotFault(QStringLiteral("購入金額が指定されていません。"));
    const std::int64_t raw = row.konyuKin.raw();
    // The number of 100-yen units must fit four hex digits: 0xFFFF units is 65,535 × 100 =
    // 6,553,500 yen, the limit the message states.
    if (raw < 0 || raw % kYen100 != 0 || raw / kYen100 > 0xFFFF)
        slotFault(QStringLiteral("購入金額は100円単位、1点6,553,500円以下で指定してください（%1円）。")
                      .arg(amountText(row.konyuKin)));
    const int weekday = day.dayOfWeek() % 7 + 1;  // Sunday 1 ... Saturday 7
    // Slot 1 for course 5, race 11, a Sunday, type t, one horse 3, and 100 yen gives "10", "00",
    // "5", "B", "1", "0", t in decimal, "20000000000000" (bit 53), and "0001".
    return QStringLiteral("10") + TwoDigits(slot - 1) + QString::number(jyo, 16).toUpper() +
           QString::number(raceNo, 16).toUpper() + QString::number(weekday) + QStringLiteral("0") +
           QString::number(type) + QStringLiteral("%1").arg(map, 14, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral("%1").arg(raw / kYen100, 4, 16, QLatin1Char('0')).toUpper();
}

IpatTohyo::IpatTohyo(TohyoScreen& screen) : screen_(screen) {}

// -1 asks for a stop. sendBatch checks it before posting the menu and again after reading the
// entry form, and run resets it to 0.
void IpatTohyo::cmdCancel_Click() { mTohyoCancel = -1; }

void IpatTohyo::step() { screen_.setProgress(++progress_); }

// Each row is encoded as slot 1 and the result is thrown away, so a row that cannot be encoded
// stops the run before any request is made. The warning names the row counting from 1.
bool IpatTohyo::checkRows(const TohyoRace& race) {
    const int n = screen_.kaimeCount();
    for (int i = 0; i < n; ++i) {
        try {
            MakeTohyoSlot(1, race, screen_.kaimeRow(i));
        } catch (const Error& e) {
            warn(e.description() + CR + QStringLiteral("（買目表の%1行目）").arg(i + 1) + CR + CR +
                 QStringLiteral("馬券は購入していません。"));
            return false;
        }
    }
    return true;
}

// sendBatch calls DoEvents, so a second click can arrive while a run is going; running_ makes it
// return at once.
void IpatTohyo::cmdTohyo_Click() {
    if (running_)
        return;
    running_ = true;
    taken_ = sent_ = placed_ = inDoubt_ = 0;
    complete_ = false;
    bool started = false;
    std::optional<Error> pending;
    try {
        screen_.SetButtonsEnabled(false);
        browsers_.mNewWindow1 = false;
        // A missing credential restores the buttons and opens the login settings window, returning
        // before finish because nothing was requested.
        if (!CheckIpatCredentials(kMessageTitle)) {
            screen_.SetButtonsEnabled(true);
            running_ = false;
            OpenForm(form::frmLoginSettei);
            return;
        }
        // The screen's own race, whatever the shared current race becomes meanwhile.
        const TohyoRace race = screen_.tohyoRace();
        const int rows = screen_.kaimeCount();
        // Only rows that have an amount count toward the total, and a zero total stops before the
        // hosts are read.
        Money total;
        for (int i = 0; i < rows; ++i)
            if (const TohyoRow row = screen_.kaimeRow(i); row.hasAmount)
                total += row.konyuKin;
        IpatHosts hosts;
        bool go = false;
        if (rows == 0) {
            warn(QStringLiteral("買目を指定してください。"));
        } else if (total.isZero()) {
            warn(QStringLiteral("購入金額が０円です。") + CR + QStringLiteral("再度資金配分を行ってください。"));
        } else if (checkRows(race)) {
            try {
                // A bad host setting or CA file is shown as a warning here, not carried as a
                // pending error.
                hosts = IpatHosts::FromInstallation(gAppPath);
                browsers_.configure(hosts);
                go = true;
            } catch (const Error& e) {
                warn(e.description());
            }
        }
        // Only a Yes answer starts the run. From then on, started makes finish run, so the
        // browsers are blanked even when the run ends early.
        if (go && MsgBox(QStringLiteral("馬券を購入しますか？"), vbYesNo | vbQuestion | vbMsgBoxSetForeground,
                         kMessageTitle) == vbYes) {
            started = true;
            run(hosts, race);
        }
    } catch (...) {
        // Any exception, including a slot error thrown in mid-batch, becomes the pending error
        // that finish reports.
        pending = AsError(std::current_exception(), QStringLiteral("cmdTohyo_Click"));
    }
    // When no run started and nothing failed, nothing was requested, so only the buttons are
    // restored.
    if (started || pending)
        finish(pending);
    else
        screen_.SetButtonsEnabled(true);
    running_ = false;
}

void IpatTohyo::run(const IpatHosts& hosts, const TohyoRace& race) {
    mTohyoCancel = 0;
    progress_ = 0;
    screen_.showProgress(kProgressMax);
    step();
    if (!RunIpatLogin(browsers_, hosts, kIpatMainWindow, [this] { step(); }))
        return;
    for (;;) {
        if (sendBatch(hosts, race) == Batch::Ended)
            return;
        // sent_ counts rows encoded so far; while it is below the row count, another batch
        // follows.
        if (sent_ < screen_.kaimeCount())
            continue;
        step();
        // The end page is requested only after every batch is confirmed. complete_ is set only
        // once it loads, which keeps finish from reporting a partial result.
        RequestIpatPage(browsers_.WebBrowser2, hosts.ipat, QStringLiteral("/tmpl/pw_end.html"));
        if (!WaitIpatPage(browsers_.WebBrowser2, 1000) || IpatPageFailed(browsers_.WebBrowser2))
            return;
        complete_ = true;
        MsgBox(QStringLiteral("馬券購入が完了しました。"), vbOKOnly | vbInformation | vbMsgBoxSetForeground, kMessageTitle);
        step();
        return;
    }
}

IpatTohyo::Batch IpatTohyo::sendBatch(const IpatHosts& hosts, const TohyoRace& race) {
    web::HeadlessBrowser& b2 = browsers_.WebBrowser2;
    // The second browser holds either the IPAT menu after the login or the previous batch's
    // confirmation page, and its FORM0 leads back to the entry form.
    if (mTohyoCancel == -1) {
        warn(QStringLiteral("馬券購入を中止しました"));
        return Batch::Ended;
    }
    Money batchTotal;

    const web::FormPairs menu = BuildFormData(b2.document(), QStringLiteral("FORM0"), {});
    PostIpatForm(b2, hosts.ipat, QStringLiteral("/pw_050_i.cgi"), QStringLiteral("_self"), menu);
    if (!WaitIpatPage(b2, 1000) || IpatPageFailed(b2))
        return Batch::Ended;
    // The entry form's "uh", "inetid", "g" and "u" fields are kept, along with every field outside
    // the slot range; slot-named fields are dropped because the batch supplies its own 01 to 50.
    web::FormPairs entry = BuildFormData(b2.document(), QStringLiteral("s"), {}, [](const QString& name) {
        const QString n = name.toLower();
        return n == QLatin1String("uh") || n == QLatin1String("inetid") || n == QLatin1String("g") ||
               n == QLatin1String("u") || !inSlotRange(n);
    });
    if (mTohyoCancel == -1) {
        warn(QStringLiteral("馬券購入を中止しました"));
        return Batch::Ended;
    }

    web::FormPairs slotPairs;
    int inBatch = 0;
    // Every batch posts 50 slot pairs; once taken_ passes the row count, the remaining slots get
    // "0". With 120 rows, the third batch sends rows 101 to 120 in slots 1 to 20 and "0" in slots
    // 21 to 50.
    for (int i = 1; i <= kBatchSize; ++i) {
        // Lets the window handle events during the loop, such as a click on the cancel button.
        DoEvents();
        ++taken_;
        if (taken_ > screen_.kaimeCount()) {
            slotPairs.append({TwoDigits(i), QStringLiteral("0")});
            continue;
        }
        const TohyoRow row = screen_.kaimeRow(taken_ - 1);
        slotPairs.append({TwoDigits(i), MakeTohyoSlot(i, race, row)});
        batchTotal += row.konyuKin;
        ++sent_;
        ++inBatch;
    }

    PostIpatForm(b2, hosts.ipat, QStringLiteral("/pw_060_i.cgi"), QStringLiteral("_self"), entry + slotPairs);
    if (!WaitIpatPage(b2, 1000) || IpatPageFailed(b2))
        return Batch::Ended;
    const QString answer = b2.document().bodyText();
    // A closing notice in the answer gets its own warning; otherwise the batch ends without one,
    // and finish still reports the counts.
    if (answer.contains(kNothingToVote)) {
        if (answer.contains(QStringLiteral("締  切")))
            warn(QStringLiteral("締切のため投票できませんでした。"));
        return Batch::Ended;
    }
    if (answer.contains(kStartAgain)) {
        warn(kFailed);
        return Batch::Ended;
    }

    // The confirmation repeats the slot pairs and adds FORM0's "uh", "inetid", "g" and "t", then
    // the credentials and the batch total in whole yen under both "s" and "l".
    web::FormPairs confirm = slotPairs;
    confirm += BuildFormData(b2.document(), QStringLiteral("FORM0"), {}, [](const QString& name) {
        const QString n = name.toLower();
        return n == QLatin1String("uh") || n == QLatin1String("inetid") || n == QLatin1String("g") ||
               n == QLatin1String("t");
    });
    const QString yen = QString::number(batchTotal.roundWhole());
    confirm += web::FormPairs{{QStringLiteral("u"), gKanyuNo + gAnsyoNo + gP_ArsNo},
                              {QStringLiteral("i"), gKanyuNo},
                              {QStringLiteral("p"), gAnsyoNo},
                              {QStringLiteral("r"), gP_ArsNo},
                              {QStringLiteral("s"), yen},
                              {QStringLiteral("l"), yen}};
    // From here until the site answers, the batch may or may not be placed.
    inDoubt_ += inBatch;
    PostIpatForm(b2, hosts.ipat, QStringLiteral("/pw_070_i.cgi"), QStringLiteral("_self"), confirm);
    // A wait that times out leaves this batch counted in inDoubt_, and finish reports it as
    // unknown.
    if (!WaitIpatPage(b2, 1000))
        return Batch::Ended;
    // Only a page of the site that says something tells what became of the batch.
    if (const QString fault = IpatAnswerFault(b2, hosts.ipat); !fault.isEmpty()) {
        warn(fault);
        return Batch::Ended;
    }
    // The site answered, so the batch leaves doubt; a limit or failure page after this ends the
    // batch with its rows counted as not placed.
    inDoubt_ -= inBatch;
    const QString confirmed = b2.document().bodyText();
    if (confirmed.contains(kLimit)) {
        warn(kLimit + CR + QStringLiteral("残高照会でご確認ください。"));
        return Batch::Ended;
    }
    if (confirmed.contains(kStartAgain) || confirmed.contains(kNothingToVote)) {
        warn(kFailed);
        return Batch::Ended;
    }
    placed_ += inBatch;
    return Batch::Confirmed;
}

void IpatTohyo::finish(const std::optional<Error>& pending) {
    // Each part of the end runs under its own Guard: the browsers are blanked first, then the
    // partial report, the progress bar and message, and the buttons.
    Guard(QStringLiteral("EndIpatRun"), [&] { EndIpatRun(browsers_, pending); });
    if (!complete_ && (placed_ > 0 || inDoubt_ > 0)) {
        // Rows neither placed nor in doubt count as not placed, held at 0 or more. With 120 rows,
        // 100 placed and 20 in doubt, that gives 0.
        const int notPlaced = std::max(0, screen_.kaimeCount() - placed_ - inDoubt_);
        QString text = QStringLiteral("馬券購入は途中で終了しました。") + CR + CR +
                       QStringLiteral("購入済み：%1点").arg(placed_) + CR + QStringLiteral("未購入：%1点").arg(notPlaced);
        if (inDoubt_ > 0)
            text += CR + QStringLiteral("結果不明：%1点（投票内容照会でご確認ください）").arg(inDoubt_);
        warn(text);
    }
    Guard(QStringLiteral("EndIpatRun"), [&] {
        screen_.hideProgress();
        screen_.clearMsg();
    });
    Guard(QStringLiteral("SetButtonsEnabled"), [&] { screen_.SetButtonsEnabled(true); });
}

}  // namespace koravel
