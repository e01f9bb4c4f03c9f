#pragma once
// The private state of a model; kernel-internal.
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoVekList.h"

class ZoObserver;
struct ZoWatchNode;

struct ZoSimpleModelImpl {
  ZoVekList *dependents = new ZoVekList;
  ZoSlotList *slots = new ZoSlotList;
  ZoObserver *observer = nullptr;
  ZoWatchNode *watch = nullptr;
};
