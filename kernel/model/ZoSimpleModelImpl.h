#pragma once
// The private state of a model; kernel-internal.
#include "kernel/model/ZoSlot.h"
#include "kernel/model/ZoVekList.h"

class ZoObserver;
struct ZoWatchNode;

// The lists live in the record itself, so that a passing value finds the
// model's slots and dependents without further steps through memory.
struct ZoSimpleModelImpl {
  ZoSlotList *slots = &slotList;
  ZoVekList *dependents = &dependentList;
  ZoSlotList slotList;
  ZoObserver *observer = nullptr;
  ZoWatchNode *watch = nullptr;
  ZoVekList dependentList;
};
