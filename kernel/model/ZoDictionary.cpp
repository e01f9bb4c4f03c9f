/*
 * Keeps typed values under string keys in a singly linked chain, which alone decides order and
 * content. Two aids are built on demand, a hash index (keys_) for lookup by key and a cursor with
 * a position table for lookup by index; a change to the chain must extend them or drop them. An
 * entry either borrows its key and value or owns them, and its destructor frees neither, so the
 * dictionary calls release() before each delete. Saving and loading come in a native binary form
 * and a common text form, chosen by the storage's mode.
 */
#include "kernel/model/ZoDictionary.h"

#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

// An entry put into the chain belongs to the dictionary, which frees it together with its node; it
// must not stand in two dictionaries.
struct ZoDictionaryNode {
  ZoDictionaryNode *next;
  ZoDictionaryValue *entry;
};

// The hash of each key as it was when indexed, with the first entry in order
// that has it; a lookup checks the entry's key as it is now. Keys change only
// inside the dictionary (which drops the index) or from none to one, which
// is why the entries without a key are kept apart.
struct ZoDictionaryKeys {
  // The count covers equal keys and mere hash collisions alike. Only a count of 1 lets a lookup
  // stop when the first entry's key differs.
  struct Bucket {
    ZoDictionaryValue *first;
    unsigned count;
  };
  std::unordered_map<std::size_t, Bucket> byHash;
  std::vector<ZoDictionaryValue *> keyless;
};

namespace {
// Small dictionaries are searched in order, with no index to allocate.
constexpr unsigned kIndexFrom = 16;
// The key must not be null; callers test that first.
std::size_t keyHash(const char *key) { return std::hash<std::string_view>{}(std::string_view(key)); }
}  // namespace

namespace {
std::size_t bytesAlive = 0;

// The length of the text an owned string entry holds.
std::uint32_t ownedTextLength(void *holder, int type) {
  // The holder is the address of a char pointer, not the text itself. The terminator is not
  // counted, so "abc" gives 3.
  if (type != ZO_STRING || !holder) return 0;
  const char *text = *static_cast<char **>(holder);
  return text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
}
}  // namespace

std::size_t ZoDictionaryBytesAlive() { return bytesAlive; }

// Stops as soon as the total passes the limit, so the result may exceed it by the last entry
// counted: with a limit of 100, three plain numbers give 192, which tells the caller only that the
// limit is passed.
std::size_t ZoDictionaryBytesOf(const ZoDictionary *dictionary, std::size_t limit) {
  // Walked with a list of its own, not by recursion: nesting may be deep.
  std::size_t total = 0;
  std::vector<const ZoDictionary *> pending;
  if (dictionary) pending.push_back(dictionary);
  while (!pending.empty() && total <= limit) {
    const ZoDictionary *d = pending.back();
    pending.pop_back();
    for (unsigned i = 0; i < d->length() && total <= limit; ++i) {
      ZoDictionaryValue *e = d->at(i);
      total += kZoDictionaryEntryBytes + ownedTextLength(e->get_value(), e->get_type());
      if (e->get_type() == ZO_DICTIONARY && e->get_value())
        if (const ZoDictionary *inner = *static_cast<ZoDictionary **>(e->get_value())) pending.push_back(inner);
    }
  }
  return total;
}

// A new entry counts as shared because it owns nothing yet; the first set() makes it an owner.
ZoDictionaryValue::ZoDictionaryValue() : type_(0), key_(nullptr), value_(nullptr), isShare_(1) {
  bytesAlive += kZoDictionaryEntryBytes;
}

ZoDictionaryValue::ZoDictionaryValue(char *key, void *holder, int type)
    : type_(type), key_(key), value_(holder), isShare_(1) {
  bytesAlive += kZoDictionaryEntryBytes;
}

// Only settles the byte count. The key and value must have gone through release() before, which
// also brings counted_ back to 0.
ZoDictionaryValue::~ZoDictionaryValue() { bytesAlive -= kZoDictionaryEntryBytes + counted_; }

// Once an entry has a type or a key, neither can be changed here: a different one returns 0 and
// leaves the entry untouched. An int entry thus refuses a ZO_NUMBER.
char ZoDictionaryValue::set(char *key, void *holder, int type) {
  if (type_ && type != type_) return 0;
  if (key_ && !CompareStringA(key_, key)) return 0;
  // An owned entry without a key also comes this way, to receive its first key; its old value is
  // freed before the pointer is cleared.
  if (isShare_ || !key_) {
    // A shared entry's key and holder stay its lender's: from here on the
    // entry owns copies of its own.
    if (!isShare_) FreeValue(value_, type_);
    type_ = type;
    key_ = NewString(key_ ? key_ : key);
    value_ = nullptr;
    isShare_ = 0;
    SetValue(&value_, holder, type, 1);
    recount();
    return 1;
  }
  type_ = type;
  SetValue(&value_, holder, type, 0);
  recount();
  return 1;
}

// Replaces the entry's old share of the total by the new one: when its text goes from "abc" to
// "hello", counted_ goes from 3 to 5 and the total grows by 2.
void ZoDictionaryValue::recount() {
  const std::uint32_t now = isShare_ ? 0 : ownedTextLength(value_, type_);
  bytesAlive = bytesAlive - counted_ + now;
  counted_ = now;
}

// The fresh entry has no type and no key, so set() cannot refuse, and the copy owns its key and
// value even when this entry only borrows them.
ZoDictionaryValue *ZoDictionaryValue::copy() {
  auto *entry = new ZoDictionaryValue;
  entry->set(key_, value_, type_);
  return entry;
}

// Borrows the pointers without copying, so the lender must keep them alive while the entry uses
// them. The flag is set before recount() so that borrowed text is not counted.
char ZoDictionaryValue::shareSet(char *key, void *holder, int type) {
  isShare_ = 1;
  recount();
  if (type_ && type != type_) return 0;
  type_ = type;
  if (!key_) key_ = key;
  value_ = holder;
  return 1;
}

// Borrowed pointers are left to their lender. The value pointer is cleared before recount(), which
// would otherwise read the freed text.
void ZoDictionaryValue::release() {
  if (isShare_) return;
  FreeString(&key_);
  FreeValue(value_, type_);
  value_ = nullptr;
  recount();
}

ZoDictionary::ZoDictionary() : head_(nullptr), tail_(nullptr), count_(0) {}

// clear() returns early on an empty dictionary, which may still hold an index after its last entry
// was removed, so the aids are deleted here as well.
ZoDictionary::~ZoDictionary() {
  clear();
  delete keys_;
  delete positions_;
}

// Needed whenever a node is freed or existing positions shift, since the cursor and the table hold
// bare node pointers. Appending does neither and keeps them.
void ZoDictionary::forget_positions() const {
  cursor_ = nullptr;
  cursorIndex_ = 0;
  delete positions_;
  positions_ = nullptr;
}

// Pass first as true only for an entry that stands ahead of all others; otherwise the bucket keeps
// its earlier entry. Two entries with key "a" make one bucket with the first of them and a count
// of 2.
void ZoDictionary::index_entry(ZoDictionaryValue *entry, bool first) const {
  if (!entry->key_) {
    keys_->keyless.push_back(entry);
    return;
  }
  auto [it, added] = keys_->byHash.try_emplace(keyHash(entry->key_), ZoDictionaryKeys::Bucket{entry, 1});
  if (added) return;
  ++it->second.count;
  if (first) it->second.first = entry;
}

// Must run while the entry still has its key, because the bucket is found by hashing it. The index
// survives if the entry had no key, was the only one of its hash, or was not the first of it;
// otherwise it is dropped.
void ZoDictionary::unindex_entry(ZoDictionaryValue *entry) {
  if (!keys_) return;
  std::vector<ZoDictionaryValue *> &keyless = keys_->keyless;
  bool wasKeyless = false;
  for (auto it = keyless.begin(); it != keyless.end(); ++it)
    if (*it == entry) {
      // An entry given a key since it was indexed had no hash counted.
      if (entry->key_) {
        wasKeyless = true;
        break;
      }
      keyless.erase(it);
      return;
    }
  if (entry->key_ && !wasKeyless) {
    auto it = keys_->byHash.find(keyHash(entry->key_));
    if (it != keys_->byHash.end()) {
      if (it->second.first != entry) {
        --it->second.count;
        return;
      }
      if (it->second.count == 1) {
        keys_->byHash.erase(it);
        return;
      }
    }
  }
  // The next entry of the same hash is not known: the index is made again
  // when next asked.
  delete keys_;
  keys_ = nullptr;
}

// Expects a key that is not null. An entry that got its first key after indexing is missing from
// the hashes, so the keyless list is checked first and the index rebuilt if one is found.
ZoDictionaryValue *ZoDictionary::indexed_at(const char *key) const {
  if (keys_)
    for (ZoDictionaryValue *e : keys_->keyless)
      if (e->key_) {
        // An entry was given its first key from outside.
        delete keys_;
        keys_ = nullptr;
        break;
      }
  if (!keys_) {
    keys_ = new ZoDictionaryKeys;
    keys_->byHash.reserve(count_);
    for (ZoDictionaryNode *n = head_; n; n = n->next) index_entry(n->entry, false);
  }
  auto it = keys_->byHash.find(keyHash(key));
  if (it == keys_->byHash.end()) return nullptr;
  if (CompareStringA(it->second.first->key_, key)) return it->second.first;
  // The bucket holds one entry and its key differs, so the key is absent and no walk is needed.
  if (it->second.count == 1) return nullptr;
  // Another key of the same hash comes first.
  for (ZoDictionaryNode *n = head_; n; n = n->next)
    if (n->entry->key_ && CompareStringA(n->entry->key_, key)) return n->entry;
  return nullptr;
}

// Gives the first entry in order when keys repeat; entries without a key never match. With 15
// entries the chain is searched, with 16 the index is made, and once made it is used even if the
// dictionary shrinks.
ZoDictionaryValue *ZoDictionary::at(const char *key) const {
  if (!key) return nullptr;
  if (keys_ || count_ >= kIndexFrom) return indexed_at(key);
  for (ZoDictionaryNode *n = head_; n; n = n->next)
    if (n->entry->key_ && CompareStringA(n->entry->key_, key)) return n->entry;
  return nullptr;
}

// Walks from the cursor if it is not past the index, else from the head. A walk of more than 16
// steps builds the table instead: with the cursor at 10, index 26 is walked to and index 27 builds
// it.
ZoDictionaryNode *ZoDictionary::node_at(unsigned index) const {
  if (index >= count_) return nullptr;
  if (positions_) return (*positions_)[index];
  ZoDictionaryNode *n = head_;
  unsigned i = 0;
  if (cursor_ && cursorIndex_ <= index) {
    n = cursor_;
    i = cursorIndex_;
  }
  if (index - i > kIndexFrom) {
    positions_ = new std::vector<ZoDictionaryNode *>;
    positions_->reserve(count_);
    for (ZoDictionaryNode *p = head_; p; p = p->next) positions_->push_back(p);
    return (*positions_)[index];
  }
  for (; i < index; ++i) n = n->next;
  cursor_ = n;
  cursorIndex_ = index;
  return n;
}

ZoDictionaryValue *ZoDictionary::at(unsigned index) const {
  ZoDictionaryNode *n = node_at(index);
  return n ? n->entry : nullptr;
}

// Takes the entry over and does not look for an equal key; a later lookup still finds the earlier
// entry. Being last, the new entry can be added to both aids without a rebuild.
char ZoDictionary::append(ZoDictionaryValue *entry) {
  if (!entry) return 0;
  auto *node = new ZoDictionaryNode{nullptr, entry};
  if (tail_) tail_->next = node;
  else head_ = node;
  tail_ = node;
  ++count_;
  if (keys_) index_entry(entry, false);
  if (positions_) positions_->push_back(node);
  return 1;
}

// All positions shift by one, so they are forgotten, but the index can stay because the entry is
// known to come first.
char ZoDictionary::cons(ZoDictionaryValue *entry) {
  if (!entry) return 0;
  head_ = new ZoDictionaryNode{head_, entry};
  if (!tail_) tail_ = head_;
  ++count_;
  forget_positions();
  if (keys_) index_entry(entry, true);
  return 1;
}

// Walks the chain even when an index exists, because the index does not know the node before,
// which unlinking needs.
ZoDictionaryValue *ZoDictionary::near_node(const char *key, ZoDictionaryNode **previous,
                                           ZoDictionaryNode **node) const {
  *previous = *node = nullptr;
  if (!key) return nullptr;
  for (ZoDictionaryNode *p = nullptr, *n = head_; n; p = n, n = n->next)
    if (n->entry->key_ && CompareStringA(n->entry->key_, key)) {
      *previous = p;
      *node = n;
      return n->entry;
    }
  return nullptr;
}

// A null previous with a result means the head. On failure both nodes are null as well.
ZoDictionaryValue *ZoDictionary::near_node(int position, ZoDictionaryNode **previous, ZoDictionaryNode **node) const {
  *previous = *node = nullptr;
  if (position < 0 || static_cast<unsigned>(position) >= count_) return nullptr;
  ZoDictionaryNode *p = position > 0 ? node_at(static_cast<unsigned>(position - 1)) : nullptr;
  ZoDictionaryNode *n = p ? p->next : head_;
  *previous = p;
  *node = n;
  return n->entry;
}

void ZoDictionary::unlink(ZoDictionaryNode *previous, ZoDictionaryNode *node) {
  if (previous) previous->next = node->next;
  else head_ = node->next;
  // When the only node goes, previous is null and the tail becomes null with the head.
  if (tail_ == node) tail_ = previous;
  forget_positions();
  // Has to come before release(), which frees the key that the index is searched by.
  unindex_entry(node->entry);
  node->entry->release();
  delete node->entry;
  delete node;
  --count_;
}

// An empty dictionary takes the entry at any position; otherwise, with 3 entries, position 3
// fails. After a 0 the entry still belongs to the caller.
char ZoDictionary::insert(unsigned position, ZoDictionaryValue *entry) {
  if (!entry) return 0;
  if (!count_) return append(entry);
  if (position == 0) return cons(entry);
  ZoDictionaryNode *previous = nullptr, *node = nullptr;
  if (!near_node(static_cast<int>(position), &previous, &node)) return 0;
  // The new node always lands before an existing one, so the tail stays right.
  previous->next = new ZoDictionaryNode{node, entry};
  ++count_;
  forget_positions();
  // Where the entry stands among others of its key is not known here.
  delete keys_;
  keys_ = nullptr;
  return 1;
}

char ZoDictionary::remove(unsigned index) {
  ZoDictionaryNode *previous = nullptr, *node = nullptr;
  if (index >= count_ || !near_node(static_cast<int>(index), &previous, &node)) return 0;
  unlink(previous, node);
  return 1;
}

// The node itself stays, so the cursor and position table remain valid. The new entry must not be
// the one already there, which is freed; after a 0 the caller keeps the new entry.
char ZoDictionary::replace(unsigned index, ZoDictionaryValue *entry) {
  ZoDictionaryNode *node = entry ? node_at(index) : nullptr;
  if (!node) return 0;
  ZoDictionaryValue *old = node->entry;
  unindex_entry(old);
  old->release();
  delete old;
  node->entry = entry;
  if (keys_) {
    // Where the entry stands among others of its key is not known here.
    delete keys_;
    keys_ = nullptr;
  }
  return 1;
}

// Removes only the first entry with the key; later ones of the same key remain and become visible
// to lookups.
char ZoDictionary::removeKey(char *key) {
  ZoDictionaryNode *previous = nullptr, *node = nullptr;
  if (!near_node(key, &previous, &node)) return 0;
  unlink(previous, node);
  return 1;
}

char ZoDictionary::clear() {
  if (!count_) return 0;
  // Dropped first so that the removals below need not take each entry out of the index.
  delete keys_;
  keys_ = nullptr;
  while (count_) remove(0);
  head_ = tail_ = nullptr;
  return 1;
}

// Returns the entry even when set() refused the value: putting 2.5 under a key that holds an int
// gives back the entry with the old int. A null key matches nothing and so appends a new entry
// each time.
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

ZoDictionaryValue *ZoDictionary::atPut(unsigned index, void *holder, int type) {
  ZoDictionaryValue *entry = at(index);
  if (!entry) return nullptr;
  // Passing the entry's own key satisfies the key check in set(), but the type must still match; a
  // refused value is not reported.
  entry->set(entry->key_, holder, type);
  return entry;
}

// These overloads pass the address of their own parameter as the holder, so a string arrives as a
// char ** and the address is good only during the call.
ZoDictionaryValue *ZoDictionary::atPut(char *key, double value) { return atPut(key, &value, ZO_NUMBER); }
ZoDictionaryValue *ZoDictionary::atPut(char *key, char value) { return atPut(key, &value, ZO_BOOLEAN); }
ZoDictionaryValue *ZoDictionary::atPut(char *key, int value) { return atPut(key, &value, ZO_INT); }
ZoDictionaryValue *ZoDictionary::atPut(char *key, char *value) { return atPut(key, &value, ZO_STRING); }
ZoDictionaryValue *ZoDictionary::atPut(char *key, ZoDictionary *value) { return atPut(key, &value, ZO_DICTIONARY); }
ZoDictionaryValue *ZoDictionary::atPut(unsigned index, double value) { return atPut(index, &value, ZO_NUMBER); }
ZoDictionaryValue *ZoDictionary::atPut(unsigned index, char value) { return atPut(index, &value, ZO_BOOLEAN); }
ZoDictionaryValue *ZoDictionary::atPut(unsigned index, int value) { return atPut(index, &value, ZO_INT); }
ZoDictionaryValue *ZoDictionary::atPut(unsigned index, char *value) { return atPut(index, &value, ZO_STRING); }
ZoDictionaryValue *ZoDictionary::atPut(unsigned index, ZoDictionary *value) {
  return atPut(index, &value, ZO_DICTIONARY);
}

// Copies entries whose key is missing here and overwrites those of the same type; a differing type
// is skipped without an error. Merging {a: int 2, b: number 3} into {a: int 1, b: "x"} gives {a:
// 2, b: "x"} and returns 1.
char ZoDictionary::merge_dict(ZoDictionary *other) {
  if (!other) return 0;
  for (ZoDictionaryNode *n = other->head_; n; n = n->next) {
    ZoDictionaryValue *theirs = n->entry;
    ZoDictionaryValue *mine = theirs->key_ ? at(theirs->key_) : nullptr;
    if (!mine) {
      append(theirs->copy());
      continue;
    }
    if (mine->type_ != theirs->type_) continue;
    if (!mine->set(theirs->key_, theirs->value_, theirs->type_)) return 0;
  }
  return 1;
}

ZoDictionary *ZoDictionary::copy() {
  auto *d = new ZoDictionary;
  for (ZoDictionaryNode *n = head_; n; n = n->next) d->append(n->entry->copy());
  return d;
}

// Order does not matter, as each entry is looked up by key in the other dictionary. An entry
// without a key finds no partner, so a dictionary that has one equals nothing, not even itself.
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

// Takes over the other's keys, values and order while reusing the nodes already here. Going from 5
// entries to 3 rewrites three and drops two; going from 3 to 5 rewrites three and appends two
// copies.
char ZoDictionary::set_dict(ZoDictionary *other) {
  if (!other) return 0;
  if (other == this) return 1;
  if (!other->count_) {
    clear();
    return 1;
  }
  // Keys are rewritten in place below.
  delete keys_;
  keys_ = nullptr;
  forget_positions();
  ZoDictionaryNode *mine = head_, *last = nullptr;
  ZoDictionaryNode *theirs = other->head_;
  for (; mine && theirs; last = mine, mine = mine->next, theirs = theirs->next) {
    ZoDictionaryValue *e = mine->entry, *o = theirs->entry;
    if (e->isShare_) {
      // Never free or write what a shared entry borrows.
      e->key_ = NewString(o->key_);
      e->value_ = nullptr;
      e->type_ = o->type_;
      SetValue(&e->value_, o->value_, o->type_, 1);
      e->isShare_ = 0;
      e->recount();
      continue;
    }
    SetNewString(&e->key_, o->key_);
    bool replace = e->type_ != o->type_;
    // Objects share one type code, so their type names must match too before the present value is
    // written in place; otherwise it is freed and made anew.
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
    e->recount();
  }
  // The other dictionary has at least one entry here, so the loop ran and last is not null.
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

// ---------------------------------------------------------------------------
// Saving and loading.

namespace {
// Indexed by type code minus 1, so the order must follow the codes from ZO_DICTIONARY to
// ZO_OBJECT.
const char *const kTypeWords[] = {"Dictionary", "Boolean", "Number", "String", "int",
                                  "long",       "unsigned long", "char", "Command", "BasicObject"};

// Writes the lowest byte first on any machine: 0x0102 becomes 02 01 00 00.
char writeWord4(ZoSave *save, std::uint32_t v) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return save->Write10(bytes, 4);
}

// Gives -1 for a type without a known size, which the callers pass up. A null inner dictionary
// counts 0 bytes.
int valueLength(void *holder, int type) {
  switch (type) {
    case ZO_DICTIONARY: {
      ZoDictionary *d = holder ? *static_cast<ZoDictionary **>(holder) : nullptr;
      return d ? d->saveLength() : 0;
    }
    case ZO_STRING: return static_cast<int>(saved_string_length(holder ? *static_cast<char **>(holder) : nullptr));
    default: {
      const unsigned simple = ZoSaveSimpleSize(type);
      return simple ? static_cast<int>(simple) : -1;
    }
  }
}
}  // namespace

char ZoDictionaryValue::save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (save->GetSaveMode() == ZO_COMMON_WRITE) {
    // The type picks the word from kTypeWords, so a code outside the table must be refused.
    if (type_ < ZO_DICTIONARY || type_ > ZO_OBJECT) return 0;
    return write_common_chars(save, "(") && write_common_string(save, key_, 1) &&
           write_common_string(save, kTypeWords[type_ - 1], 1) && SaveValue(value_, type_, save) &&
           write_common_chars(save, ")");
  }
  return writeWord4(save, static_cast<std::uint32_t>(type_)) && save_string(key_, save) &&
         SaveValue(value_, type_, save);
}

char ZoDictionaryValue::load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  std::int32_t type = 0;
  if (!save->Read10Int(&type, 0) || !load_string(&key_, save)) return 0;
  type_ = type;
  // Set before the value is read, so that when LoadValue fails the caller's release() frees the
  // key and whatever was loaded.
  isShare_ = 0;
  const char loaded = LoadValue(&value_, type_, save);
  recount();
  return loaded;
}

int ZoDictionaryValue::saveLength() {
  const int value = valueLength(value_, type_);
  if (value < 0) return -1;
  // Mirrors the native save: 4 bytes of type, then the key, then the value. The two must change
  // together.
  return 4 + static_cast<int>(saved_string_length(key_)) + value;
}

// The native form starts with the entry count, the common form encloses the entries in
// parentheses. Other modes return 0, and a failure midway leaves what was already written.
char ZoDictionary::save(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  switch (save->GetSaveMode()) {
    case ZO_NATIVE_WRITE:
      if (!writeWord4(save, count_)) return 0;
      for (ZoDictionaryNode *n = head_; n; n = n->next)
        if (!n->entry->save(save)) return 0;
      return 1;
    case ZO_COMMON_WRITE:
      if (!write_common_chars(save, "(")) return 0;
      for (ZoDictionaryNode *n = head_; n; n = n->next)
        if (!n->entry->save(save)) return 0;
      return write_common_chars(save, ")");
    default: return 0;
  }
}

namespace {
// Dictionaries read from a file nest no deeper than this, far beyond what a
// composition makes: a damaged or hostile file must not exhaust the stack.
constexpr int kMaxLoadNesting = 200;
// Counts the load() calls now in progress in the process. The guard lowers it on each way out, so
// 200 levels are read and the 201st is refused.
int loadNesting = 0;
struct NestingGuard {
  NestingGuard() { ++loadNesting; }
  ~NestingGuard() { --loadNesting; }
  bool tooDeep() const { return loadNesting > kMaxLoadNesting; }
};
}  // namespace

// Adds to what the dictionary already holds, without clearing it. After a failure the entries read
// so far stay, so the caller has to discard them if it wants all or nothing.
char ZoDictionary::load(NxStorage *storage) {
  auto *save = static_cast<ZoSave *>(storage);
  if (!save) return 0;
  NestingGuard nesting;
  if (nesting.tooDeep()) return 0;
  if (save->GetSaveMode() == ZO_COMMON_READ) return loadCommon(save);
  if (save->GetSaveMode() != ZO_NATIVE_READ) return 0;
  std::uint32_t count = 0;
  if (!save->Read10Int(&count, 1)) return 0;
  // The count is not trusted for any allocation: entries are read one by one
  // and the load ends at the first that the stream cannot give.
  for (std::uint32_t i = 0; i < count; ++i) {
    auto *entry = new ZoDictionaryValue;
    if (!entry->load(save)) {
      entry->release();
      delete entry;
      return 0;
    }
    append(entry);
  }
  return 1;
}

char ZoDictionary::loadCommon(ZoSave *save) {
  char c = 0;
  if (!read_common_char(save, &c) || c != '(') return 0;
  if (!read_common_char(save, &c)) return 0;
  while (c == '(') {
    auto *entry = new ZoDictionaryValue;
    // Owned from the start, so that release() frees a key already read when a later part fails.
    entry->isShare_ = 0;
    char quoted = 0;
    char *word = nullptr;
    bool ok = read_common_string(save, &entry->key_, &quoted) != 0;
    if (ok && !quoted) {
      // The unquoted character 0 stands for a null key.
      ok = entry->key_ && entry->key_[0] == '0' && entry->key_[1] == 0;
      FreeString(&entry->key_);
    }
    ok = ok && read_common_string(save, &word, &quoted) && quoted;
    // The type must be known before LoadValue runs, and code 0, also given when reading failed,
    // makes the entry fail below.
    entry->type_ = ok ? type_code_of(word) : 0;
    FreeString(&word);
    ok = ok && entry->type_ && LoadValue(&entry->value_, entry->type_, save) && read_common_char(save, &c) &&
         c == ')';
    if (!ok) {
      entry->release();
      delete entry;
      return 0;
    }
    entry->recount();
    append(entry);
    // Spaces after an entry are skipped; the next character either opens another entry or must be
    // the closing parenthesis. An empty dictionary is "()".
    do {
      if (!read_common_char(save, &c)) return 0;
    } while (c == ' ');
  }
  return c == ')';
}

// The 4 bytes are the count that the native save writes first, so an empty dictionary measures 4.
int ZoDictionary::saveLength() {
  int total = 4;
  for (ZoDictionaryNode *n = head_; n; n = n->next) {
    const int entry = n->entry->saveLength();
    if (entry < 0) return -1;
    total += entry;
  }
  return total;
}
