#pragma once
// Turning the bytes of a binary image model into its picture: recognising
// TIFF and BMP data, reading a named file into the binary, decoding a TIFF
// page through libtiff over a copy of the bytes and a BMP picture, with the
// colour tables; failures end in a status, a notice and no picture.
#include "wrapper/NxObject.h"

#include <cstdint>

class NxImage;
class NxPath;
class ZoBinaryImageModel;

namespace zoimage {

// Load statuses of a picture model.
enum : int {
  kStatusTiff = 1,
  kStatusBmp = 0,
  kStatusUnopened = -1,
  kStatusUnknown = -2,
  kStatusNoMemory = -3,
  kStatusUnread = -4,
  kStatusUnfound = -5,
};

// The largest raster a picture may decode into: a picture that needs more
// is refused rather than allocated.
inline constexpr std::uint64_t kMaxRasterBytes = std::uint64_t(256) << 20;

// The raster of one picture: rows bottom-up, each filled to 4 bytes, plus 4
// bytes behind the last; 0 when the size overflows or passes the limit.
std::uint64_t raster_bytes(std::uint32_t width, std::uint32_t height, unsigned depth);

// Loads the picture of the model into the slot (the model's picture when
// null) from the named file or, without a name, from its binary; true when a
// picture with a size was loaded. Every failure shows its notice.
char load_picture(ZoBinaryImageModel *model, NxImage **slot = nullptr, const char *name = nullptr);
// Recognises and decodes: from the file at the path into the binary first,
// or from the binary as it is.
char read_picture(ZoBinaryImageModel *model, NxImage *&slot, NxPath *path);
// The picture, its size, palette and pages forgotten; the binary stays.
void clear_image(ZoBinaryImageModel *model);
// The same, and an empty binary.
void clear_picture(ZoBinaryImageModel *model);

char detect_file_kind(ZoBinaryImageModel *model, NxPath *path);
char detect_binary_kind(ZoBinaryImageModel *model);
char read_file_to_binary(ZoBinaryImageModel *model, const char *name);
char tiff_to_image(ZoBinaryImageModel *model, NxImage *&slot);
char bmp_to_image(ZoBinaryImageModel *model, NxImage *&slot);

// Sets the model's status from the errors reported while a picture loads.
class ZoImageErrorAction : public NxAction {
 public:
  explicit ZoImageErrorAction(ZoBinaryImageModel *model) : model_(model) {}
  ~ZoImageErrorAction() override;
  NxObject *Copy() override;
  char Execute(void *argument) override;

 private:
  ZoBinaryImageModel *model_;
};

}  // namespace zoimage
