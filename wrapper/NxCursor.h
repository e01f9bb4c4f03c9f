#pragma once
// Mouse cursors: one of the desktop's stock cursors by number (1 arrow,
// 2 cross, 3 I-beam, 4 icon, 5 size-all, 6-13 sizing, 14 up arrow, 15 wait,
// 16 no entry), or one built from a shape and a mask image.
#include "wrapper/NxObject.h"

class NxImage;

namespace pf {
struct Cursor;
}
using HCURSOR = pf::Cursor *;

class NxCursor : public NxGWrap {
 public:
  explicit NxCursor(int number);
  // The shape is the exclusive-or plane, the mask (or none: all 0) the AND
  // plane, both at the system cursor size.
  NxCursor(NxImage *shape, NxImage *mask, int hotX, int hotY);
  ~NxCursor() override;
  // A stock cursor shares its handle; any other gets a duplicate.
  NxObject *Copy() override;
  // The number the cursor was loaded by; 0 for a cursor built from images.
  int GetStockNumber() const { return number_; }

 protected:
  HCURSOR GetCursor() const { return handle_; }

 private:
  friend class NxMouse;
  NxCursor(HCURSOR handle, int number);
  NxCursor(const NxCursor &) = delete;
  NxCursor &operator=(const NxCursor &) = delete;

  HCURSOR handle_;
  int number_;
};

// The desktop library's stock cursors (kinds 1 to 16, null for others).
HCURSOR LoadMfcCursor(int kind);
