/*
 * Checks on pictures, dropped files and file names, each answering 1 or 0. The size query is the
 * base for pictures: the presence test and the resize both go through it, so a picture counts only
 * when its width and height are nonzero.
 */
#include "platform/outside/Zocommons/ZoPictureHelp.h"

#include "desktop/ZoOleDrop.h"
#include "kernel/model/ZoString.h"
#include "wrapper/NxEvent.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxImage.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

// The desktop hands a vek that took a drop the drop record with the first
// file's name already in the system's form.
char QueryDropFileName(NxEvent *event, char *&name) {
  // The NXEVENT_SENT bit is masked off, so a drop matches with or without it.
  if (!event || (event->GetEventType() & ~unsigned(NXEVENT_SENT)) != ZO_EVENT_DROP) return 0;
  auto *info = static_cast<ZOOLEDROPINFO *>(event->GetClientData());
  if (!info || !info->szFileName[0]) return 0;
  name = NewString(info->szFileName);
  return name != nullptr;
}

char GetImageSize(unsigned &width, unsigned &height, NxImage *image) {
  if (!image) return 0;
  unsigned w = 0, h = 0, depth = 0;
  if (!image->GetImage(&w, &h, &depth, nullptr, nullptr) || w == 0 || h == 0) return 0;
  width = w;
  height = h;
  return 1;
}

char IsThereImage(NxImage *image) {
  unsigned w = 0, h = 0;
  return GetImageSize(w, h, image);
}

// A picture already at the wanted size answers 1 with changed left at 0.
char ResizeImage(unsigned width, unsigned height, char &changed, NxImage *image) {
  changed = 0;
  unsigned w = 0, h = 0;
  if (!GetImageSize(w, h, image) || width == 0 || height == 0) return 0;
  if (w == width && h == height) return 1;
  if (!image->Resize(width, height)) return 0;
  changed = 1;
  return 1;
}

char CreatePath(const char *name, NxPath *&path, NxPath **directories) {
  if (!name || !*name) return 0;
  NxPath given(const_cast<char *>(name));
  // The found path is owned here until the file proves to exist; after that the caller owns it
  // through path.
  NxPath *found = NxMakeSearchName(&given, directories);
  if (!found) return 0;
  NxFile file(found);
  if (!file.IsExist()) {
    delete found;
    return 0;
  }
  path = found;
  return 1;
}
