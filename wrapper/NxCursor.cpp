/*
 * Makes mouse cursors from a stock number or from two images, and settles who frees the handle.
 * Images are turned into one-bit planes by NxCursorPlane before the platform joins them into a
 * cursor. number_ carries the ownership rule: 0 means the object owns its handle, and any other
 * value means the handle is shared.
 */
#include "wrapper/NxCursor.h"
#include "wrapper/NxError.h"
#include "wrapper/NxImage.h"

#include "platform/image/icon.h"

#include <cstring>
#include <vector>

#include "platform/window/window.h"


NxCursor::NxCursor(int number) : handle_(nullptr), number_(number) {
  handle_ = LoadMfcCursor(number);
  // On failure the object stays usable with a null handle and keeps its number.
  if (!handle_) NxReportError(3, NXERRORLEVEL_3, this, "NxCursor::NxCursor");
}

// The one-bit plane of an image at the cursor size, top row first. A 1-bit
// picture of that size gives its own bits; any other picture (or one whose
// device bitmap was stretched) goes through its device bitmap, white giving 1.
bool NxCursorPlane(NxImage *image, int size, std::vector<std::uint8_t> *plane) {
  unsigned w = 0, h = 0, d = 0;
  if (!image || !image->GetImage(&w, &h, &d, nullptr, nullptr)) return false;
  if (int(w) != size || int(h) != size) {
    // This resizes the caller's own image, not a copy of it.
    if (!image->Resize(unsigned(size), unsigned(size))) return false;
  }
  const std::uint32_t stride = pf::dibRowBytes(size, 1);
  plane->assign(std::size_t(stride) * unsigned(size), 0);
  // The direct path needs the stored data, not just the reported size, to match; otherwise rows
  // stays null and the device bitmap is used.
  const unsigned char *rows = d == 1 && image->d_.header && image->d_.dataWidth == unsigned(size) &&
                                      image->d_.dataHeight == unsigned(size)
                                  ? image->dataPixels()
                                  : nullptr;
  if (rows) {
    // The picture's rows are stored bottom row first, so at size 32 output row 0 comes from stored
    // row 31.
    for (int y = 0; y < size; ++y)
      std::memcpy(plane->data() + std::size_t(y) * stride, rows + std::size_t(size - 1 - y) * stride, stride);
    return true;
  }
  if (!image->d_.bitmap && !image->makeBitmap()) return false;
  HBITMAP mono = pf::monochromeFromBitmap(image->d_.bitmap, pf::rgb(255, 255, 255));
  if (!mono) return false;
  pf::monochromeBits(mono, plane->data());
  pf::deleteBitmap(mono);
  return true;
}

NxCursor::NxCursor(NxImage *shape, NxImage *mask, int hotX, int hotY) : handle_(nullptr), number_(0) {
  const int size = pf::systemCursorSize();
  std::vector<std::uint8_t> xorPlane, andPlane;
  if (!NxCursorPlane(shape, size, &xorPlane) || (mask && !NxCursorPlane(mask, size, &andPlane))) {
    NxReportError(1, NXERRORLEVEL_3, this, "NxCursor::NxCursor");
    return;
  }
  // With an AND plane of 0 the screen is blanked under the cursor, so the shape's bits show as
  // they are.
  if (!mask) andPlane.assign(xorPlane.size(), 0);
  handle_ = pf::createCursor(hotX, hotY, size, size, andPlane.data(), xorPlane.data());
}

NxCursor::NxCursor(HCURSOR handle, int number) : handle_(handle), number_(number) {}

NxCursor::~NxCursor() {
  if (number_ == 0) pf::destroyCursor(handle_);
}

// The number is passed on so that the copy's destructor follows the same rule as this one's.
NxObject *NxCursor::Copy() { return new NxCursor(number_ ? handle_ : pf::copyCursor(handle_), number_); }
