#pragma once
// An ordered dictionary of string keys to typed values, reached by key
// (exact comparison) or by position.
//
#include <cstddef>
#include <cstdint>
#include <vector>

class NxStorage;
class ZoDictionary;
struct ZoDictionaryNode;
struct ZoDictionaryKeys;

class ZoDictionaryValue {
 public:
  ZoDictionaryValue();
  // Takes the two pointers as they are; the entry owns nothing until its first set.
  ZoDictionaryValue(char *key, void *holder, int type);
  ~ZoDictionaryValue();
  ZoDictionaryValue(const ZoDictionaryValue &) = delete;
  ZoDictionaryValue &operator=(const ZoDictionaryValue &) = delete;

  char *get_key() const { return key_; }
  void *get_value() const { return value_; }
  int get_type() const { return type_; }
  char get_IsShare() const { return isShare_; }
  char set(char *key, void *holder, int type);
  ZoDictionaryValue *copy();

 private:
  friend class ZoDictionary;
  char shareSet(char *key, void *holder, int type);
  void setIsShare(char on) { isShare_ = on; }
  void release();
  void recount();  // after its value changed
  char save(NxStorage *storage);
  char load(NxStorage *storage);
  int saveLength();

  int type_;
  char *key_;
  void *value_;
  char isShare_;
  std::uint32_t counted_ = 0;  // bytes of its own text counted in the process's total
};

// What the dictionaries of the process hold, in bytes: each entry at a fixed
// cost, and the texts the entries own. A script run is bounded by how much it
// adds to this.
std::size_t ZoDictionaryBytesAlive();
// The bytes the dictionary would add to that total when copied, counted at
// most up to the limit (so it costs no more than copying that much).
std::size_t ZoDictionaryBytesOf(const ZoDictionary *dictionary, std::size_t limit);
// The cost of one entry in those counts.
inline constexpr std::size_t kZoDictionaryEntryBytes = 96;

class ZoDictionary {
 public:
  ZoDictionary();
  virtual ~ZoDictionary();
  ZoDictionary(const ZoDictionary &) = delete;
  ZoDictionary &operator=(const ZoDictionary &) = delete;

  unsigned length() const { return count_; }
  ZoDictionaryValue *at(const char *key) const;
  ZoDictionaryValue *at(unsigned index) const;
  char append(ZoDictionaryValue *entry);
  char cons(ZoDictionaryValue *entry);
  // Never appends: a position at or beyond the count fails.
  char insert(unsigned position, ZoDictionaryValue *entry);
  char remove(unsigned index);
  // Puts the entry in the place of the one at the position, which is freed;
  // a position at or beyond the count fails. Positions stay as they were.
  char replace(unsigned index, ZoDictionaryValue *entry);
  char removeKey(char *key);
  char clear();
  ZoDictionaryValue *atPut(char *key, void *holder, int type);
  ZoDictionaryValue *atPut(unsigned index, void *holder, int type);
  ZoDictionaryValue *atPut(char *key, double value);
  ZoDictionaryValue *atPut(char *key, char value);
  ZoDictionaryValue *atPut(char *key, int value);
  ZoDictionaryValue *atPut(char *key, char *value);
  ZoDictionaryValue *atPut(char *key, ZoDictionary *value);
  ZoDictionaryValue *atPut(unsigned index, double value);
  ZoDictionaryValue *atPut(unsigned index, char value);
  ZoDictionaryValue *atPut(unsigned index, int value);
  ZoDictionaryValue *atPut(unsigned index, char *value);
  ZoDictionaryValue *atPut(unsigned index, ZoDictionary *value);
  ZoDictionary *copy();
  char equal(ZoDictionary *other);
  char merge_dict(ZoDictionary *other);
  char set_dict(ZoDictionary *other);
  char save(NxStorage *storage);
  char load(NxStorage *storage);
  // The bytes that the native save writes; -1 when an entry cannot be measured.
  int saveLength();

 private:
  ZoDictionaryValue *near_node(const char *key, ZoDictionaryNode **previous, ZoDictionaryNode **node) const;
  ZoDictionaryValue *near_node(int position, ZoDictionaryNode **previous, ZoDictionaryNode **node) const;
  void unlink(ZoDictionaryNode *previous, ZoDictionaryNode *node);
  char loadCommon(class ZoSave *save);
  ZoDictionaryNode *node_at(unsigned index) const;
  void forget_positions() const;
  void index_entry(ZoDictionaryValue *entry, bool first) const;
  void unindex_entry(ZoDictionaryValue *entry);
  ZoDictionaryValue *indexed_at(const char *key) const;

  ZoDictionaryNode *head_;
  ZoDictionaryNode *tail_;
  unsigned count_;
  // The last position reached by index, so that a walk by index is linear.
  mutable ZoDictionaryNode *cursor_ = nullptr;
  mutable unsigned cursorIndex_ = 0;
  // Keys of a large dictionary by hash, made on the first lookup by key.
  mutable ZoDictionaryKeys *keys_ = nullptr;
  // The node at each position, made when a walk by index would be long and
  // kept until the order changes, so that reaching any position costs the same.
  mutable std::vector<ZoDictionaryNode *> *positions_ = nullptr;
};
