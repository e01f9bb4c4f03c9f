#pragma once
// The veks a document is about, numbered from 1, and the facts the document
// forms read about each of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class ZoSimpleVek;
class ZoSlot;
class ZoVekList;
class ZoDictionary;

// The view facts of a vek or of its icon, read at once for the attribute lines.
// A fact that cannot be read is -1 (null for the texts).
struct DocViewFacts {
  int x = 0, y = 0, w = -1, h = -1;
  int borderWidth = -1;
  const char *shadow = nullptr;
  int fore[3] = {-1, -1, -1}, back[3] = {-1, -1, -1};
  char transparent = 0;
  const char *fontName = nullptr;
  int fontStyle = -1, fontSize = -1;
};

struct DocDataNode {
  ZoSimpleVek *vek = nullptr;
  int number = 0;
  int relation = 0;  // 0 list, descendant or paste; 1 line; 2 shared copy; 3 icon
  ZoSimpleVek *owner = nullptr;
  int pasteNum = 0;  // the vek and its pasted descendants, when counted while collecting
};

class ZoDocData {
 public:
  // Option bits: 1 descendants, 2 paste partners, 4 line partners, 8 shared
  // copies, 16 icon partners, 32 the vek an icon stands for.
  ZoDocData(ZoVekList *veks, int options, int *count);
  ~ZoDocData();
  ZoDocData(const ZoDocData &) = delete;
  ZoDocData &operator=(const ZoDocData &) = delete;

  ZoSimpleVek *VekADD(int n);
  int VekID(ZoSimpleVek *vek);
  unsigned long VekRealID(int n);
  int Vek_PasteNum(ZoSimpleVek *vek);
  int Vek_RerateNum(ZoSimpleVek *vek);
  int Count() const { return count_; }

  const char *Class_Name(int n);
  const char *Instance_Name(int n);
  const char *Vek_Name(int n);
  // The same texts with their lengths, measured once (empty for none).
  std::string_view Vek_Name_Text(int n);
  std::string_view Instance_Name_Text(int n);
  int Paste_Level(int n);
  const char *Memo(int n);
  const char *File(int n);
  int Slot_Size(int n);
  ZoSlot *Slot(int n, int i);
  const char *Slot_Name(int n, int i);
  const char *Slot_Type(int n, int i);
  char *Slot_Value(int n, int i);
  void *Slot_ZoValue(int n, int i);
  ZoSlot *Output_Slot(int n);
  const char *Output_Slot_Name(int n);
  const char *Output_Slot_Type(int n);
  char *Output_Slot_Value(int n);
  const char *Pasted_to_the_Vek(int n);
  ZoSimpleVek *Pasted_to_the_Vek_ADD(int n);
  int Group(int n);
  char Grouped(int n);
  int Shared_Copy_Size(int n);
  ZoSimpleVek *Shared_Copy(int n, int i);
  char Iconified(int n);
  int Position_X(int n);
  int Position_Y(int n);
  int Size_W(int n);
  int Size_H(int n);
  char Visible(int n);
  char SEND_SET_Prop(int n) { return PropagationBit(n, 0x01); }
  char RECEIVE_SET_Prop(int n) { return PropagationBit(n, 0x02); }
  char SEND_UPDATE_Prop(int n) { return PropagationBit(n, 0x04); }
  char RECEIVE_UPDATE_Prop(int n) { return PropagationBit(n, 0x08); }
  char PropagationBit(int n, int bit);
  int Border_Width(int n);
  int Border_Type(int n);
  const char *Shadow(int n);
  int Fore_r(int n) { return Channel(VekADD(n), true, 0); }
  int Fore_g(int n) { return Channel(VekADD(n), true, 1); }
  int Fore_b(int n) { return Channel(VekADD(n), true, 2); }
  int Back_r(int n) { return Channel(VekADD(n), false, 0); }
  int Back_g(int n) { return Channel(VekADD(n), false, 1); }
  int Back_b(int n) { return Channel(VekADD(n), false, 2); }
  char Transparent(int n);
  const char *Font_Name(int n);
  int Font_Size(int n);
  // Weight / 100, plus 10 when italic; 0 without a font.
  int Font_Style(int n);
  // The facts of vek n (mode 0) or of its icon (mode 1); false when the vek
  // (or its icon) is missing.
  bool View_Facts(int n, int mode, DocViewFacts *f);
  // The vek an icon vek stands for; null for any other vek.
  static ZoSimpleVek *Icon_Target(ZoSimpleVek *vek);
  // Whether vek n is an icon vek.
  bool Is_Icon(int n);
  // One protection bit of vek n (1 move .. 1024 parent), or of its icon.
  char Protected(int n, int bit);
  char Icon_Protected(int n, int bit);
  char Have_Icon(int n);
  const char *Icon_Label(int n);
  const char *Icon_Bitmap_File(int n);
  const char *Icon_Memo(int n);

  int Connection_Size(int n);
  ZoSimpleVek *Connection(int n, int c);
  const char *Connect_vek_name(int n, int c);
  const char *Connect_slotname(int n, int c);
  const char *Connect_my_slotname(int n, int c);
  const char *Connect_How(int n, int c);
  const char *Connect_Direction(int n, int c);
  char Connect_SEND_Prop(int n, int c);
  char Connect_RECEIVE_Prop(int n, int c);

  // The value as text in one buffer, valid until the next call.
  static char *String_Value(ZoSlot *slot);
  // A new string (free with std::free) about the dictionary's first entry.
  static char *Print_Dic(ZoDictionary *dict);
  // A new string (std::free) with "\", "{" and "}" escaped and insert after
  // every line feed; null when nothing changes.
  static char *CnvSpecialChar(const char *text, const char *insert);

 private:
  struct Entry {
    bool to;
    ZoSimpleVek *partner;   // before resolving an icon partner
    ZoSimpleVek *slotSide;  // child side for slot names
    ZoSimpleVek *kindSide;  // child side for kind and propagation
    int kind;               // which row of the list rule made it
  };
  // What the list rows and the label lines read about a vek, read from
  // the kernel's objects once for both passes of a run.
  struct Facts {
    bool regionFound = false;
    int level = 0;  // 0 until asked for
    ZoSimpleVek *parent = nullptr;
    int x = 0, y = 0, w = -1, h = -1;
    const char *ownName = nullptr, *vekName = nullptr;
    std::size_t ownLength = 0, vekLength = 0;
    bool icon = false, hasIcon = false;
    ZoSlot *output = nullptr;
    unsigned long id = 0;
  };
  // A copy of a text that stays where it is while more are kept.
  const char *keep(const char *text, std::size_t length);
  // The first number of a vek: open addressing over a power-of-two table,
  // a slot per vek without an allocation per vek.
  int *numberSlot(ZoSimpleVek *vek);
  void growNumbers();
  const Facts *facts(int n);
  // The facts of vek; before, the facts read last, whose class text it may share.
  void readFacts(Facts &f, ZoSimpleVek *vek, const Facts *before);
  void append(ZoSimpleVek *vek, int relation, ZoSimpleVek *owner);
  void addDescendants(ZoSimpleVek *p);
  const std::vector<Entry> *connections(int n);
  static int Channel(ZoSimpleVek *v, bool fore, int which);
  const char *howOf(ZoSimpleVek *v, const Entry &e);

  int count_ = 0;
  int options_ = 0;
  int connNumber_ = 0;
  int toCount_ = 0;
  std::vector<Entry> conn_;
  std::vector<DocDataNode> nodes_;  // by number - 1
  std::vector<Facts> facts_;        // by number - 1, read as each vek is collected
  std::vector<std::pair<ZoSimpleVek *, int>> numbers_;  // first number of each vek
  std::size_t numbered_ = 0;
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  std::vector<Block> kept_;         // blocks of the texts kept
  std::size_t keptBlock_ = 0;       // the block being filled, from 1; 0 before the first
  std::size_t keptRoom_ = 0;        // free bytes of that block
  char *keptAt_ = nullptr;
  // The tables above, handed on from one collection to the next.
  struct Room;
  static Room &spareRoom();
  // The class texts the facts point at: the kernel answers them in one
  // buffer that its next message lookup replaces.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_set<std::string, TextHash, std::equal_to<>> vekNames_;
};

bool DocIsIcon(ZoSimpleVek *vek);
