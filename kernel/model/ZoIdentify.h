#pragma once
// The identity by which a vek is recognised again: by anchors, dynamic-load
// veks, the tools and saved compositions.
#include "platform/base/types.h"

class ZoIdentify {
 public:
  explicit ZoIdentify(ULONG vekId);
  ZoIdentify(ULONG serial, ULONG timeStamp, ULONG vekId);

  ULONG GetSerial() const { return serial_; }
  ULONG GetTimeStamp() const { return timeStamp_; }
  ULONG GetVekID() const { return vekId_; }
  ZoIdentify *Copy() const;
  char Compare(const ZoIdentify *other) const;

 private:
  void GerarateID();

  ULONG serial_;
  ULONG timeStamp_;
  ULONG vekId_;
};
