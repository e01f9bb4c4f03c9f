#pragma once
// The connection editor's snapshot of one vek's connections: its own name,
// id and output slot, each slot of its model with the children connected to
// it ("From"), the parent slotRecords it, its line veks and its icon are connected
// to ("To"), and its shared copies. The view and the dialogs read only this;
// the notifications rebuild or patch it after every change.
#include "platform/base/types.h"

#include <string>

class ZoSimpleVek;
class ZoSlot;

// Link kinds.
enum : int { kConnPasting = 1, kConnLine = 2, kConnIconic = 3, kConnShared = 4 };

// A string a record owns; null stays null.
class CConnString {
 public:
  CConnString() = default;
  explicit CConnString(const char *s) { Set(s); }
  void Set(const char *s);
  const char *Get() const { return null_ ? nullptr : text_.c_str(); }

 private:
  std::string text_;
  bool null_ = true;
};

// One link. A record owns its successor: deleting a head deletes the list.
class CConnLinkTable {
 public:
  CConnLinkTable() = default;
  ~CConnLinkTable();
  CConnLinkTable(const CConnLinkTable &) = delete;
  CConnLinkTable &operator=(const CConnLinkTable &) = delete;

  void SetLabel(const char *label) { label_.Set(label ? label : ""); }
  // Name, type and value of the slot; nothing for a null slot.
  void SetSlot(ZoSlot *slot);
  // An unlinked copy.
  CConnLinkTable *CloneLink() const;

  CConnLinkTable *next = nullptr;
  ZoSimpleVek *shownVek = nullptr;
  ZoSimpleVek *originVek = nullptr;
  int kind = 0;
  CConnString label_;
  ULONG id = 0;
  CConnString slotName_;
  int slotType = 0;
  void *slotValue = nullptr;

  const char *label() const { return label_.Get(); }
  const char *slotName() const { return slotName_.Get(); }
};

class CConnSlotTable {
 public:
  CConnSlotTable() = default;
  ~CConnSlotTable();
  CConnSlotTable(const CConnSlotTable &) = delete;
  CConnSlotTable &operator=(const CConnSlotTable &) = delete;

  CConnSlotTable *next = nullptr;
  CConnString name_;
  int type = 0;
  void *value = nullptr;
  CConnLinkTable *fromLinks = nullptr;

  const char *name() const { return name_.Get(); }
};

class CConnTable {
 public:
  CConnTable() = default;
  ~CConnTable();
  CConnTable(const CConnTable &) = delete;
  CConnTable &operator=(const CConnTable &) = delete;

  void SetName(const char *name) { name_.Set(name ? name : ""); }
  void SetOutputSlot(ZoSlot *slot);

  ZoSimpleVek *vek = nullptr;
  CConnString name_;
  ULONG id = 0;
  CConnString outputName_;
  int outputType = 0;
  void *outputValue = nullptr;
  CConnSlotTable *slotRecords = nullptr;
  CConnLinkTable *toLinks = nullptr;
  CConnLinkTable *sharedLinks = nullptr;

  const char *name() const { return name_.Get(); }
  const char *outputName() const { return outputName_.Get(); }
};

// The document of one editor: it owns the table.
class CConnDoc {
 public:
  CConnDoc() = default;
  explicit CConnDoc(ZoSimpleVek *vek) { BuildTable(vek); }
  ~CConnDoc() { delete table_; }
  CConnDoc(const CConnDoc &) = delete;
  CConnDoc &operator=(const CConnDoc &) = delete;

  // Null (the old table kept) for a null vek or one deleted but kept for undo.
  CConnTable *BuildTable(ZoSimpleVek *vek);
  void BuildSlotTable(ZoSimpleVek *vek);
  void BuildToTable();
  void BuildSharedTable();
  void RemoveToLinks(ZoSimpleVek *vek);
  void RemoveFromLinks(CConnSlotTable *slot, ZoSimpleVek *vek);
  void RemoveSharedLinks(ZoSimpleVek *vek);

  CConnTable *GetTable() const { return table_; }
  ZoSimpleVek *GetVek() const { return table_ ? table_->vek : nullptr; }
  const char *GetName() const { return table_ ? table_->name() : nullptr; }
  ULONG GetId() const { return table_ ? table_->id : 0; }
  const char *GetOutputName() const { return table_ ? table_->outputName() : nullptr; }
  int GetOutputType() const { return table_ ? table_->outputType : 0; }
  void *GetOutputValue() const { return table_ ? table_->outputValue : nullptr; }

  int GetSlotCount() const;
  int GetToCount() const;
  int GetSharedCount() const;
  static int GetFromCount(const CConnSlotTable *slot);
  CConnSlotTable *GetSlot(int index) const;
  CConnLinkTable *GetTo(int index) const;
  CConnLinkTable *GetShared(int index) const;
  static CConnLinkTable *GetFrom(const CConnSlotTable *slot, int index);
  const char *GetSlotName(int index) const;
  int GetSlotType(int index) const;
  void *GetSlotValue(int index) const;
  int GetToKind(int index) const;
  const char *GetToLabel(int index) const;
  ULONG GetToId(int index) const;
  // The first record whose shown or origin vek is the vek.
  CConnLinkTable *FindTo(ZoSimpleVek *vek) const;
  CConnLinkTable *FindShared(ZoSimpleVek *vek) const;
  static CConnLinkTable *FindFrom(const CConnSlotTable *slot, ZoSimpleVek *vek);

 private:
  CConnTable *table_ = nullptr;
};

// An icon vek or a dynamic-load vek by its class name (subclasses are not).
bool IsIconicVek(ZoSimpleVek *vek);
// "name(TYPE)".
std::string FormatSlotText(const char *name, int type, void *value);
// "label[0000000007]".
std::string FormatLabelText(const char *label, ULONG id);
