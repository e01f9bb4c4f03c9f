#pragma once
// The icon cache: icons loaded by name from the wrapper's own icon resources
// or from icon files, kept for the life of the process, drawn for
// NxDraw::DrawIcon; and icons turned into bitmaps for printing.
#include "platform/image/icon.h"
#include "wrapper/NxObject.h"

class NxIcon : public NxObject {
 public:
  NxIcon(HICON icon, const char *name);
  ~NxIcon() override;
  HICON GetIcon() const { return icon_; }
  const char *GetName() const { return name_; }

  // The printing subsystem reads the handle directly.
  HICON icon_;

 private:
  NxIcon(const NxIcon &) = delete;
  NxIcon &operator=(const NxIcon &) = delete;
  char *name_;
};

class NxIconManager : public NxObject {
 public:
  NxIconManager();
  ~NxIconManager() override;
  // The cached icon of exactly that name, else AddNewIcon.
  NxIcon *IconAt(const char *name);
  // Loads and appends; null (nothing cached) when the icon does not load.
  NxIcon *AddNewIcon(const char *name);
  int Count() const { return count_; }

 private:
  NxIconManager(const NxIconManager &) = delete;
  NxIconManager &operator=(const NxIconManager &) = delete;
  NxIcon **icons_ = nullptr;
  int count_ = 0;
  int room_ = 0;
};

// The process's cache (null before NxCreateIconManager and after NxDeleteIconManager).
NxIconManager *GetIconManager();
// Made by NxMainInit (or the first DrawIcon), deleted by NxMainEnd.
void NxCreateIconManager();
void NxDeleteIconManager();

class NxPath;
// What NxDraw::DrawIcon does on its device: the icon of the path with its type
// set to ico, from the cache (made when missing), drawn at the device point.
// False, without a report, when there is no such icon.
char NxDrawIconFile(HDC device, NxPath *path, int x, int y);

// The icon drawn on black and its one-bit mask; the caller deletes both.
char getBitmapFromIcon(HDC device, HICON icon, HBITMAP *color, HBITMAP *mask);
// The icon stretched into the rectangle of a (printer) device.
char print_icon(HICON icon, HDC device, int x, int y, int width, int height);
