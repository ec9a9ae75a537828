/*
 * Drives JVLink downloads and read loops and turns JVLink result codes into label text.
 * JVCommand::stored opens the download, polls JVStatus until every file is present, runs the
 * deletes, then reads with ReadJVData. JVCommand::realtime opens by key and reads with
 * ReadJVDataRT. Both paths funnel into readLoop, which dispatches each record inside an
 * ImportBatch. CloseOnExit guarantees a JVClose when an exception leaves a step. A JVCommand
 * gathers failure texts and rejected counts across its reads, and these are shown by finish.
 */
#include "racedata/JVDownload.h"

#include "platform/jvlink/JVLink.h"
#include "platform/sys/Clock.h"
#include "racedata/ImportSupport.h"
#include "racedata/JVDispatch.h"
#include "racedata/JVMessage.h"

namespace koravel {

namespace {

// How long the status wait rests between polls.
constexpr int kStatusPollMs = 50;

// Closes the open download when a failure leaves the steps early.
class CloseOnExit {
public:
    explicit CloseOnExit(JVLink& jv) : jv_(jv) {}
    // Armed only while an exception is leaving the scope: each normal path disarms and then closes
    // by itself.
    ~CloseOnExit() {
        if (!armed_)
            return;
        try {
            // The destructor may run during unwinding, and a second exception escaping it would
            // terminate the program.
            jv_.JVClose();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
    }
    void disarm() { armed_ = false; }

private:
    JVLink& jv_;
    bool armed_ = true;
};

// A code not listed and at or above kJVReadEndOfFile yields empty text, which readLoop treats as
// no failure.
QString readErrorText(int code) {
    switch (code) {
    case kJVFileMissing: return QStringLiteral("JVRead Error：ファイルが見つかりません");
    case kJVDownloadFailed: return QStringLiteral("JVRead Error：ダウンロード失敗");
    case kJVFileBroken: return QStringLiteral("JVRead Error：ダウンロードしたファイルが異常です(データ内容)");
    case kJVFileEmpty: return QStringLiteral("JVRead Error：ダウンロードしたファイルが異常です(ファイルサイズ=0)");
    case kJVNotOpen: return QStringLiteral("JVRead Error：JVOpenが行なわれていません");
    case kJVNotInitialised: return QStringLiteral("JVRead Error：JVInitが行なわれていません");
    case kJVDownloading: return QStringLiteral("JVRead Error：ファイルダウンロード中です");
    default:
        // Any other failure stays visible too, with its number.
        if (code < kJVReadEndOfFile)
            return QStringLiteral("JVRead Error：") + GetJVOpenErrMsg(code) + QStringLiteral("(%1)").arg(code);
        return QString();
    }
}

// Reached only with a negative status, so it always returns some text.
QString statusErrorText(int code) {
    switch (code) {
    case kJVNotInitialised: return QStringLiteral("JVStatus Error:JVinitが行なわれていない");
    case kJVNotOpen: return QStringLiteral("JVStatus Error:JVOpenが行なわれていない");
    case kJVDownloadFailed: return QStringLiteral("JVStatus Error:ダウンロード失敗");
    default: return QStringLiteral("JVStatus Error:") + GetJVOpenErrMsg(code) + QStringLiteral("(%1)").arg(code);
    }
}

template <typename Dispatch>
JVReadResult readLoop(JVLink& jv, JVMessage& label, bool emptyWhenDone, Dispatch dispatch) {
    CloseOnExit close(jv);
    JVReadResult result;
    // Declared after close and so destroyed before it. On an exception, the batch commits what it
    // can before JVClose runs.
    ImportBatch batch;
    QByteArray buffer;
    QString fileName;
    int rc = jv.JVRead(buffer, kJVReadBufferSize, fileName);
    // A positive rc means a record is in the buffer. kJVReadEndOfFile moves on to the next file.
    // Any other value ends the loop.
    while (rc > 0 || rc == kJVReadEndOfFile) {
        // Only Rejected is counted; Skipped and Imported records leave the result alone.
        if (rc > 0 && dispatch(buffer) == Dispatched::Rejected)
            ++result.rejected;
        rc = jv.JVRead(buffer, kJVReadBufferSize, fileName);
        ImportYield();
    }
    // If this commit throws, the still-armed CloseOnExit closes the read.
    batch.finish();  // the read's last rows are committed before the label changes
    result.last = rc;
    result.failure = readErrorText(rc);
    if (!result.failure.isEmpty())
        label.setText(result.failure);
    // Disarmed before this JVClose, so a failure of the close itself propagates.
    close.disarm();
    jv.JVClose();
    // A stored read that ends cleanly clears the label; a real-time read leaves its last caption.
    if (rc == 0 && emptyWhenDone)
        label.setText(QString());
    return result;
}

}  // namespace

QString GetJVOpenErrMsg(int code) {
    switch (code) {
    case 0: return QStringLiteral("正常");
    case -1: return QStringLiteral("該当データなし");
    case -2: return QStringLiteral("セットアップダイアログでキャンセルされました");
    case -111: return QStringLiteral("dataspecが不正です");
    case -112: return QStringLiteral("fromtimeが不正です");
    case -114: return QStringLiteral("keyが不正です");
    case -115: return QStringLiteral("optionが不正です");
    case -116: return QStringLiteral("dataspecとoptionの組み合わせが不正です");
    case -201: return QStringLiteral("JVInitが行われていません");
    case -202: return QStringLiteral("すでにJVOpenされています");
    case -211: return QStringLiteral("レジストリの内容が不正です");
    case -401: return QStringLiteral("JV-Link内部エラー");
    case -411: return QStringLiteral("サーバーエラー（HTTPステータス404NotFound）");
    case -412: return QStringLiteral("サーバーエラー（HTTPステータス403Forbidden）");
    case -413: return QStringLiteral("サーバーエラー（HTTPステータス200,403,404以外）");
    case -421: return QStringLiteral("サーバーエラー（サーバーの応答が不正です）");
    case -431: return QStringLiteral("サーバーエラー（サーバーアプリケーション内部エラー）");
    case -501: return QStringLiteral("セットアップ処理においてCD-ROMが無効です");
    case -504: return QStringLiteral("サーバーメンテナンス中です");
    // Any unlisted code gets this fallback text.
    default: return QStringLiteral("不明");
    }
}

JVReadResult ReadJVData(JVLink& jv, JVMessage& label) {
    return readLoop(jv, label, true, [&](const QByteArray& rec) { return DispatchJVRecord(rec, jv, &label); });
}

JVReadResult ReadJVDataRT(const QString& dataSpec, JVLink& jv, JVMessage& label) {
    return readLoop(jv, label, false,
                    [&](const QByteArray& rec) { return DispatchJVRecordRT(dataSpec, rec, jv, &label); });
}

JVCommand::JVCommand(JVLink& jv, JVWindow& window) : jv_(jv), window_(window) {}

bool JVCommand::stored(const QString& dataSpec, const QString& fromTime, const std::function<void()>& deletes) {
    CloseOnExit close(jv_);
    int readCount = 0, downloadCount = 0;
    QString lastStamp;
    // Returns the number of files to download in downloadCount.
    const int rc = jv_.JVOpen(dataSpec, fromTime, 1, readCount, downloadCount, lastStamp);
    if (rc != kJVOk) {
        close.disarm();
        jv_.JVClose();
        window_.setText(QStringLiteral("JVOpen Error:") + GetJVOpenErrMsg(rc));
        window_.enableControls();
        return false;
    }
    if (downloadCount > 0) {
        window_.showProgress(downloadCount);
        int status = 0;
        // Loops until JVStatus reports downloadCount; a negative value ends the command with the
        // error text.
        while (status < downloadCount) {
            status = jv_.JVStatus();
            if (status < 0) {
                window_.setText(statusErrorText(status));
                window_.enableControls();
                close.disarm();
                jv_.JVClose();
                window_.hideProgress();
                return false;
            }
            // Clamped so that a status above downloadCount does not overrun the progress bar.
            window_.setProgress(std::min(status, downloadCount));
            window_.setText(QStringLiteral("ファイルダウンロード中です"));
            // No wait after the last poll, so a finished download goes straight on.
            if (status < downloadCount)
                TheClock().pause(kStatusPollMs);
        }
        window_.setProgress(downloadCount);
        window_.hideProgress();
    }
    // The deletes run only after every file is downloaded, so a failed open or download leaves the
    // old rows in place.
    if (deletes)
        RunImportDeletes(deletes);
    // readLoop closes the download itself on every path, including failure.
    close.disarm();
    record(ReadJVData(jv_, window_));
    jv_.JVClose();
    return true;
}

bool JVCommand::realtime(const QString& dataSpec, const QString& key, const std::function<void()>& deletes) {
    CloseOnExit close(jv_);
    const int rc = jv_.JVRTOpen(dataSpec, key);
    if (rc == kJVOk) {
        if (deletes)
            RunImportDeletes(deletes);
        close.disarm();
        record(ReadJVDataRT(dataSpec, jv_, window_));
    } else if (rc != kJVNoData) {
        window_.setText(QStringLiteral("JVOpen Error:") + GetJVOpenErrMsg(rc));
        window_.enableControls();
        close.disarm();
        jv_.JVClose();
        return false;
    }
    close.disarm();
    jv_.JVClose();
    return true;
}

void JVCommand::record(const JVReadResult& r) {
    if (!r.failure.isEmpty())
        failures_ << r.failure;
    rejected_ += r.rejected;
}

void JVCommand::finish() {
    QStringList shown = failures_;
    // The rejected count is appended after the failure texts, and all are joined by ideographic
    // spaces. The label is untouched when there is nothing to show.
    if (rejected_ > 0)
        shown << QStringLiteral("不正なレコード%1件を読み飛ばしました").arg(rejected_);
    if (!shown.isEmpty())
        window_.setText(shown.join(QStringLiteral("　")));
}

}  // namespace koravel
