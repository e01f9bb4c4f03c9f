// The library's entry points: the vek class's factory and the three
// functions an outside caller uses on a binary image model.
#include "kernel/model/ZoString.h"
#include "script/engine/ZoVekLibrary.h"
#include "veks/media/image/ZoBinaryImageVek.h"
#include "veks/media/image/ZoImageDecode.h"

#include <cmath>
#include <cstdint>
#include <limits>

ZO_VEK_LIBRARY_ENTRY_POINTS()
ZO_VEK_CLASS_EXPORTS(ZoBinaryImageVek)

namespace {
ZoBinaryImageModel *imageModel(ZoSimpleModel *model) { return dynamic_cast<ZoBinaryImageModel *>(model); }
}  // namespace

extern "C" {

// Shows the model's binary at the page under the name; the binary is what
// the picture is loaded from, so clearing the old picture keeps it.
std::int16_t expo_set_imageData(ZoSimpleModel *model, char **name, int page, char flag) {
  ZoBinaryImageModel *m = imageModel(model);
  if (!m) return 0;
  zoimage::clear_image(m);
  if (!flag) return 0;
  SetNewString(&m->name, name && *name ? *name : "");
  m->current_page = page < 1 ? 1 : page;
  const std::int16_t result = zoimage::load_picture(m) ? 1 : static_cast<std::int16_t>(m->status);
  m->changed(0);
  m->update_slot(const_cast<char *>("Binary"));
  m->update_slot(const_cast<char *>("CurrentPage"));
  return result;
}

char expo_get_resize(ZoSimpleModel *model) {
  ZoBinaryImageModel *m = imageModel(model);
  return m ? m->resize : 0;
}

int expo_get_currentPage(ZoSimpleModel *model) {
  ZoBinaryImageModel *m = imageModel(model);
  if (!m || !std::isfinite(m->current_page)) return 0;
  const double page = m->current_page;
  if (page >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (page <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(page);
}
}
