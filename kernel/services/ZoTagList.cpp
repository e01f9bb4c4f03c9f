/*
 * Keeps tags in a dictionary under keys of the form "class:field" and looks them up in both
 * directions. A list starts without a dictionary; the first accepted call of entry makes it, and
 * both lookups cope with its absence. Lookup by field builds the exact key, while lookup by tag
 * and the duplicate check scan the keys by class name prefix. The table chains whole lists under
 * class names and deletes them with its nodes, so a list handed out by find must not be used after
 * clear.
 */
#include "kernel/services/ZoTagList.h"

#include "kernel/model/ZoDictionary.h"
#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "wrapper/NxError.h"

#include <cstring>
#include <string>

namespace {
// A plain prefix test without the colon, so "ZoIcon" also matches a key that starts with
// "ZoIconVek:".
bool startsWith(const char *key, const char *prefix) { return std::strncmp(key, prefix, std::strlen(prefix)) == 0; }

// Returns a pointer into the key, not a copy: "A:title" gives "title", and a key without a colon
// is returned whole.
const char *fieldOf(const char *key) {
  const char *colon = std::strchr(key, ':');
  return colon ? colon + 1 : key;
}

// Returns 0 so that callers can report and fail in one statement; for the lookup by field that 0
// becomes the "no tag" result.
char report(unsigned code, const char *where) {
  NxGetErrorInstance()->Error(code, NXERRORLEVEL_1, nullptr, where);
  return 0;
}
}  // namespace

// Only the outer cell is allocated here. It holds null until entry creates the dictionary.
ZoTagList::ZoTagList() : dictionary(new ZoDictionary *(nullptr)) {}

ZoTagList::~ZoTagList() {
  delete *dictionary;
  delete dictionary;
}

ZoTagList *ZoNewTagList() { return new ZoTagList; }

// Returns 1 when the pair was added and 0 when it was refused. Tag 0 is refused because at() uses
// 0 to say that a field has no tag.
char ZoTagList::entry(int tag, char *fieldName, char *className) {
  if (tag == 0 || !fieldName || !className) return report(0, "ZoTagList::entry()");
  if (!*dictionary) *dictionary = new ZoDictionary;
  ZoDictionary *d = *dictionary;
  // Tags and field names are unique within the class (and the classes whose
  // names begin with it).
  for (unsigned i = 0, n = d->length(); i < n; ++i) {
    ZoDictionaryValue *e = d->at(i);
    if (!startsWith(e->get_key(), className)) continue;
    if (*static_cast<int *>(e->get_value()) == tag || std::strcmp(fieldOf(e->get_key()), fieldName) == 0)
      return report(1, "ZoTagList::entry()");
  }
  std::string key = std::string(className) + ":" + fieldName;
  d->atPut(key.data(), tag);
  return 1;
}

int ZoTagList::at(char *fieldName, char *className) {
  if (!fieldName || !className) return report(0, "ZoTagList::at()");
  // An empty list answers 0 without a report, unlike a key missing from an existing dictionary.
  if (!*dictionary) return 0;
  std::string key = std::string(className) + ":" + fieldName;
  ZoDictionaryValue *e = (*dictionary)->at(key.c_str());
  if (!e) return report(1, "ZoTagList::at()");
  return *static_cast<int *>(e->get_value());
}

char *ZoTagList::at(int tag, char *className) {
  if (tag == 0 || !className) {
    report(0, "ZoTagList::at()");
    return nullptr;
  }
  ZoDictionary *d = *dictionary;
  // With no dictionary the count is 0, so the loop is skipped and the missing tag is reported
  // below.
  for (unsigned i = 0, n = d ? d->length() : 0; i < n; ++i) {
    ZoDictionaryValue *e = d->at(i);
    if (*static_cast<int *>(e->get_value()) == tag && startsWith(e->get_key(), className))
      return NewString(fieldOf(e->get_key()));
  }
  report(1, "ZoTagList::at()");
  return nullptr;
}

ZoTagListTable::~ZoTagListTable() { clear(); }

ZoTagList *ZoTagListTable::find(const char *className) const {
  if (!className) return nullptr;
  for (Node *n = head; n; n = n->next)
    if (std::strcmp(n->name, className) == 0) return n->list;
  return nullptr;
}

char ZoTagListTable::add(const char *className, ZoTagList *list) {
  if (!list) return 0;
  // The old head is read as the new node's next before head is overwritten. A later list for the
  // same class therefore hides the earlier one from find, though both stay owned.
  head = new Node{NewString(className), head, list};
  return 1;
}

void ZoTagListTable::clear() {
  // Ends with head null, so the table can be filled again and the destructor can safely repeat the
  // call.
  while (head) {
    Node *next = head->next;
    FreeString(&head->name);
    delete head->list;
    delete head;
    head = next;
  }
}
