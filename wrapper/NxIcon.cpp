/*
 * Loads icons by name into one process-wide cache, draws them, and splits icons into bitmaps for
 * printing. A draw call forces the path's type to ico, makes the manager if there is none and asks
 * it for the name; a miss tries the icon resources, then the file, and caches what loads. The
 * cache owns its handles, so users of an entry must not destroy them, and they go when the manager
 * is deleted. Printing skips the cache and works on a handle it is given.
 */
#include "wrapper/NxIcon.h"

#include "platform/draw/image.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxPath.h"

#include <cstring>
#include <vector>

namespace {
NxIconManager *manager = nullptr;

// The first icon of an icon file, when the name is one.
HICON iconFromFile(const char *name) {
  NxPath path(name);
  NxFile file(&path);
  if (!file.IsExist()) return nullptr;
  if (!file.Open(NXOPEN_READ)) return nullptr;
  const std::uint32_t length = file.FileLength();
  std::vector<std::uint8_t> bytes(length);
  const std::uint32_t got = length ? file.Read(bytes.data(), length) : 0;
  file.Close();
  // Passes the count actually read, so an empty file or a short read never exposes the unfilled
  // tail of the buffer.
  return pf::iconFromBytes(bytes.data(), got);
}
}  // namespace

NxIcon::NxIcon(HICON icon, const char *name) : icon_(icon), name_(NxCopyText(name ? name : "")) {}

NxIcon::~NxIcon() {
  pf::destroyIcon(icon_);
  NxDelete(name_);
}

NxIconManager::NxIconManager() = default;

NxIconManager::~NxIconManager() {
  for (int i = 0; i < count_; ++i) delete icons_[i];
  NxDelete(icons_);
}

NxIcon *NxIconManager::IconAt(const char *name) {
  if (!name) return nullptr;
  // A linear search with an exact, case-sensitive match: two spellings of one path become two
  // entries. Failed loads are not remembered, so each later request tries again.
  for (int i = 0; i < count_; ++i)
    if (std::strcmp(icons_[i]->GetName(), name) == 0) return icons_[i];
  return AddNewIcon(name);
}

NxIcon *NxIconManager::AddNewIcon(const char *name) {
  if (!name) return nullptr;
  NxPath path(name);
  char *base = path.GetBaseName();
  // Resources are tried first, so one of that name hides an icon file. The entry is still cached
  // under the full name passed in.
  HICON icon = pf::loadIconResource(base ? base : name);
  if (!icon) icon = iconFromFile(name);
  if (!icon) return nullptr;
  // Room grows 16, 32, 64 and so on. The old array is released only after the new one exists, so a
  // failed allocation leaves the cache intact; the icon is destroyed there because no entry owns
  // it yet.
  if (count_ == room_) {
    const int room = room_ ? room_ * 2 : 16;
    auto **grown = static_cast<NxIcon **>(NxNew(unsigned(sizeof(NxIcon *) * room)));
    if (!grown) {
      pf::destroyIcon(icon);
      return nullptr;
    }
    if (count_) std::memcpy(grown, icons_, sizeof(NxIcon *) * count_);
    NxDelete(icons_);
    icons_ = grown;
    room_ = room;
  }
  icons_[count_] = new NxIcon(icon, name);
  return icons_[count_++];
}

namespace {
// The wrapper's default icon for veks without one of their own: a framed
// sheet, one bit deep.
void registerDefaultIcon() {
  // Outlives the manager, so deleting and recreating the manager does not register the resource
  // twice.
  static bool done = false;
  if (done) return;
  done = true;
  std::vector<std::uint8_t> b;
  auto put = [&b](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  // Header 40, two colours 8, and two planes of 32 rows at 4 bytes: 304 bytes, starting at offset
  // 22 behind the 6-byte directory and its 16-byte entry.
  const std::uint32_t imageBytes = 40 + 8 + 32 * 4 * 2;
  put(0, 2), put(1, 2), put(1, 2);
  put(32, 1), put(32, 1), put(2, 1), put(0, 1), put(1, 2), put(1, 2), put(imageBytes, 4), put(22, 4);
  // The height is 64, not 32, because an icon's header counts the colour and mask planes together.
  put(40, 4), put(32, 4), put(64, 4), put(1, 2), put(1, 2), put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(2, 4),
      put(0, 4);
  put(0, 4), put(0x00FFFFFFu, 4);
  // Colour rows, bottom first: a white sheet with a black frame inside a
  // transparent margin of 4 pixels.
  for (int y = 31; y >= 0; --y) {
    std::uint32_t row = 0;
    for (int x = 0; x < 32; ++x) {
      const bool inside = x >= 4 && x < 28 && y >= 4 && y < 28;
      const bool frame = inside && (x == 4 || x == 27 || y == 4 || y == 27);
      // Row y = 10 sets x = 5 to 26, giving 0x07FFFFE0; the frame at x = 4 and 27 stays 0, which
      // is black.
      if (inside && !frame) row |= 0x80000000u >> x;
    }
    // High byte first, unlike put, because the leftmost pixel is the top bit of the first byte.
    for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(row >> (8 * i)));
  }
  for (int y = 31; y >= 0; --y) {
    std::uint32_t row = 0;
    // A set mask bit is transparent: row y = 10 gives 0xF000000F, the two margins.
    for (int x = 0; x < 32; ++x)
      if (!(x >= 4 && x < 28 && y >= 4 && y < 28)) row |= 0x80000000u >> x;
    for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(row >> (8 * i)));
  }
  pf::registerIconResource("DEFAULTI", b.data(), b.size());
}
}  // namespace

NxIconManager *GetIconManager() { return manager; }

void NxCreateIconManager() {
  registerDefaultIcon();
  if (!manager) manager = new NxIconManager;
}

char NxDrawIconFile(HDC device, NxPath *path, int x, int y) {
  if (!device || !path) return 0;
  // The cache name always ends in .ico.
  NxPath name(path->GetNamestring());
  name.SetType("ico");
  const char *full = name.GetNamestring();
  if (!full) return 0;
  NxCreateIconManager();
  NxIcon *icon = manager->IconAt(full);
  if (!icon) return 0;
  return pf::drawIcon(device, x, y, icon->GetIcon()) ? 1 : 0;
}

void NxDeleteIconManager() {
  delete manager;
  manager = nullptr;
}

char getBitmapFromIcon(HDC, HICON icon, HBITMAP *color, HBITMAP *mask) {
  if (!icon || !color || !mask) return 0;
  return pf::iconBitmaps(icon, color, mask) ? 1 : 0;
}

char print_icon(HICON icon, HDC device, int x, int y, int width, int height) {
  if (!icon || !device) return 0;
  HBITMAP color = nullptr, mask = nullptr;
  if (!getBitmapFromIcon(device, icon, &color, &mask)) return 0;
  pf::BitmapInfoHeader *ch = nullptr, *mh = nullptr;
  unsigned char *cp = nullptr, *mp = nullptr;
  char ok = 0;
  if (bitmap_from_image(color, 0, 0, nullptr, &ch, &cp) && bitmap_from_image(mask, 0, 0, nullptr, &mh, &mp)) {
    const int w = pf::bitmapWidth(color), h = pf::bitmapHeight(color);
    // The order matters: the AND with the mask blackens the icon's shape and keeps the
    // surroundings, then the XOR puts the colours into the black. Transparent pixels are black in
    // the colour bitmap, so the XOR leaves them unchanged.
    pf::stretchDIBits(device, x, y, width, height, 0, 0, w, h, mh, mp, pf::rop::SrcAnd);
    pf::stretchDIBits(device, x, y, width, height, 0, 0, w, h, ch, cp, pf::rop::SrcInvert);
    ok = 1;
  }
  deleteImageData(cp);
  deleteImageData(mp);
  deleteImageInfo(ch);
  deleteImageInfo(mh);
  pf::deleteBitmap(color);
  pf::deleteBitmap(mask);
  return ok;
}
