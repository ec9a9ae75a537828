/*
 * Table-driven check that MemberTarget maps each archive member name to a normalised path inside
 * the program folder, or to an empty string when the name must be refused.
 */
#include "updater/Update.h"

#include <gtest/gtest.h>

using namespace koravel;

TEST(MemberTargetTest, KeepsMembersInsideTheProgramFolderAndOffTheUsersFiles) {
    // Backslashes become slashes, and ./, doubled slashes and a trailing slash are dropped. The
    // database, settings, lock, data, archive, backup and staging names are refused at the top
    // level even in another case (KD.MDB), yet docs/kd.mdb is accepted.
    const struct {
        const char* member;
        const char* target;  // "" when refused
    } cases[] = {
        {"Koravel2", "Koravel2"},
        {"docs/manual.txt", "docs/manual.txt"},
        {"docs\\manual.txt", "docs/manual.txt"},
        {"./docs//manual.txt", "docs/manual.txt"},
        {"docs/", "docs"},
        {"Koravel2vu", "Koravel2vu"},
        {"", ""},
        {".", ""},
        {"/etc/passwd", ""},
        {"\\Windows\\x.dll", ""},
        {"C:/x.txt", ""},
        {"c:x.txt", ""},
        {"../x.txt", ""},
        {"docs/../../x.txt", ""},
        {"docs/..", ""},
        {"docs/a\nb", ""},
        {"kd.mdb", ""},
        {"KD.MDB", ""},
        {"kd.mdb-wal", ""},
        {"kd2.mdb", ""},
        {"Koravel2.ini", ""},
        {"./Koravel2.ini", ""},
        {"Koravel2.lock", ""},
        {"JVData/stored/x", ""},
        {"koravel2.lzh", ""},
        {"Koravel2_back", ""},
        {"Koravel2vu.lock", ""},
        {".Koravel2_update/new/Koravel2", ""},
        {"docs/kd.mdb", "docs/kd.mdb"},
    };
    // The member name is printed with any mismatch, since the cases run in one loop.
    for (const auto& c : cases)
        EXPECT_EQ(MemberTarget(QString::fromUtf8(c.member)), QString::fromUtf8(c.target)) << c.member;
}
