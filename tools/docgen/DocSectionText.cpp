/*
 * Turns text numbers and font style numbers into the labels printed on the forms, in English or
 * Japanese. The words sit in constant UTF-8 tables; the first lookup for a language, or for a
 * language and layout, converts the whole table into a static array, and later lookups only index
 * it. The settings are read anew on each call, so a change takes effect at the next lookup.
 * Returned references point into those arrays, which are not altered once filled, so callers may
 * keep pointers to the characters.
 */
#include "tools/docgen/DocSectionText.h"

#include "platform/qt/qtstring.h"
#include "tools/docgen/ZoDocEnv.h"

namespace {

// A null japaneseV30 means that the older layout uses the japanese text too.
struct Row {
  const char *english, *japanese, *japaneseV30;
};
// DocText values index this table, so the rows must stay in the order of the enumerators. Blanks
// belong to the text and line up the columns, and rows with %s are printf patterns whose number of
// strings must agree with the calls.
constexpr Row kRows[] = {
    {"  Grouped     :", "  グループ化    ：", nullptr},
    {"  Shared Copy :", "  共有複写      ：", nullptr},
    {"  Minimization:", "  アイコン化    ：", nullptr},
    {"              Display     :", "              表示          ：", "  表示          ："},
    {"[Attribute Information]", "【属性情報】", nullptr},
    {"  Geometry    :", "  位置・サイズ  ：", "  位置・大きさ  ："},
    {"Position", "位置", "  位置      ："},
    {"  Size", "  サイズ", "  大きさ    ："},
    {"  Border      :", "  枠線          ：", "  枠線      ："},
    {"Width", "幅", nullptr},
    {"  Style", "  形態", nullptr},
    {"CONCAVE", "凹", nullptr},
    {"CONVEX", "凸", nullptr},
    {"FLAT", "平面", nullptr},
    {"  Color       :", "  色            ：", "  色        ："},
    {"Foreground", "前景色", nullptr},
    {"  Background", "  背景色", nullptr},
    {"  Transparent", "  透明化", nullptr},
    {"  Font        :", "  フォント      ：", "  フォント  ："},
    {"Name", "名前", nullptr},
    {"  Style", "  スタイル", nullptr},
    {"  Size", "  サイズ", nullptr},
    {"  Prevent     :", "  禁止操作      ：", "  操作保護  ："},
    {"Paste      ", "貼り合わせ禁止  ", nullptr},
    {"Move       ", "移動禁止        ", nullptr},
    {"Resize     ", "サイズ変更禁止  ", nullptr},
    {"Copy       ", "複写禁止        ", nullptr},
    {"Shared Copy", "共有複写禁止  ", "共有複写禁止    "},
    {"Save       ", "保存禁止      ", "保存禁止"},
    {"Delete     ", "削除禁止      ", "削除禁止"},
    {"Connect", "結合禁止", nullptr},
    {"Changing View", "表示属性変更禁止", "属性変更禁止"},
    {"Popup Menu ", "操作メニュー表示禁止", "操作メニュー使用禁止"},
    {"Moving Outside", "親ヴェク外への移動禁止", nullptr},
    {"              %s%s    %s%s    %s%s", "                  %s%s    %s%s    %s%s", "    %s%s    %s%s"},
    {"              %s%s    %s%s", "                  %s%s    %s%s", "    %s%s    %s%s"},
    {"(*)", "■", nullptr},
    {"( )", "□", nullptr},
    {"[Slot Information]", "【スロット情報】", nullptr},
    {" *", "◎", nullptr},
    {"[Connect Information]", "【結合情報】", nullptr},
    {"NONE", "結合なし", nullptr},
    {"PASTING", "結合", nullptr},
    {"MORE", "結合(親へ)", nullptr},
    {"ICON", "アイコン結合", nullptr},
    {"ICON(MORE)", "アイコン結合(親へ)", nullptr},
    {"LINE", "結線", nullptr},
    {"SHAREDCOPY", "共有複写", nullptr},
    {"  Control flow:", "  更新伝播制御：", nullptr},
    {"      To  (%sUnable Receive, %sUnable Send)", "      結合先(%s受信不可, %s送信不可)", nullptr},
    {"      From(%sUnable Receive, %sUnable Send)", "      結合元(%s受信不可, %s送信不可)", nullptr},
    {"Paste to(not connect):", "貼り合わせのみ：", nullptr},
    {"Connect to:", "結合先：", nullptr},
    {"Connect from:", "結合元：", nullptr},
    {"Shared copy:", "共有複写：", nullptr},
    {"[Icon Infomartion]", "【アイコン情報】", nullptr},
    {"  Label       :", "  ラベル    ： ", nullptr},
    {"  Filename    :", "  ファイル名： ", nullptr},
    {"  Memo        :", "  メモ      ： ", nullptr},
    {"yes", "yes", nullptr},
    {"no", "no", nullptr},
};
// Catches a missing or surplus row, but not two rows swapped.
static_assert(sizeof kRows / sizeof kRows[0] == static_cast<int>(DocText::Count));

// The row is the style number and the column is 0 for English, 1 for Japanese, the same index j
// that DocFontStyleName computes.
constexpr const char *kStyles[20][2] = {
    {"", ""},
    {"Thin", "ＴＨＩＮ"},
    {"Extralight", "エクストラライト"},
    {"Light", "ライト"},
    {"Normal", "ノーマル"},
    {"Medium", "ミディアム"},
    {"Semibold", "セミボールド"},
    {"Bold", "ボールド"},
    {"Extrabold", "エクストラボールド"},
    {"Heavy", "ブラック"},
    {"", ""},
    {"Thin italic", "ＴＨＩＮイタリック"},
    {"Extralight italic", "エクストラライトイタリック"},
    {"Light italic", "ライトイタリック"},
    {"Normal italic", "イタリック"},
    {"Medium italic", "ミディアムイタリック"},
    {"Semibold italic", "セミボールドイタリック"},
    {"Bold italic", "ボールドイタリック"},
    {"ExtraBold italic", "エクストラボールドイタリック"},
    {"Heavy italic", "ブラックイタリック"},
};

constexpr int kCount = static_cast<int>(DocText::Count);

}  // namespace

const std::string &DocSectionText(DocText t) {
  // [language][V3.0 layout][text], made once per combination.
  static std::string cache[2][2][kCount];
  static bool made[2][2] = {};
  // Modes below 3100 use the older texts: 3099 gives v = 1, 3100 gives 0.
  const int j = g_docJapanese ? 1 : 0, v = g_docCompatMode < 3100 ? 1 : 0;
  if (!made[j][v]) {
    for (int i = 0; i < kCount; ++i) {
      // English has no separate older text, so both of its arrays get the same words.
      const char *s = !j ? kRows[i].english : v && kRows[i].japaneseV30 ? kRows[i].japaneseV30 : kRows[i].japanese;
      cache[j][v][i] = pf::fromQString(QString::fromUtf8(s));
    }
    // Set only after the loop, so a fill broken off by an exception is started over at the next
    // call.
    made[j][v] = true;
  }
  return cache[j][v][static_cast<int>(t)];
}

const std::string &DocFontStyleName(int style) {
  static std::string cache[2][20];
  static bool made[2] = {};
  const int j = g_docJapanese ? 1 : 0;
  if (!made[j]) {
    for (int i = 0; i < 20; ++i) cache[j][i] = pf::fromQString(QString::fromUtf8(kStyles[i][j]));
    made[j] = true;
  }
  // A number outside 0 to 19 gives the text of style 0, which is empty.
  return cache[j][style >= 0 && style < 20 ? style : 0];
}
