/*
 * Checks the kd.mdb builder from two sides. CreateKdMdb must refuse to replace an existing file,
 * leaving its bytes and the folder as they were. A database built from the schema must hold
 * exactly the tables KdTables lists, each with its date columns leading its primary key.
 */
#include "platform/Error.h"
#include "platform/db/Database.h"
#include "platform/db/KdTables.h"
#include "tests/support/TestSupport.h"
#include "tools/kdmake/KdMake.h"

#include <QDir>
#include <QFile>
#include <QMap>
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
        // Reached only when CreateKdMdb returns without throwing Error.
        ADD_FAILURE() << "an existing kd.mdb was not refused";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("は既にあります"))) << e.description().toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's data"));
    // Hidden entries are included, so any temporary or side file left next to kd.mdb would fail
    // this.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kd.mdb")});
}

// The schema makes exactly the tables the program knows, and the date columns the clean-up
// goes by lead each aged table's key.
TEST(KdMakeTest, TheSchemaMakesTheTablesTheProgramKnows) {
    ProgramFolder folder;
    folder.makeDatabase();
    auto db = Database::open(folder.file(QStringLiteral("kd.mdb")), ProgramFolder::password());

    QStringList made;
    // sqlite_master lists the user tables. Both lists are sorted before comparing, so their order
    // does not matter.
    for (Recordset rs = db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")); rs.next();)
        made << rs.str(0);
    QStringList known;
    for (const KdTable& t : KdTables())
        known << t.name;
    made.sort();
    known.sort();
    EXPECT_EQ(made, known);

    for (const KdTable& t : KdTables()) {
        SCOPED_TRACE(t.name.toStdString());
        QMap<int, QString> key;  // the key's columns by their place in it
        for (Recordset rs = db->query(QStringLiteral("PRAGMA table_info(%1)").arg(t.name)); rs.next();)
            if (const int place = rs.value(QStringLiteral("pk")).toInt(); place > 0)
                key.insert(place, rs.str(QStringLiteral("name")));
        // For example, a table keyed (Year, MonthDay, JyoCD) with dateColumns [Year, MonthDay]
        // passes; one whose key starts with JyoCD fails.
        EXPECT_EQ(key.values().mid(0, t.dateColumns.size()), t.dateColumns);
    }
}

}  // namespace
