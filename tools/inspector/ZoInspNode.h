#pragma once
// One row of an inspector's list and the owning list of rows. A node holds
// the texts and numbers read from its vek when it was built or last
// refreshed; nodes are matched by their vek, never by address, and every list
// outside a view's tree holds detached copies.
#include <cstdint>
#include <string>

class ZoDictionary;
class ZoInspNodeList;
class ZoSimpleVek;
class ZoSlot;

class ZoInspNode {
 public:
  ZoInspNode() = default;
  ~ZoInspNode();
  ZoInspNode(const ZoInspNode &) = delete;
  ZoInspNode &operator=(const ZoInspNode &) = delete;

  int shown = 1;
  int selected = 0;
  int stale = 0;
  int deskSelected = 0;
  int desktop = 0;
  std::string label;
  int x = 0, y = 0, width = 0, height = 0;
  std::string outputSlot;
  int depth = 0;
  int outputType = 0;
  std::string outputValue;
  ZoSimpleVek *vek = nullptr;
  int row = -1;
  int relX = 0, relY = 0;
  std::string vekName;
  int connected = 0;
  int groupDepth = 0;
  std::uint32_t vekId = 0;
  ZoInspNode *parent = nullptr;
  ZoInspNodeList *children = nullptr;
  ZoInspNode *next = nullptr, *prev = nullptr;
  // The output texts wait to be read again from the slot (a value change
  // marks them; the next read of a cell refreshes them).
  bool outputPending = false;
  // The row waits for the list to show its new cells.
  bool rowDirty = false;

  // A plain vek row: not stale, not the placeholder, with a vek.
  bool Plain() const { return !stale && !desktop && vek; }
  bool HasChildren() const;
  ZoInspNode *FirstChild() const;
  // Expanded: the first child is listed.
  bool Expanded() const;

  ZoInspNode *Copy() const;
  ZoInspNode *Find(const ZoInspNode *other);
  ZoInspNode *FindVek(ZoSimpleVek *v);
  ZoInspNode *FindVekOrDescendant(ZoSimpleVek *v);
  bool IsWithin(ZoSimpleVek *v) const;
  void SetOutput(ZoSlot *slot);
  // The one-line text of a dictionary: its first entry. One buffer shared by
  // all callers, valid until the next call.
  static const char *DictionaryText(ZoDictionary *dict);
};

class ZoInspNodeList {
 public:
  ZoInspNodeList() = default;
  ~ZoInspNodeList() { Clear(); }
  ZoInspNodeList(const ZoInspNodeList &) = delete;
  ZoInspNodeList &operator=(const ZoInspNodeList &) = delete;

  ZoInspNode *first = nullptr, *last = nullptr;

  void Clear();
  void Append(ZoInspNode *node);
  // Unlinks and frees the member of the node's vek.
  void Remove(const ZoInspNode *node);
  // Unlinks the member without freeing it.
  void Unlink(ZoInspNode *member);
  ZoInspNode *Find(const ZoInspNode *node);
  ZoInspNode *FindVek(ZoSimpleVek *vek);
  // A member itself (not below one) of that vek.
  ZoInspNode *Member(ZoSimpleVek *vek) const;
  unsigned Count() const;
};

// The caption's string id of a column kind, 0 for none.
int ColumnCaption(int kind);
// Doubles every single-byte '&' (for menu texts).
void EscapeAmpersands(const std::string &src, std::string &dst);
// Cuts the text to n bytes; a double-byte character split by the cut becomes
// a blank.
void CutMultibyteString(char *text, int n);
void CutMultibyteString(std::string &text, int n);
// Mode 1: drops each carriage return before a line feed, in place, and gives
// the source; else copies into the target with each line feed as CR LF.
char *ConvertLineEnds(char *source, char *target, int mode);
