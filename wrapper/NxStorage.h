#pragma once
// The byte stream on which loading and saving are written.
#include "wrapper/NxObject.h"

#include <cstdint>

class NxStorage : public NxObject {
 public:
  ~NxStorage() override;
  NxObject *Copy() override;
  virtual char Open() = 0;
  virtual char Close() = 0;
  // The number of bytes delivered or written; 0 on failure.
  virtual std::uint32_t Read(void *buffer, std::uint32_t count) = 0;
  virtual std::uint32_t Write(const void *buffer, std::uint32_t count) = 0;
};
