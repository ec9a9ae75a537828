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

-- ---- Imported race data (JV-Data). Text columns hold the field trimmed, never empty (" " when blank). ----

-- One row per race: the first race-details record of a race keeps its row.
CREATE TABLE RACE (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, Kaiji TEXT, Nichiji TEXT, RaceNum TEXT NOT NULL, YoubiCD TEXT, TokuNum TEXT,
    Hondai TEXT, Fukudai TEXT, Kakko TEXT, HondaiEng TEXT, FukudaiEng TEXT, KakkoEng TEXT, Ryakusyo10 TEXT,
    Ryakusyo6 TEXT, Ryakusyo3 TEXT, kubun TEXT, Nkai TEXT, GradeCD TEXT, GradeCDBefore TEXT, SyubetuCD TEXT,
    KigoCD TEXT, JyuryoCD TEXT, JyokenCD1 TEXT, JyokenCD2 TEXT, JyokenCD3 TEXT, JyokenCD4 TEXT,
    JyokenCD5 TEXT, JyokenName TEXT, Kyori TEXT, KyoriBefore TEXT, TrackCD TEXT, TrackCDBefore TEXT,
    CourseKubunCD TEXT, CourseKubunCDBefore TEXT, Honsyokin1 TEXT, Honsyokin2 TEXT, Honsyokin3 TEXT,
    Honsyokin4 TEXT, Honsyokin5 TEXT, Honsyokin6 TEXT, Honsyokin7 TEXT, HonsyokinBefore1 TEXT,
    HonsyokinBefore2 TEXT, HonsyokinBefore3 TEXT, HonsyokinBefore4 TEXT, HonsyokinBefore5 TEXT,
    Fukasyokin1 TEXT, Fukasyokin2 TEXT, Fukasyokin3 TEXT, Fukasyokin4 TEXT, Fukasyokin5 TEXT,
    FukasyokinBefore1 TEXT, FukasyokinBefore2 TEXT, FukasyokinBefore3 TEXT, HassoTime TEXT,
    HassoTimeBefore TEXT, TorokuTosu TEXT, SyussoTosu TEXT, NyusenTosu TEXT, TenkoCD TEXT, SibaBabaCD TEXT,
    DirtBabaCD TEXT, LapTime1 TEXT, LapTime2 TEXT, LapTime3 TEXT, LapTime4 TEXT, LapTime5 TEXT,
    LapTime6 TEXT, LapTime7 TEXT, LapTime8 TEXT, LapTime9 TEXT, LapTime10 TEXT, LapTime11 TEXT,
    LapTime12 TEXT, LapTime13 TEXT, LapTime14 TEXT, LapTime15 TEXT, LapTime16 TEXT, LapTime17 TEXT,
    LapTime18 TEXT, LapTime19 TEXT, LapTime20 TEXT, LapTime21 TEXT, LapTime22 TEXT, LapTime23 TEXT,
    LapTime24 TEXT, LapTime25 TEXT, SyogaiMileTime TEXT, HaronTimeS3 TEXT, HaronTimeS4 TEXT,
    HaronTimeL3 TEXT, HaronTimeL4 TEXT, Corner1 TEXT, Syukaisu1 TEXT, Jyuni1 TEXT, Corner2 TEXT,
    Syukaisu2 TEXT, Jyuni2 TEXT, Corner3 TEXT, Syukaisu3 TEXT, Jyuni3 TEXT, Corner4 TEXT, Syukaisu4 TEXT,
    Jyuni4 TEXT, RecordUpKubun TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- One row per runner; before the draw a race has one placeholder row with Umaban "00".
CREATE TABLE UMA_RACE (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, Kaiji TEXT, Nichiji TEXT, RaceNum TEXT NOT NULL, Wakuban TEXT, Umaban TEXT NOT NULL,
    KettoNum TEXT, Bamei TEXT, UmaKigoCD TEXT, SexCD TEXT, HinsyuCD TEXT, KeiroCD TEXT, Barei TEXT,
    TozaiCD TEXT, ChokyosiCode TEXT, ChokyosiRyakusyo TEXT, BanusiCode TEXT, BanusiName TEXT, Fukusyoku TEXT,
    reserved1 TEXT, Futan TEXT, FutanBefore TEXT, Blinker TEXT, reserved2 TEXT, KisyuCode TEXT,
    KisyuCodeBefore TEXT, KisyuRyakusyo TEXT, KisyuRyakusyoBefore TEXT, MinaraiCD TEXT, MinaraiCDBefore TEXT,
    BaTaijyu TEXT, ZogenFugo TEXT, ZogenSa TEXT, IJyoCD TEXT, NyusenJyuni TEXT, KakuteiJyuni TEXT,
    DochakuKubun TEXT, DochakuTosu TEXT, Time TEXT, ChakusaCD TEXT, ChakusaCDP TEXT, ChakusaCDPP TEXT,
    Jyuni1c TEXT, Jyuni2c TEXT, Jyuni3c TEXT, Jyuni4c TEXT, Odds TEXT, Ninki TEXT, Honsyokin TEXT,
    Fukasyokin TEXT, reserved3 TEXT, reserved4 TEXT, HaronTimeL4 TEXT, HaronTimeL3 TEXT, KettoNum1 TEXT,
    Bamei1 TEXT, KettoNum2 TEXT, Bamei2 TEXT, KettoNum3 TEXT, Bamei3 TEXT, TimeDiff TEXT, RecordUpKubun TEXT,
    DMKubun TEXT, DMTime TEXT, DMGosaP TEXT, DMGosaM TEXT, DMJyuni TEXT, KyakusituKubun TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum, Umaban)
);

-- Payouts, one row per race: a payout record made on the same day as the row or later replaces it.
CREATE TABLE HARAI (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, Kaiji TEXT, Nichiji TEXT, RaceNum TEXT NOT NULL, TorokuTosu TEXT, SyussoTosu TEXT,
    FuseirituFlag1 TEXT, FuseirituFlag2 TEXT, FuseirituFlag3 TEXT, FuseirituFlag4 TEXT, FuseirituFlag5 TEXT,
    FuseirituFlag7 TEXT, FuseirituFlag8 TEXT, FuseirituFlag9 TEXT, TokubaraiFlag1 TEXT, TokubaraiFlag2 TEXT,
    TokubaraiFlag3 TEXT, TokubaraiFlag4 TEXT, TokubaraiFlag5 TEXT, TokubaraiFlag7 TEXT, TokubaraiFlag8 TEXT,
    TokubaraiFlag9 TEXT, HenkanFlag1 TEXT, HenkanFlag2 TEXT, HenkanFlag3 TEXT, HenkanFlag4 TEXT,
    HenkanFlag5 TEXT, HenkanFlag7 TEXT, HenkanFlag8 TEXT, HenkanFlag9 TEXT, HenkanUma1 TEXT, HenkanUma2 TEXT,
    HenkanUma3 TEXT, HenkanUma4 TEXT, HenkanUma5 TEXT, HenkanUma6 TEXT, HenkanUma7 TEXT, HenkanUma8 TEXT,
    HenkanUma9 TEXT, HenkanUma10 TEXT, HenkanUma11 TEXT, HenkanUma12 TEXT, HenkanUma13 TEXT,
    HenkanUma14 TEXT, HenkanUma15 TEXT, HenkanUma16 TEXT, HenkanUma17 TEXT, HenkanUma18 TEXT,
    HenkanUma19 TEXT, HenkanUma20 TEXT, HenkanUma21 TEXT, HenkanUma22 TEXT, HenkanUma23 TEXT,
    HenkanUma24 TEXT, HenkanUma25 TEXT, HenkanUma26 TEXT, HenkanUma27 TEXT, HenkanUma28 TEXT,
    HenkanWaku1 TEXT, HenkanWaku2 TEXT, HenkanWaku3 TEXT, HenkanWaku4 TEXT, HenkanWaku5 TEXT,
    HenkanWaku6 TEXT, HenkanWaku7 TEXT, HenkanWaku8 TEXT, HenkanDoWaku1 TEXT, HenkanDoWaku2 TEXT,
    HenkanDoWaku3 TEXT, HenkanDoWaku4 TEXT, HenkanDoWaku5 TEXT, HenkanDoWaku6 TEXT, HenkanDoWaku7 TEXT,
    HenkanDoWaku8 TEXT, PayTansyoUmaban1 TEXT, PayTansyoPay1 TEXT, PayTansyoNinki1 TEXT,
    PayTansyoUmaban2 TEXT, PayTansyoPay2 TEXT, PayTansyoNinki2 TEXT, PayTansyoUmaban3 TEXT,
    PayTansyoPay3 TEXT, PayTansyoNinki3 TEXT, PayFukusyoUmaban1 TEXT, PayFukusyoPay1 TEXT,
    PayFukusyoNinki1 TEXT, PayFukusyoUmaban2 TEXT, PayFukusyoPay2 TEXT, PayFukusyoNinki2 TEXT,
    PayFukusyoUmaban3 TEXT, PayFukusyoPay3 TEXT, PayFukusyoNinki3 TEXT, PayFukusyoUmaban4 TEXT,
    PayFukusyoPay4 TEXT, PayFukusyoNinki4 TEXT, PayFukusyoUmaban5 TEXT, PayFukusyoPay5 TEXT,
    PayFukusyoNinki5 TEXT, PayWakurenKumi1 TEXT, PayWakurenPay1 TEXT, PayWakurenNinki1 TEXT,
    PayWakurenKumi2 TEXT, PayWakurenPay2 TEXT, PayWakurenNinki2 TEXT, PayWakurenKumi3 TEXT,
    PayWakurenPay3 TEXT, PayWakurenNinki3 TEXT, PayUmarenKumi1 TEXT, PayUmarenPay1 TEXT,
    PayUmarenNinki1 TEXT, PayUmarenKumi2 TEXT, PayUmarenPay2 TEXT, PayUmarenNinki2 TEXT, PayUmarenKumi3 TEXT,
    PayUmarenPay3 TEXT, PayUmarenNinki3 TEXT, PayWideKumi1 TEXT, PayWidePay1 TEXT, PayWideNinki1 TEXT,
    PayWideKumi2 TEXT, PayWidePay2 TEXT, PayWideNinki2 TEXT, PayWideKumi3 TEXT, PayWidePay3 TEXT,
    PayWideNinki3 TEXT, PayWideKumi4 TEXT, PayWidePay4 TEXT, PayWideNinki4 TEXT, PayWideKumi5 TEXT,
    PayWidePay5 TEXT, PayWideNinki5 TEXT, PayWideKumi6 TEXT, PayWidePay6 TEXT, PayWideNinki6 TEXT,
    PayWideKumi7 TEXT, PayWidePay7 TEXT, PayWideNinki7 TEXT, PayUmatanKumi1 TEXT, PayUmatanPay1 TEXT,
    PayUmatanNinki1 TEXT, PayUmatanKumi2 TEXT, PayUmatanPay2 TEXT, PayUmatanNinki2 TEXT, PayUmatanKumi3 TEXT,
    PayUmatanPay3 TEXT, PayUmatanNinki3 TEXT, PayUmatanKumi4 TEXT, PayUmatanPay4 TEXT, PayUmatanNinki4 TEXT,
    PayUmatanKumi5 TEXT, PayUmatanPay5 TEXT, PayUmatanNinki5 TEXT, PayUmatanKumi6 TEXT, PayUmatanPay6 TEXT,
    PayUmatanNinki6 TEXT, PaySanrenpukuKumi1 TEXT, PaySanrenpukuPay1 TEXT, PaySanrenpukuNinki1 TEXT,
    PaySanrenpukuKumi2 TEXT, PaySanrenpukuPay2 TEXT, PaySanrenpukuNinki2 TEXT, PaySanrenpukuKumi3 TEXT,
    PaySanrenpukuPay3 TEXT, PaySanrenpukuNinki3 TEXT, PaySanrentanKumi1 TEXT, PaySanrentanPay1 TEXT,
    PaySanrentanNinki1 TEXT, PaySanrentanKumi2 TEXT, PaySanrentanPay2 TEXT, PaySanrentanNinki2 TEXT,
    PaySanrentanKumi3 TEXT, PaySanrentanPay3 TEXT, PaySanrentanNinki3 TEXT, PaySanrentanKumi4 TEXT,
    PaySanrentanPay4 TEXT, PaySanrentanNinki4 TEXT, PaySanrentanKumi5 TEXT, PaySanrentanPay5 TEXT,
    PaySanrentanNinki5 TEXT, PaySanrentanKumi6 TEXT, PaySanrentanPay6 TEXT, PaySanrentanNinki6 TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- Vote totals, one row per race (read by nothing); the race's later record replaces its row.
CREATE TABLE HYOSU (
    Year TEXT NOT NULL, MonthDay TEXT NOT NULL, JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL,
    HatubaiFlag1 TEXT, HatubaiFlag2 TEXT, HatubaiFlag3 TEXT, HatubaiFlag4 TEXT, HatubaiFlag5 TEXT,
    HatubaiFlag6 TEXT, HatubaiFlag7 TEXT,
    HyoTotal1 TEXT, HyoTotal2 TEXT, HyoTotal3 TEXT, HyoTotal4 TEXT, HyoTotal5 TEXT, HyoTotal6 TEXT,
    HyoTotal7 TEXT, HyoTotal8 TEXT, HyoTotal9 TEXT, HyoTotal10 TEXT, HyoTotal11 TEXT, HyoTotal12 TEXT,
    HyoTotal13 TEXT, HyoTotal14 TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- Trifecta vote totals, one row per race, replaced like the vote totals.
CREATE TABLE HYOSU2 (
    Year TEXT NOT NULL, MonthDay TEXT NOT NULL, JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL,
    HatubaiFlag1 TEXT, HyoTotal1 TEXT, HyoTotal2 TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- ---- Imported tables no reader uses yet; kept so that the retention clean-up and the
-- emptying of the data tables find every table they name. ----

-- Jockey changes, by race and announcement.
CREATE TABLE KISYU_CHANGE (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL, HappyoTime TEXT NOT NULL, Umaban TEXT NOT NULL,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum, HappyoTime, Umaban)
);

-- Data-mining predictions, one row per race.
CREATE TABLE MINING (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- Course records set at a race.
CREATE TABLE RECORD (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum)
);

-- Scratches and exclusions, by race and runner.
CREATE TABLE TORIKESI_JYOGAI (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, RaceNum TEXT NOT NULL, HappyoTime TEXT NOT NULL, Umaban TEXT NOT NULL,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum, HappyoTime, Umaban)
);

-- Jockeys' season results; not aged by the clean-up.
CREATE TABLE KISYU_SEISEKI (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, KisyuCode TEXT NOT NULL, SetYear TEXT NOT NULL,
    PRIMARY KEY (KisyuCode, SetYear)
);

-- Meeting days: one row per racecourse and day. A schedule read replaces a year's rows.
CREATE TABLE SCHEDULE (
    Year TEXT NOT NULL, MonthDay TEXT NOT NULL, JyoCD TEXT NOT NULL, YoubiCD TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD)
);

-- Weather and going announcements. Readers want the newest announcement of a racecourse and
-- day; the same announcement read again is refused.
CREATE TABLE TENKO_BABA (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, Kaiji TEXT, Nichiji TEXT, HappyoTime TEXT NOT NULL, HenkoID TEXT NOT NULL,
    AtoTenkoCD TEXT, AtoSibaBabaCD TEXT, AtoDirtBabaCD TEXT, MaeTenkoCD TEXT, MaeSibaBabaCD TEXT,
    MaeDirtBabaCD TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, HappyoTime, HenkoID)
);

-- Post-time changes. Readers want a race's newest announcement; the same one read again is refused.
CREATE TABLE HASSOU_JIKOKU_CHANGE (
    RecordSpec TEXT, DataKubun TEXT, MakeDate TEXT, Year TEXT NOT NULL, MonthDay TEXT NOT NULL,
    JyoCD TEXT NOT NULL, Kaiji TEXT, Nichiji TEXT, RaceNum TEXT NOT NULL, HappyoTime TEXT NOT NULL,
    AtoJi TEXT, AtoFun TEXT, MaeJi TEXT, MaeFun TEXT,
    PRIMARY KEY (Year, MonthDay, JyoCD, RaceNum, HappyoTime)
);

-- Latest odds of every combination: a race's odds record replaces the rows of its bet types,
-- so the last record read wins, as it does in the runners' odds. The key is also the readers'
-- index by race, bet type and combination.
CREATE TABLE odds (
    kaisaibi TEXT NOT NULL, kaijyoNo TEXT NOT NULL, raceNo TEXT NOT NULL, shubetu TEXT NOT NULL,
    kaime TEXT NOT NULL, odds1 REAL, odds2 REAL,
    PRIMARY KEY (kaisaibi, kaijyoNo, raceNo, shubetu, kaime)
);

-- Win and place odds snapshots by announcement time; a snapshot read again is refused.
CREATE TABLE JKOdds (
    kaisaibi TEXT NOT NULL, kaijyoNo TEXT NOT NULL, raceNo TEXT NOT NULL, shubetu TEXT NOT NULL,
    kaime TEXT NOT NULL, happyoDateTime TEXT NOT NULL, odds1 REAL, odds2 REAL,
    PRIMARY KEY (kaisaibi, kaijyoNo, raceNo, shubetu, kaime, happyoDateTime)
);
-- The time-series sheet reads one announcement time of a race and bet type.
CREATE INDEX JKOdds_time ON JKOdds (kaisaibi, kaijyoNo, raceNo, shubetu, happyoDateTime);

-- ---- The program's own rows ----

-- The allocation table of a race as the user left it: one row per line, numbered from 1
-- in table order. A race's rows are replaced together in one transaction.
CREATE TABLE Kaime (
    kaisaibi TEXT NOT NULL, kaijyoNo TEXT NOT NULL, RaceNo TEXT NOT NULL, no_id TEXT NOT NULL,
    shubetu TEXT, kaime TEXT, odds NUMERIC, toshikin NUMERIC,
    PRIMARY KEY (kaisaibi, kaijyoNo, RaceNo, no_id)
);

-- V7 marks of every runner of a race: "1".."7" for the picks in mark order, "X" for the others.
CREATE TABLE YosoMark (
    kaisaibi TEXT NOT NULL, kaijyoNo TEXT NOT NULL, raceNo TEXT NOT NULL, umaBan TEXT NOT NULL,
    mark TEXT,
    PRIMARY KEY (kaisaibi, kaijyoNo, raceNo, umaBan)
);

-- The thirty income and expenditure ledgers, one row per recorded race, rows 1..n of each ledger.
CREATE TABLE ShushiHyoNew (
    ShushiNo TEXT NOT NULL, RowNo INTEGER NOT NULL, kaisaibi TEXT, KyoteijyoName TEXT, RaceNo TEXT,
    KonyuTensu INTEGER, ToshiKin INTEGER, Haraimodoshi INTEGER, Rieki INTEGER,
    PRIMARY KEY (ShushiNo, RowNo)
);

-- The figures of the last balance inquiry: at most one row.
CREATE TABLE Zandaka (
    sokupad TEXT, GinkoZandaka INTEGER, RuikeiKonyuKin INTEGER, KonyuKin INTEGER,
    RuikeiHaraimodoshi INTEGER, Haraimodoshi INTEGER, KonyuGendoKin INTEGER, KonyuKanoBetSu INTEGER,
    KonyuKanoKensu INTEGER, updDate INTEGER
);
