#pragma once
// The (tag, field name) pairs that the classes of a vek or data object
// declare for their saved fields, and the table of one tag list per class
// that a load or save keeps while it runs.
class ZoDictionary;

class ZoTagList {
 public:
  ~ZoTagList();
  ZoTagList(const ZoTagList &) = delete;
  ZoTagList &operator=(const ZoTagList &) = delete;

  char entry(int tag, char *fieldName, char *className);
  // The tag of the field; 0 when there is none.
  int at(char *fieldName, char *className);
  // A new copy of the field name of the tag (the caller frees it), or null.
  char *at(int tag, char *className);

 private:
  friend class ZoTagListTable;
  friend ZoTagList *ZoNewTagList();
  ZoTagList();

  ZoDictionary **dictionary;
};

// A new, empty tag list; kernel-internal.
ZoTagList *ZoNewTagList();

// One tag list per class name, for the length of one load or save.
class ZoTagListTable {
 public:
  ZoTagListTable() = default;
  ~ZoTagListTable();
  ZoTagListTable(const ZoTagListTable &) = delete;
  ZoTagListTable &operator=(const ZoTagListTable &) = delete;

  ZoTagList *find(const char *className) const;
  // Adds at the head; the table owns the list from then on.
  char add(const char *className, ZoTagList *list);
  void clear();

 private:
  struct Node {
    char *name;
    Node *next;
    ZoTagList *list;
  };
  Node *head = nullptr;
};
