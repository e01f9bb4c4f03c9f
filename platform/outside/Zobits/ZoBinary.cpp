/*
 * Holds a block of bytes with up to eight descriptive texts, and writes and reads both through the
 * kernel's storage. The constructors that receive bytes, and load, all go through take, which
 * replaces the old block with a fresh copy. Copying and assigning share that block by reference
 * count, while each object owns its texts. The sharing relies on no code writing into a block once
 * take has filled it. save and load must keep the same order of tagged entries.
 */
#include "platform/outside/Zobits/ZoBinary.h"

#include "kernel/model/ZoString.h"
#include "kernel/model/ZoValue.h"
#include "kernel/services/ZoSave.h"
#include "kernel/services/ZoTagList.h"
#include "wrapper/NxError.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// These numbers are written into saved data and compared by load, so changing one makes existing
// data unreadable.
constexpr int kLengthTag = 1;
constexpr int kBytesTag = 2;
constexpr int kSectionsTag = 3;
// Section k is stored under 10 + k, so the eight sections use 10 to 17, clear of the tags above.
constexpr int kInfoTag = 10;  // + section
}  // namespace

ZoBinary::ZoBinary() = default;

ZoBinary::ZoBinary(ZoGlobalHandle block, std::uint32_t length) {
  const void *bytes = globalMemLock(block);
  // A null handle locks to null and is refused here too. A block shorter than length is refused
  // because take would read past its end.
  if (!bytes || globalMemSize(block) < length) {
    globalMemUnlock(block);
    error_ = 1;
    NxReportError(1, NXERRORLEVEL_3, nullptr, "ZoBinary::ZoBinary");
    return;
  }
  take(bytes, length, "ZoBinary::ZoBinary");
  globalMemUnlock(block);
}

ZoBinary::ZoBinary(const void *bytes, std::uint32_t length) {
  // Null with a length of zero is accepted and gives an empty binary without an error.
  if (!bytes && length) {
    error_ = 1;
    NxReportError(1, NXERRORLEVEL_3, nullptr, "ZoBinary::ZoBinary");
    return;
  }
  take(bytes, length, "ZoBinary::ZoBinary");
}

ZoBinary::~ZoBinary() {
  clear();
  for (char *&text : info_) FreeString(&text);
}

void ZoBinary::clear() {
  // Drops only this object's share; the block is freed when its last holder lets go.
  bytes_.reset();
  length_ = 0;
}

// The bytes come from the C heap, so that a picture too large for memory is
// an error of this binary and not the end of the program.
bool ZoBinary::take(const void *bytes, std::uint32_t length, const char *where) {
  // Clearing first leaves the binary empty if the allocation fails. The source must therefore not
  // be this binary's own block, which may be freed here.
  clear();
  error_ = 0;
  if (length == 0) return true;
  auto *copy = static_cast<unsigned char *>(std::malloc(length));
  if (!copy) {
    error_ = 1;
    NxReportError(3, NXERRORLEVEL_3, nullptr, where);
    return false;
  }
  std::memcpy(copy, bytes, length);
  // The block came from malloc, so the deleter has to be free.
  bytes_ = std::shared_ptr<unsigned char>(copy, std::free);
  length_ = length;
  return true;
}

std::uint32_t ZoBinary::get(void *out, std::uint32_t offset, std::uint32_t count) const {
  if (!out || offset >= length_) return 0;
  // Subtracting cannot wrap, since offset is below length_, whereas offset + count could. With
  // length 10, offset 8 and count 5, two bytes are copied.
  const std::uint32_t n = count < length_ - offset ? count : length_ - offset;
  std::memcpy(out, bytes_.get() + offset, n);
  return n;
}

const char *ZoBinary::getInfo(int section) const {
  return section >= 0 && section < kSections ? info_[section] : nullptr;
}

char ZoBinary::setInfo(int section, const char *text) {
  if (section < 0 || section >= kSections) return 0;
  // The old text goes before the new one is copied, so text must not point to this section's own
  // string.
  FreeString(&info_[section]);
  info_[section] = text ? NewString(const_cast<char *>(text)) : nullptr;
  return 1;
}

ZoBasicObject *ZoBinary::copy() {
  auto *other = new (std::nothrow) ZoBinary;
  if (!other) return nullptr;
  other->bytes_ = bytes_;
  other->length_ = length_;
  other->error_ = error_;
  for (int k = 0; k < kSections; ++k) other->setInfo(k, info_[k]);
  return other;
}

const char *ZoBinary::get_class_name() { return "ZoBinary"; }
const char *ZoBinary::get_type_name() { return "BINARY"; }
unsigned ZoBinary::get_size() { return length_; }

char ZoBinary::type_check(ZoBasicObject *other) {
  return other && std::strcmp(other->get_class_name(), "ZoBinary") == 0;
}

char ZoBinary::equal_value(ZoBasicObject *other) {
  auto *b = static_cast<ZoBinary *>(other);
  if (b->length_ != length_) return 0;
  return length_ == 0 || std::memcmp(b->data(), data(), length_) == 0;
}

char ZoBinary::assign_value(ZoBasicObject *other) {
  auto *b = static_cast<ZoBinary *>(other);
  // Without this test, setInfo would free each text just before copying it.
  if (b == this) return 1;
  bytes_ = b->bytes_;
  length_ = b->length_;
  error_ = b->error_;
  for (int k = 0; k < kSections; ++k) setInfo(k, b->info_[k]);
  return 1;
}

char ZoBinary::tag_entry(ZoTagList *tags) {
  if (!ZoBasicObject::tag_entry(tags)) return 0;
  char *const cls = const_cast<char *>("ZoBinary");
  if (!tags->entry(kLengthTag, const_cast<char *>("LENGTH"), cls) ||
      !tags->entry(kBytesTag, const_cast<char *>("DATA"), cls) ||
      !tags->entry(kSectionsTag, const_cast<char *>("SECTIONS"), cls))
    return 0;
  for (int k = 0; k < kSections; ++k) {
    char name[8] = {'I', 'N', 'F', 'O', char('0' + k), 0};
    if (!tags->entry(kInfoTag + k, name, cls)) return 0;
  }
  return 1;
}

// Length, the bytes, which sections hold a text, and those texts in order.
char ZoBinary::save(NxStorage *storage) {
  auto *s = static_cast<ZoSave *>(storage);
  if (!s) return 0;
  std::uint32_t length = length_;
  std::int32_t sections = 0;
  for (int k = 0; k < kSections; ++k)
    if (info_[k]) sections |= 1 << k;
  if (!s->VekWrite(&length, kLengthTag, ZO_ULONG) || !s->VekWrite(bytes_.get(), kBytesTag, ZO_CHAR, length_) ||
      !s->VekWrite(&sections, kSectionsTag, ZO_INT))
    return 0;
  for (int k = 0; k < kSections; ++k)
    if (info_[k] && !s->VekWrite(info_[k], kInfoTag + k, ZO_STRING)) return 0;
  return 1;
}

char ZoBinary::load(NxStorage *storage) {
  auto *s = static_cast<ZoSave *>(storage);
  if (!s) return 0;
  int tag = 0;
  std::uint32_t length = 0;
  if (!s->ClassTagRead(&tag) || tag != kLengthTag || !s->VekRead(&length, ZO_ULONG)) return 0;
  // A damaged length cannot make the reader allocate more than the file holds.
  if (length > s->RemainingBytes()) return 0;
  unsigned char *bytes = nullptr;
  if (!s->ClassTagRead(&tag) || tag != kBytesTag || !s->VekRead(&bytes, ZO_CHAR, length)) return 0;
  const bool taken = take(bytes, length, "ZoBinary::load");
  // take has made its own copy, so the read buffer is released whether or not that succeeded.
  delete[] bytes;
  if (!taken) return 0;
  std::int32_t sections = 0;
  if (!s->ClassTagRead(&tag) || tag != kSectionsTag || !s->VekRead(&sections, ZO_INT)) return 0;
  for (int k = 0; k < kSections; ++k) {
    // The old text goes even when the saved data has none for this section, so none survives from
    // before the load.
    FreeString(&info_[k]);
    if (!(sections & (1 << k))) continue;
    if (!s->ClassTagRead(&tag) || tag != kInfoTag + k || !s->VekRead(&info_[k], ZO_STRING)) return 0;
  }
  return 1;
}

// The data class's factory, which the kernel calls by name.
extern "C" void *ZoBinary_CREATE_DATA() { return new (std::nothrow) ZoBinary; }
