#pragma once
// Kernel-internal walk over a list's nodes that leaves the list's own cursor
// alone, for walks that may nest inside a caller's head/next loop.
#include "kernel/model/ZoVekList.h"

struct ZoVekNode {
  ZoSimpleVek *vek;
  ZoVekNode *next;
  ZoVekNode *previous;
};

struct ZoVekListWalk {
  static ZoVekNode *first(const ZoVekList *list) { return list ? list->head_ : nullptr; }
  static ZoVekNode *last(const ZoVekList *list) { return list ? list->tail_ : nullptr; }
};
