/*
 * Builds the program's error box and turns any thrown exception into its own Error type, so every
 * guard reports failures the same way.
 */
#include "shell/ReportError.h"

#include "platform/prompt/MsgBox.h"

#include <new>

namespace koravel {

void ReportError(const Error& e) {
    // A number of 0 is taken as no failure, so no box appears.
    if (e.number() == 0)
        return;
    const QString text = QStringLiteral("エラーが発生致しました。処理を中断しました。") + CR + CR +
                         QStringLiteral("エラーソース：") + e.source() + CR + QStringLiteral("エラー番号：") +
                         QString::number(e.number()) + CR + QStringLiteral("エラー内容：") + e.description() + CR +
                         CR + QStringLiteral("ユーザサポートまでご連絡ください。");
    MsgBox(text, vbOKOnly | vbCritical, QStringLiteral("エラーメッセージ"));
}

Error AsError(std::exception_ptr thrown, const QString& source) {
    try {
        std::rethrow_exception(thrown);
    } catch (const Error& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Error(source, 7, QStringLiteral("メモリが不足しています。"));
    } catch (const std::exception& e) {
        return Error(source, kErrGeneral, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return Error(source, kErrGeneral, QStringLiteral("不明なエラーです。"));
    }
}

}  // namespace koravel
