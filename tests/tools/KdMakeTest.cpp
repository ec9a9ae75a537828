#include "platform/Error.h"
#include "tests/support/TestSupport.h"
#include "tools/kdmake/KdMake.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace koravel;
using namespace koravel::test;

namespace {

// An existing kd.mdb is never overwritten, and the refusal says why.
TEST(KdMakeTest, RefusesAnExistingDatabaseAndSaysSo) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("kd.mdb"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's data");
    }
    try {
        CreateKdMdb(path, ProgramFolder::password(), QStringLiteral(KORAVEL_SOURCE_DIR "/db/schema.sql"),
                    QStringLiteral(KORAVEL_SOURCE_DIR "/db/code_table.tsv"));
        ADD_FAILURE() << "an existing kd.mdb was not refused";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("は既にあります"))) << e.description().toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's data"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kd.mdb")});
}

}  // namespace
