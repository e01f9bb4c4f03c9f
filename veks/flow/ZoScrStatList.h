#pragma once
// The structure of one screen flow: its screens, its conditions with the two
// screens each joins, the start screen and, while the flow runs, the current
// position. Every step answers with the dictionaries that changed, which the
// flow vek writes into the slots of its screen and condition veks.
#include <string>
#include <unordered_map>

class ZoDictionary;
class ZoSimpleVek;
class ZoVekList;
class ZoScreenFlowVek;

// Kinds: 1 screen, 2 condition, 0 anything else. Slot names count by their
// exact prefixes, so that a slot named like "Connect" is no condition.
int slot_kind(const char *name);
int vek_kind(ZoSimpleVek *vek);
bool is_running_flow(ZoSimpleVek *vek);

struct ZoScrStatLink;

struct ZoScrStatEntry {
  char *name = nullptr;
  ZoDictionary *values = nullptr;
  ZoSimpleVek *vek = nullptr;
  ZoScrStatEntry *prev = nullptr, *next = nullptr;
  ZoScrStatLink *links = nullptr;
  int kind = 0;
};

struct ZoScrStatLink {
  ZoScrStatLink *chain_next = nullptr;
  ZoScrStatLink *partner = nullptr;
  ZoScrStatEntry *screen = nullptr;
  ZoScrStatEntry *condition = nullptr;
};

class ZoScrStatList {
 public:
  explicit ZoScrStatList(ZoScreenFlowVek *owner);
  virtual ~ZoScrStatList();
  ZoScrStatList(const ZoScrStatList &) = delete;
  ZoScrStatList &operator=(const ZoScrStatList &) = delete;

  bool add_entry(ZoDictionary *dictionary, int kind, ZoSimpleVek *vek, const char *name);
  bool set_start(const char *name);
  const char *start_name() const;
  const char *current_name() const;
  ZoScrStatEntry *find_entry(ZoSimpleVek *vek, int kind) const;
  ZoScrStatEntry *find_by_name(const char *name, int kind) const;
  // The slot names removed, one STRING entry each (empty keys); null when nothing.
  ZoDictionary *remove_item(ZoSimpleVek *vek);
  bool can_connect(const char *name1, const char *name2) const;
  ZoVekList *transition_pairs() const;
  ZoDictionary *begin_run(bool automatic);
  ZoDictionary *stop_all();
  ZoDictionary *pause_resume(bool pausing);
  ZoDictionary *update_screen(const char *name, ZoDictionary *dictionary);
  ZoDictionary *update_condition(const char *name, ZoDictionary *dictionary);
  bool store_tables();

  ZoScrStatEntry *newest_screen() const { return screens; }
  ZoScrStatEntry *start_entry() const { return start; }
  ZoScrStatLink *current_link() const { return current; }
  ZoScrStatLink *previous_link() const { return previous; }
  unsigned screen_count() const { return unsigned(screenNames_.size()); }
  unsigned condition_count() const { return unsigned(conditionNames_.size()); }

 private:
  // Answers of the value writes: 1 unchanged, 2 changed, 3 not written.
  int set_trigger(ZoScrStatEntry *e, double v);
  int set_direction(ZoScrStatEntry *e, double v);
  int set_string(ZoScrStatEntry *e, const char *key, const char *text);
  bool add_answer(ZoDictionary *&answer, ZoScrStatEntry *e);
  void remove_condition(ZoScrStatEntry *c, bool destroyVek);
  void unlink_entry(ZoScrStatEntry *e);
  void free_entry(ZoScrStatEntry *e);
  ZoScrStatLink *first_outgoing(ZoScrStatEntry *screen) const;
  bool running() const;
  bool paused() const;

  ZoScreenFlowVek *owner;
  char first_run = 1;
  ZoScrStatEntry *screens = nullptr;
  ZoScrStatEntry *conditions = nullptr;
  ZoScrStatLink *current = nullptr;
  ZoScrStatLink *previous = nullptr;
  ZoScrStatEntry *start = nullptr;
  // Lookups by slot name and by vek, so that a step in a large flow does not
  // walk the lists.
  std::unordered_map<std::string, ZoScrStatEntry *> screenNames_, conditionNames_;
  std::unordered_map<ZoSimpleVek *, ZoScrStatEntry *> veks_;
};
