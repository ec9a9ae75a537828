// kdmake: creates a new kd.mdb for an installation.
//   kdmake PROGRAM_FOLDER [SCHEMA_SQL CODE_TABLE_TSV]
// The database password is the installation's (Koravel2.ini in the folder).
#include "platform/Error.h"
#include "platform/settings/Settings.h"
#include "platform/sys/Usage.h"
#include "tools/kdmake/KdMake.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Printed for the help answer and on a wrong argument count.
const char kUsage[] =
    "使い方: kdmake プログラムフォルダ [SCHEMA_SQL CODE_TABLE_TSV]\n"
    "プログラムフォルダに新しい kd.mdb を作成します（パスワードはフォルダの Koravel2.ini の\n"
    "DatabasePassword）。既にある kd.mdb は上書きしません。\n";

}  // namespace

int main(int argc, char** argv) {
    if (koravel::AnswerHelp(argc, argv, kUsage))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() includes the program name, so 2 means the folder alone and 4 means the folder
    // plus both input files; any other count prints usage and exits with 2.
    if (args.size() != 2 && args.size() != 4) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    // Without explicit files, the schema and code table come from the db folder of the source
    // tree, whose path KORAVEL_SOURCE_DIR fixes at build time.
    const QString schema = args.size() == 4 ? args[2] : QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql");
    const QString codes = args.size() == 4 ? args[3] : QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv");
    // A missing ini is reported by name before InstallSettings::load runs.
    if (!QFileInfo(folder + QStringLiteral("/Koravel2.ini")).isFile()) {
        std::fprintf(stderr, "kdmake: %s/Koravel2.ini がありません。先にインストールの db/Koravel2.ini をコピーしてください。\n",
                     qPrintable(folder));
        return 1;
    }
    const auto install = koravel::InstallSettings::load(folder);
    // An empty password is refused, so the database is always created with the installation's
    // password.
    if (install.databasePassword.isEmpty()) {
        std::fprintf(stderr, "kdmake: %s/Koravel2.ini に DatabasePassword がありません。\n", qPrintable(folder));
        return 1;
    }
    try {
        const int rows = koravel::CreateKdMdb(folder + QStringLiteral("/kd.mdb"), install.databasePassword, schema, codes);
        std::printf("kdmake: %s/kd.mdb を作成しました（コード表 %d 行）。\n", qPrintable(folder), rows);
        return 0;
    } catch (const koravel::Error& e) {
        std::fprintf(stderr, "kdmake: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
}
