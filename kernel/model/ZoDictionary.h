#pragma once
// An ordered dictionary of string keys to typed values, reached by key
// (exact comparison) or by position.
//
// The entries and the comparisons and copies that typed values need are here;
// the dictionary's remaining operations and its file forms come with the
// dictionary's own work.
class NxStorage;
struct ZoDictionaryNode;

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
  void release();

  int type_;
  char *key_;
  void *value_;
  char isShare_;
};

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
  char remove(unsigned index);
  char clear();
  ZoDictionaryValue *atPut(char *key, void *holder, int type);
  ZoDictionary *copy();
  char equal(ZoDictionary *other);
  char set_dict(ZoDictionary *other);
  char save(NxStorage *storage);
  char load(NxStorage *storage);

 private:
  ZoDictionaryNode *head_;
  ZoDictionaryNode *tail_;
  unsigned count_;
};
