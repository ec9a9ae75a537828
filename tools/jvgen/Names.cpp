/*
 * Builds random Japanese-style names from fixed word lists, and hands out paired place and stakes
 * words for race names. Each list is a function-local static, split once on first use and then
 * shared by reference for the rest of the program. HorseName draws from the caller's Rng and adds
 * every name it returns to the caller's set, so one set kept across calls keeps all names
 * distinct. OwnerName and RacingColours combine entries drawn from their lists. All randomness
 * goes through Rng, so a given seed gives the same names in the same order.
 */
#include "tools/jvgen/Names.h"

#include <QHash>

namespace koravel::jvgen {

namespace {

// Splits UTF-8 text on single spaces. SkipEmptyParts means a doubled or trailing space never
// produces an empty entry, so every entry can be drawn safely.
QStringList split(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Some entries appear twice. Because below() draws each index with equal chance, a repeated mora
// is twice as likely as one listed once.
const QStringList& basicMora() {
    static const QStringList m = split(
        "ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ ソ タ チ テ ト ナ ニ ネ ノ ハ ヒ フ ホ マ ミ ム メ モ ヤ ユ ヨ "
        "ラ リ ル レ ロ ワ ガ ギ グ ゲ ゴ ジ ズ ゼ ダ デ ド バ ビ ブ ベ ボ パ ピ プ ペ ポ ラ リ ル レ ロ カ サ タ");
    return m;
}

// Each of these is two characters long. HorseName picks from this list with a 10% chance per
// syllable, so they also count twice toward its length limit.
const QStringList& compoundMora() {
    static const QStringList m =
        split("キャ キュ キョ シャ シュ ショ チャ チュ チョ ジャ ジュ ジョ ティ ディ ファ フィ フェ フォ ヴィ ウィ ウェ デュ");
    return m;
}

// Vowel-initial morae: no small ッ before them.
bool startsWithVowel(const QString& mora) { return QStringLiteral("アイウエオ").contains(mora.front()); }

// Turns literal pairs into PlaceName: the native name is decoded as UTF-8 and the romanised form
// as Latin-1.
std::vector<PlaceName> places(std::initializer_list<std::pair<const char*, const char*>> list) {
    std::vector<PlaceName> out;
    for (const auto& [name, roman] : list)
        out.push_back({QString::fromUtf8(name), QString::fromLatin1(roman)});
    return out;
}

// Parts of names: a head and a tail make most names, some are one word, the
// rest are put together from morae.
const QStringList& heads() {
    // A head is followed by a tail in 60% of draws. It is also put in front of a single word in
    // half of the word draws.
    static const QStringList h = split(
        "アイ アルス エア エル オーシャン カイ キング クイーン グラン クリア コスモ サニー サン シャイン シルク "
        "スカイ ステラ スノー ソル ダンス ティア ナイト ノーブル ハッピー パール ビッグ ブライト ブルー フラワー "
        "ベル ホープ ミラクル ムーン ユメ ライト ラブ リアル ルナ レッド ロイヤル ワンダー ミスト アクア "
        "シャドウ ファイン フェア プラチナ マリン ウインド アース グリーン ホワイト ブラック シルバー");
    return h;
}

// Tails are used only after a head, never on their own.
const QStringList& tails() {
    static const QStringList t = split(
        "ウイング エース オーラ キッス クラウン シップ スター ストーム ソード ダンサー ティアラ デイ トップ "
        "ハート ビート ブレイブ フォース プリンス ボーイ マジック ミント メロディ ライズ ラン リリー ルーラー "
        "レディ ロマン ワルツ ガール アロー ゲート ドリーム ボス ベール ランナー ジェム ノート フレア "
        "ソング ロード ヒーロー キャッスル ブリッジ");
    return t;
}

// Words make 15% of draws. Half of these get a head in front, so the result can pass 9 characters
// and be redrawn.
const QStringList& words() {
    static const QStringList w = split(
        "アストラル エトワール カプリース セレナーデ ノクターン ラプソディ ファンタジア アリエッタ カンタータ "
        "ミストラル シロッコ トラモンタ リベルタ ヴェルデ アズーロ ロッソ ビアンカ ネーロ オーロラ ソラリス "
        "ルミナス エテルナ フォルテ ピアチェーレ ドルチェ カリーノ ベリッシモ アモーレ フィオーレ ステルヴィオ");
    return w;
}

}  // namespace

// Keeps drawing until a candidate passes the length check and the uniqueness check; every rejected
// candidate starts a completely fresh draw.
QString HorseName(Rng& rng, std::set<QString>& taken) {
    for (;;) {
        QString name;
        // With kind below 0.6 the name is head plus tail. From 0.6 to 0.75 it is a word, sometimes
        // with a head. From 0.75 up the name stays empty and is built from morae instead.
        const double kind = rng.unit();
        if (kind < 0.6) {
            name = heads()[rng.below(int(heads().size()))] + tails()[rng.below(int(tails().size()))];
        } else if (kind < 0.75) {
            name = words()[rng.below(int(words().size()))];
            if (rng.chance(0.5))
                name = heads()[rng.below(int(heads().size()))] + name;
        }
        // A list-made name that is too long or already taken goes back to a new draw. It does not
        // fall through to mora building.
        if (!name.isEmpty()) {
            // insert().second is true only when the name was not already in the set, so the check
            // and the reservation happen in one step.
            if (name.size() <= 9 && taken.insert(name).second)
                return name;
            continue;
        }
        // 2 to 4 syllables, each one mora plus an optional ending.
        const int syllables = rng.range(2, 4);
        for (int s = 0; s < syllables; ++s) {
            const QString mora = rng.chance(0.1) ? compoundMora()[rng.below(int(compoundMora().size()))]
                                                  : basicMora()[rng.below(int(basicMora().size()))];
            // Drops a trailing ッ before a vowel-initial mora: "カッ" followed by "ア" gives "カア".
            if (!name.isEmpty() && name.back() == QChar(u'ッ') && startsWithVowel(mora))
                name.chop(1);
            name += mora;
            // last is checked only for ッ, so a name can end in ー or ン but never in ッ.
            const bool last = s == syllables - 1;
            // One draw picks the ending. Below 0.16 gives ー (16%), up to 0.27 gives ン (11%), up to
            // 0.31 gives ッ (4%, never on the last syllable), and anything higher gives no ending.
            const double r = rng.unit();
            if (r < 0.16)
                name += QChar(u'ー');
            else if (r < 0.27)
                name += QChar(u'ン');
            else if (r < 0.31 && !last)
                name += QChar(u'ッ');
        }
        // size() counts UTF-16 units; each katakana here is one unit. Two plain morae with no
        // endings make 2 characters and are rejected.
        if (name.size() < 3 || name.size() > 9)
            continue;
        if (taken.insert(name).second)
            return name;
    }
}

// Used for jockeys and trainers elsewhere, and by OwnerName here.
const QStringList& Surnames() {
    static const QStringList s = split(
        "佐藤 鈴木 高橋 田中 伊藤 渡辺 山本 中村 小林 加藤 吉田 山田 佐々木 山口 松本 井上 木村 清水 山崎 池田 "
        "橋本 阿部 石川 山下 中島 石井 小川 前田 岡田 長谷川 藤田 後藤 近藤 村上 遠藤 青木 坂本 斉藤 福田 太田 "
        "西村 藤井 金子 岡本 藤原 中野 三浦 原田 中川 松田 竹内 小野 田村 中山 和田 石田 森田 上田 内田 柴田 "
        "酒井 宮崎 高木 安藤 宮本 大野 小島 谷口 今井 工藤 高田 増田 丸山 杉山 村田 大塚 新井 小山 平野 藤本 "
        "河野 上野 野口 松井 千葉 岩崎 菅原 木下 久保 佐野 野村 松尾 市川 菊地 杉本 古川 大西 島田 水野 桜井 "
        "高野 吉川 山内 西田 飯田 西川 小松 北村 安田 川口 平田 中田 久保田 服部 熊谷 岩田 早川 永井 秋山 大島");
    return s;
}

const QStringList& GivenNames() {
    static const QStringList s = split(
        "健一 誠 浩二 隆 直樹 博之 修 剛 明 勝也 茂 実 和夫 大輔 翔太 拓也 健太 亮 達也 雄一 "
        "洋平 慎吾 悠斗 蓮 大樹 陽介 圭 聡 智也 康平 恵子 美穂 由美 千尋 彩 奈々 真理 裕子 京子 沙織");
    return s;
}

// Surname and given name are joined by U+3000, the ideographic full-width space.
QString OwnerName(Rng& rng) {
    return Surnames()[rng.below(int(Surnames().size()))] + QChar(0x3000) +
           GivenNames()[rng.below(int(GivenNames().size()))];
}

// The do-while redraws until the second colour differs from the body colour. The layout is then
// one of three forms, each separated by a full-width comma.
QString RacingColours(Rng& rng) {
    static const QStringList colours = split("赤 青 黄 緑 紫 白 黒 水色 桃 茶 海老 薄紫 橙");
    static const QStringList patterns = split("一本輪 二本輪 山形一本輪 襷 縦縞 格子縞 菱山形 鋸歯形 元禄 井桁絣 星散 縦じま 菱形");
    const QString body = colours[rng.below(int(colours.size()))];
    QString other;
    do
        other = colours[rng.below(int(colours.size()))];
    while (other == body);
    const QString pattern = patterns[rng.below(int(patterns.size()))];
    // below(3) gives 0, 1 or 2 with equal chance, so each layout comes up about a third of the
    // time.
    switch (rng.below(3)) {
    case 0: return body + QStringLiteral("，") + other + pattern + QStringLiteral("，") + other + QStringLiteral("袖");
    case 1: return body + QStringLiteral("，") + other + pattern + QStringLiteral("，袖") + other + QStringLiteral("一本輪");
    default: return body + QStringLiteral("，") + other + pattern;
    }
}

// Keyed by the two-digit racecourse code "01" to "10". Any other code gets a reference to a static
// empty vector, so callers must handle an empty list. Returned references stay valid for the life
// of the program.
const std::vector<PlaceName>& RegionPlaces(const QString& jyo) {
    static const QHash<QString, std::vector<PlaceName>> table = {
        {"01", places({{"藻岩山", "Moiwayama"}, {"石狩", "Ishikari"}, {"小樽", "Otaru"}, {"羊ヶ丘", "Hitsujigaoka"},
                       {"支笏湖", "Shikotsuko"}, {"大倉山", "Okurayama"}, {"定山渓", "Jozankei"}, {"手稲", "Teine"},
                       {"富良野", "Furano"}, {"積丹", "Shakotan"}})},
        {"02", places({{"五稜郭", "Goryokaku"}, {"湯の川", "Yunokawa"}, {"大沼", "Onuma"}, {"松前", "Matsumae"},
                       {"恵山", "Esan"}, {"駒ヶ岳", "Komagatake"}, {"津軽海峡", "Tsugaru Kaikyo"}, {"奥尻", "Okushiri"},
                       {"八雲", "Yakumo"}, {"木古内", "Kikonai"}})},
        {"03", places({{"安達太良", "Adatara"}, {"猪苗代", "Inawashiro"}, {"磐梯", "Bandai"}, {"会津", "Aizu"},
                       {"白河", "Shirakawa"}, {"吾妻", "Azuma"}, {"阿武隈", "Abukuma"}, {"只見", "Tadami"},
                       {"郡山", "Koriyama"}, {"相馬", "Soma"}})},
        {"04", places({{"弥彦", "Yahiko"}, {"佐渡", "Sado"}, {"信濃川", "Shinanogawa"}, {"阿賀野川", "Aganogawa"},
                       {"村上", "Murakami"}, {"燕", "Tsubame"}, {"長岡", "Nagaoka"}, {"妙高", "Myoko"},
                       {"糸魚川", "Itoigawa"}, {"出雲崎", "Izumozaki"}})},
        {"05", places({{"府中", "Fuchu"}, {"多摩川", "Tamagawa"}, {"青梅", "Ome"}, {"立川", "Tachikawa"},
                       {"八王子", "Hachioji"}, {"調布", "Chofu"}, {"国立", "Kunitachi"}, {"稲城", "Inagi"},
                       {"武蔵野", "Musashino"}, {"秩父", "Chichibu"}})},
        {"06", places({{"船橋", "Funabashi"}, {"市川", "Ichikawa"}, {"習志野", "Narashino"}, {"房総", "Boso"},
                       {"九十九里", "Kujukuri"}, {"館山", "Tateyama"}, {"鋸山", "Nokogiriyama"}, {"佐倉", "Sakura"},
                       {"成田", "Narita"}, {"印旛沼", "Inbanuma"}})},
        {"07", places({{"熱田", "Atsuta"}, {"犬山", "Inuyama"}, {"知多", "Chita"}, {"岡崎", "Okazaki"},
                       {"豊川", "Toyokawa"}, {"刈谷", "Kariya"}, {"瀬戸", "Seto"}, {"長良川", "Nagaragawa"},
                       {"木曽川", "Kisogawa"}, {"渥美", "Atsumi"}})},
        {"08", places({{"嵐山", "Arashiyama"}, {"鴨川", "Kamogawa"}, {"比叡", "Hiei"}, {"大原", "Ohara"},
                       {"宇治川", "Ujigawa"}, {"鞍馬", "Kurama"}, {"桂川", "Katsuragawa"}, {"嵯峨野", "Sagano"},
                       {"醍醐", "Daigo"}, {"北山", "Kitayama"}})},
        {"09", places({{"六甲", "Rokko"}, {"西宮", "Nishinomiya"}, {"芦屋", "Ashiya"}, {"甲東", "Koto"},
                       {"武庫川", "Mukogawa"}, {"須磨", "Suma"}, {"明石", "Akashi"}, {"淡路", "Awaji"},
                       {"播磨", "Harima"}, {"有馬", "Arima"}})},
        {"10", places({{"門司", "Moji"}, {"関門橋", "Kanmonkyo"}, {"玄界灘", "Genkainada"}, {"響灘", "Hibikinada"},
                       {"筑後川", "Chikugogawa"}, {"英彦山", "Hikosan"}, {"由布院", "Yufuin"}, {"別府", "Beppu"},
                       {"阿蘇", "Aso"}, {"壇之浦", "Dannoura"}})},
    };
    static const std::vector<PlaceName> none;
    // constFind looks the code up without inserting a default entry for a missing one.
    const auto it = table.constFind(jyo);
    return it == table.constEnd() ? none : it.value();
}

// Not tied to any racecourse. Each entry pairs the katakana word with its English form.
const std::vector<PlaceName>& StakesWords() {
    static const std::vector<PlaceName> words = places({
        {"アクアマリン", "Aquamarine"}, {"エメラルド", "Emerald"}, {"サファイア", "Sapphire"}, {"トパーズ", "Topaz"},
        {"ガーネット", "Garnet"}, {"アメジスト", "Amethyst"}, {"ペリドット", "Peridot"}, {"ミモザ", "Mimosa"},
        {"ライラック", "Lilac"}, {"マーガレット", "Marguerite"}, {"ダリア", "Dahlia"}, {"オリオン", "Orion"},
        {"ペガサス", "Pegasus"}, {"フェニックス", "Phoenix"}, {"グリフォン", "Griffin"}, {"アルデバラン", "Aldebaran"},
        {"ベテルギウス", "Betelgeuse"}, {"カノープス", "Canopus"}, {"リゲル", "Rigel"}, {"スピカ", "Spica"},
        {"アークトゥルス", "Arcturus"}, {"ミラ", "Mira"}, {"セレスタイト", "Celestite"}, {"ジャスミン", "Jasmine"},
    });
    return words;
}

}  // namespace koravel::jvgen
