#pragma once
// A vek's model: named, typed slots whose values live in members of the model
// class, the veks that use the model (its dependents), and the watches through
// which a composite vek presents member slots under its own names.
#include "kernel/model/ZoSlot.h"

class ZoSimpleVek;
class ZoVekList;
class ZoObserver;
class NxStorage;
struct ZoSimpleModelImpl;

// One watch record; the same nodes form the composite vek's virtual-slot list.
struct ZoWatchNode {
  ZoSimpleVek *vek;   // member vek
  char *slot;         // member slot name, not owned
  char *name;         // virtual slot name, owned
  ZoWatchNode *next;
};

// Members of a composite vek's virtual colour and font lists.
struct ZoVirtualNode {
  ZoSimpleVek *vek;
  ZoVirtualNode *next;
};

// Built by callers outside the kernel: kind -3 font, -2 foreground,
// -1 background, 0 or more the slot number of the member's model.
struct ZoInterfaceNode {
  int kind;
  int index;
  char *name;
  ZoInterfaceNode *next;
};

class ZoSimpleModel {
 public:
  ZoSimpleModel();
  virtual ~ZoSimpleModel();
  ZoSimpleModel(const ZoSimpleModel &) = delete;
  ZoSimpleModel &operator=(const ZoSimpleModel &) = delete;

 protected:
  virtual char add_slot(ZoSlot *slot);
  virtual char remove_slot(char *name);
  virtual char connect_vek(ZoSimpleVek *vek, char *slot);
  virtual char disconnect_vek(ZoSimpleVek *vek, char *slot);
  virtual char local_save(NxStorage *storage);
  virtual char local_load(NxStorage *storage);
  virtual void init_slots();
  virtual char initialize();
  virtual char release();
  virtual char set_slot_at(unsigned i, void *value);
  virtual void *get_value_at(unsigned i);
  virtual int get_slot_index(char *name);

 public:
  virtual unsigned get_slotsize();
  virtual ZoSlot *get_slot_at(unsigned i);
  virtual ZoSimpleModel *copy();

  ZoVekList *get_dependents() const;
  ZoSlot *get_slot(char *name);
  void *get_value(char *name);
  char set_value(char *name, void *value);
  void changed(int i);
  void changed();
  void update(char *name);
  void update_slot(char *name);
  void update_slot(unsigned i);
  char save(NxStorage *storage);
  char load(NxStorage *storage);
  void dummy(void *value);

 private:
  friend class ZoSimpleVek;
  friend class ZoToolHelp;
  friend struct ZoVekFileAccess;
  friend struct ZoBroadcastStep;
  void notify_watch(ZoSlot *slot);

  ZoSimpleModelImpl *impl;
};
