#pragma once
// A block of bytes held as a slot value or dictionary entry of type OBJECT:
// a picture, a document, any file's contents. Information texts in numbered
// sections describe it (section 0 the file it was read from, section 5 its
// kind, such as "IMAGE TIFF"). Saved with the vek that holds it and made
// again by name when the vek is loaded.
#include "kernel/model/ZoBasicObject.h"
#include "platform/outside/Zobits/ZoGlobalMemory.h"

#include <cstdint>
#include <memory>

class ZoBinary : public ZoBasicObject {
 public:
  static constexpr int kSections = 8;

  // An empty binary.
  ZoBinary();
  // A binary holding a copy of the first length bytes of the block.
  ZoBinary(ZoGlobalHandle block, std::uint32_t length);
  // A binary holding a copy of length bytes.
  ZoBinary(const void *bytes, std::uint32_t length);
  ~ZoBinary() override;
  ZoBinary(const ZoBinary &) = delete;
  ZoBinary &operator=(const ZoBinary &) = delete;

  std::uint32_t getLength() const { return length_; }
  // Copies up to count bytes from the offset into out; the number copied
  // (fewer at the end, none past it).
  std::uint32_t get(void *out, std::uint32_t offset, std::uint32_t count) const;
  // The bytes themselves, read-only; null when empty.
  const unsigned char *data() const { return bytes_.get(); }
  // The text of a section, null when it has none or the section is unknown.
  const char *getInfo(int section) const;
  char setInfo(int section, const char *text);
  // 1 when the bytes could not be had (out of memory), else 0.
  int getErrorCode() const { return error_; }

  // A new binary with the same bytes and texts; one whose bytes could not be
  // had reports error code 1. The bytes never change once taken, so copies
  // share them.
  ZoBasicObject *copy() override;
  const char *get_class_name() override;
  const char *get_type_name() override;
  unsigned get_size() override;
  char save(NxStorage *storage) override;
  char load(NxStorage *storage) override;
  char tag_entry(ZoTagList *tags) override;

 protected:
  char equal_value(ZoBasicObject *other) override;
  char assign_value(ZoBasicObject *other) override;
  char type_check(ZoBasicObject *other) override;

 private:
  // Takes a copy of the bytes; on failure the binary is empty with error 1.
  bool take(const void *bytes, std::uint32_t length, const char *where);
  void clear();

  std::shared_ptr<unsigned char> bytes_;
  std::uint32_t length_ = 0;
  int error_ = 0;
  char *info_[kSections] = {};
};
