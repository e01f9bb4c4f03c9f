/*
 * Gives a vek an identity of three numbers, with a fresh one taking serial 0 and the current time
 * in seconds; two match only when all three are equal.
 */
#include "kernel/model/ZoIdentify.h"

#include <ctime>
#include <new>

ZoIdentify::ZoIdentify(ULONG vekId) : serial_(0), timeStamp_(0), vekId_(vekId) { GerarateID(); }

ZoIdentify::ZoIdentify(ULONG serial, ULONG timeStamp, ULONG vekId)
    : serial_(serial), timeStamp_(timeStamp), vekId_(vekId) {}

void ZoIdentify::GerarateID() {
  serial_ = 0;
  timeStamp_ = static_cast<ULONG>(std::time(nullptr));
}

ZoIdentify *ZoIdentify::Copy() const { return new (std::nothrow) ZoIdentify(serial_, timeStamp_, vekId_); }

char ZoIdentify::Compare(const ZoIdentify *other) const {
  return other && other->serial_ == serial_ && other->timeStamp_ == timeStamp_ && other->vekId_ == vekId_;
}
