-- kd.mdb: every table of the local database, its keys and indexes.
-- Created once by kdmake; the program never creates tables.

-- Code lists (racecourses, weekdays, race kinds, ...), looked up by Code and Val.
CREATE TABLE CODE_TABLE (
    Code  TEXT NOT NULL,
    Val   TEXT NOT NULL,
    Name1 TEXT,
    Name2 TEXT,
    Name3 TEXT,
    Name4 TEXT,
    PRIMARY KEY (Code, Val)
);

-- The two IPAT login sets. The four credentials are stored protected.
CREATE TABLE LoginInfo (
    SetNo     TEXT NOT NULL PRIMARY KEY,
    NetId     TEXT,
    KanyuNo   TEXT,
    AnsyoNo   TEXT,
    P_ArsNo   TEXT,
    loginMemo TEXT
);
