#pragma once
// Static operations with which the authoring tools change the vek structure
// directly. Unlike the kernel's operations of the same names they do not ask
// the new parent whether it takes the child, report every change to the tools
// facade at once, and leave the undo history alone (callers clear it last).
#include "platform/base/types.h"

#include <string>

class ZoBasicObject;
class ZoDictionary;
class ZoSimpleModel;
class ZoSimpleVek;
class ZoSlot;
class ZoVekList;

// One entry of the slot-name table that maps an old model's slot names to a
// new model's; the first entry stands for the table.
class THSlotTable {
 public:
  THSlotTable();
  virtual ~THSlotTable();
  THSlotTable(const THSlotTable &) = delete;
  THSlotTable &operator=(const THSlotTable &) = delete;

  THSlotTable *get_next() const { return next_; }
  void set_next(THSlotTable *next) { next_ = next; }
  char *get_name() const { return name_; }
  char *get_mapped_name() const { return mapped_; }
  // Each stores a fresh copy (null allowed) in place of the previous one.
  void set_name(const char *name);
  void set_mapped_name(const char *name);

  // The first entry from `table` on whose name equals `name` exactly.
  static THSlotTable *lookup(THSlotTable *table, const char *name);

 private:
  THSlotTable *next_ = nullptr;
  char *name_ = nullptr;
  char *mapped_ = nullptr;
};

// One entry of the list of an old vek's children by the slot they are
// connected to, kept while the children move to the vek that replaces it.
class THLinkTable {
 public:
  THLinkTable();
  virtual ~THLinkTable();
  THLinkTable(const THLinkTable &) = delete;
  THLinkTable &operator=(const THLinkTable &) = delete;

  THLinkTable *get_next() const { return next_; }
  void set_next(THLinkTable *next) { next_ = next; }
  ZoSlot *get_slot() const { return slot_; }
  void set_slot(ZoSlot *slot) { slot_ = slot; }
  // Owned; the veks in it are not.
  ZoVekList *get_veks() const { return veks_; }

 private:
  THLinkTable *next_ = nullptr;
  ZoSlot *slot_ = nullptr;
  ZoVekList *veks_;
};

class ZoToolHelp {
 public:
  ZoToolHelp();
  ZoToolHelp(const ZoToolHelp &);
  virtual ~ZoToolHelp();

  static std::int32_t get_group_depth(ZoSimpleVek *vek);
  static char set_group_depth(ZoSimpleVek *vek, std::int32_t depth);
  static float get_x_ratio(ZoSimpleVek *vek);
  static float get_y_ratio(ZoSimpleVek *vek);
  static float get_w_ratio(ZoSimpleVek *vek);
  static float get_h_ratio(ZoSimpleVek *vek);
  static char set_x_ratio(ZoSimpleVek *vek, float ratio);
  static char set_y_ratio(ZoSimpleVek *vek, float ratio);
  static char set_w_ratio(ZoSimpleVek *vek, float ratio);
  static char set_h_ratio(ZoSimpleVek *vek, float ratio);
  static ZoSimpleVek *get_horizon_vek(ZoSimpleVek *vek);
  static char set_horizon_vek(ZoSimpleVek *vek, ZoSimpleVek *horizon);

  // Icon and dynamic-load veks; with `withAnchors` also the anchors.
  static char isIcon(ZoSimpleVek *vek, char withAnchors);

  static ZoSimpleVek *copy_vek(ZoSimpleVek *vek);
  static ZoSimpleVek *sharedcopy_vek(ZoSimpleVek *vek);
  static char copy_vek_attribute(ZoSimpleVek *to, ZoSimpleVek *from);
  static char set_outputslot(ZoSimpleVek *to, ZoSimpleVek *from, THSlotTable *table);

  static char paste(ZoSimpleVek *vek, ZoSimpleVek *parent, char disconnect);
  static char peel(ZoSimpleVek *vek, char disconnect);
  static ZoSimpleVek *connect(ZoSimpleVek *vek, ZoSimpleVek *target, char *slot);
  // The link copy that carries the line connection, or null.
  static ZoSimpleVek *line_connect(ZoSimpleVek *vek, ZoSimpleVek *partner, const char *slot);

  static char type_check(ZoBasicObject *a, ZoBasicObject *b);
  // `a` and `b` point at object-slot values, that is at object pointers.
  static char type_check(void *a, void *b);
  static char type_check(ZoSlot *a, ZoSlot *b);

  static char reset_undo_buffer();
  static char change_pastelist_after(ZoSimpleVek *newVek, ZoSimpleVek *oldVek);
  static char change_connectlist_after(ZoSimpleVek *newVek, ZoSimpleVek *oldVek);

  // Insertion and replacement keep the data flow of the tree they change and
  // end with the undo history cleared. Both answer 0 at once, changing
  // nothing, for a null vek (and replace for two veks of one model). When a
  // piece of the structure could not be carried over they still finish the
  // rest, answer 0, and name each such piece on a line of `notCarried`
  // (when given); a complete change answers 1 and leaves it empty.
  static char insert(ZoSimpleVek *vek, ZoSimpleVek *newVek, char asParent, int x, int y, unsigned int w,
                     unsigned int h, std::string *notCarried = nullptr);
  static char replace(ZoSimpleVek *oldVek, ZoSimpleVek *newVek, ZoDictionary *names, char quiet,
                      std::string *notCarried = nullptr);

  // The steps of replace.
  static THSlotTable *make_slottable(ZoSimpleModel *oldModel, ZoSimpleModel *newModel, ZoDictionary *names);
  static char make_sharedlist(ZoVekList *out, ZoSimpleVek *vek);
  static char sharedcopy_veklist(ZoVekList *out, ZoSimpleVek *newVek, ZoVekList *olds, THSlotTable *table);
  static char set_slotvalue(ZoSimpleModel *newModel, ZoSimpleModel *oldModel, THSlotTable *table, char quiet);
  static char set_lineconnect_to(ZoVekList *news, ZoVekList *olds, THSlotTable *table);
  static char set_lineconnect_from(ZoVekList *news, ZoVekList *olds, THSlotTable *table);
  static char set_pasteconnect_to(ZoVekList *news, ZoVekList *olds, THSlotTable *table);
  static char set_pasteconnect_from(ZoVekList *news, ZoVekList *olds, THSlotTable *table, char destroyUnmatched);
  static char delete_veklist(ZoVekList *veks);
  static char delete_slottable(THSlotTable *table);
  static char delete_slottable(THLinkTable *table);
  // The entry of `news` at the place `vek` has in the parallel list `olds`.
  static ZoSimpleVek *find_vek(ZoSimpleVek *vek, ZoVekList *news, ZoVekList *olds);
};
