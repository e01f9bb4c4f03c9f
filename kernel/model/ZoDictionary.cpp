#include "kernel/model/ZoDictionary.h"

#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"

struct ZoDictionaryNode {
  ZoDictionaryNode *next;
  ZoDictionaryValue *entry;
};

ZoDictionaryValue::ZoDictionaryValue() : type_(0), key_(nullptr), value_(nullptr), isShare_(1) {}

ZoDictionaryValue::ZoDictionaryValue(char *key, void *holder, int type)
    : type_(type), key_(key), value_(holder), isShare_(1) {}

ZoDictionaryValue::~ZoDictionaryValue() = default;

char ZoDictionaryValue::set(char *key, void *holder, int type) {
  isShare_ = 0;
  if (type_ && type != type_) return 0;
  type_ = type;
  if (!key_) {
    key_ = NewString(key);
    SetValue(&value_, holder, type, 1);
    return 1;
  }
  if (!CompareStringA(key_, key)) return 0;
  SetValue(&value_, holder, type, 0);
  return 1;
}

ZoDictionaryValue *ZoDictionaryValue::copy() {
  auto *entry = new ZoDictionaryValue;
  entry->set(key_, value_, type_);
  return entry;
}

void ZoDictionaryValue::release() {
  if (isShare_) return;
  FreeString(&key_);
  FreeValue(value_, type_);
  value_ = nullptr;
}

ZoDictionary::ZoDictionary() : head_(nullptr), tail_(nullptr), count_(0) {}

ZoDictionary::~ZoDictionary() { clear(); }

ZoDictionaryValue *ZoDictionary::at(const char *key) const {
  if (!key) return nullptr;
  for (ZoDictionaryNode *n = head_; n; n = n->next)
    if (n->entry->key_ && CompareStringA(n->entry->key_, key)) return n->entry;
  return nullptr;
}

ZoDictionaryValue *ZoDictionary::at(unsigned index) const {
  if (index >= count_) return nullptr;
  ZoDictionaryNode *n = head_;
  while (index--) n = n->next;
  return n->entry;
}

char ZoDictionary::append(ZoDictionaryValue *entry) {
  if (!entry) return 0;
  auto *node = new ZoDictionaryNode{nullptr, entry};
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  ++count_;
  return 1;
}

char ZoDictionary::cons(ZoDictionaryValue *entry) {
  if (!entry) return 0;
  head_ = new ZoDictionaryNode{head_, entry};
  if (!tail_) tail_ = head_;
  ++count_;
  return 1;
}

char ZoDictionary::remove(unsigned index) {
  if (index >= count_) return 0;
  ZoDictionaryNode *previous = nullptr, *node = head_;
  for (unsigned i = 0; i < index; ++i) previous = node, node = node->next;
  if (previous) previous->next = node->next;
  else head_ = node->next;
  if (tail_ == node) tail_ = previous;
  node->entry->release();
  delete node->entry;
  delete node;
  --count_;
  return 1;
}

char ZoDictionary::clear() {
  if (!count_) return 0;
  while (count_) remove(0);
  head_ = tail_ = nullptr;
  return 1;
}

ZoDictionaryValue *ZoDictionary::atPut(char *key, void *holder, int type) {
  if (ZoDictionaryValue *entry = at(key)) {
    entry->set(key, holder, type);
    return entry;
  }
  auto *entry = new ZoDictionaryValue;
  entry->set(key, holder, type);
  append(entry);
  return entry;
}

ZoDictionary *ZoDictionary::copy() {
  auto *d = new ZoDictionary;
  for (ZoDictionaryNode *n = head_; n; n = n->next) d->append(n->entry->copy());
  return d;
}

char ZoDictionary::equal(ZoDictionary *other) {
  if (!other || other->count_ != count_) return 0;
  for (ZoDictionaryNode *n = head_; n; n = n->next) {
    ZoDictionaryValue *mine = n->entry;
    ZoDictionaryValue *theirs = other->at(mine->key_);
    if (!theirs || theirs->type_ != mine->type_ || !EqualValue(mine->value_, theirs->value_, mine->type_))
      return 0;
  }
  return 1;
}

char ZoDictionary::set_dict(ZoDictionary *other) {
  if (!other) return 0;
  if (other == this) return 1;
  if (!other->count_) {
    clear();
    return 1;
  }
  ZoDictionaryNode *mine = head_, *last = nullptr;
  ZoDictionaryNode *theirs = other->head_;
  for (; mine && theirs; last = mine, mine = mine->next, theirs = theirs->next) {
    ZoDictionaryValue *e = mine->entry, *o = theirs->entry;
    SetNewString(&e->key_, o->key_);
    bool replace = e->type_ != o->type_;
    if (!replace && e->type_ == ZO_OBJECT)
      replace = !CompareStringA(TypeName(ZO_OBJECT, e->value_), TypeName(ZO_OBJECT, o->value_));
    if (replace) {
      if (!e->isShare_) FreeValue(e->value_, e->type_);
      e->value_ = nullptr;
      e->type_ = o->type_;
      SetValue(&e->value_, o->value_, o->type_, 1);
      e->isShare_ = 0;
    } else {
      SetValue(&e->value_, o->value_, o->type_, 0);
    }
  }
  if (mine) {
    // Cut the chain after the last position used and drop the surplus.
    last->next = nullptr;
    tail_ = last;
    while (mine) {
      ZoDictionaryNode *next = mine->next;
      mine->entry->release();
      delete mine->entry;
      delete mine;
      --count_;
      mine = next;
    }
  }
  for (; theirs; theirs = theirs->next) append(theirs->entry->copy());
  return 1;
}
