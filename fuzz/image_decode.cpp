// Feeds arbitrary bytes to a binary image vek as the picture in its Binary
// slot: recognition, the TIFF reader over memory with its page chain, the
// BMP reader and the colour tables; then other pages are asked for and the
// picture is stretched and shown at its own size.
#include "fuzz/fuzz_desk.h"
#include "kernel/services/ZoClassManager.h"
#include "platform/outside/Zobits/Zobits.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdlib>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }

// The vek, made once from the installation's name table and library.
ZoSimpleVek *imageVek() {
  const char *home = std::getenv("ZO_HOME_DIR");
  if (!home) return nullptr;
  fuzzdesk::start("image_decode", {"-ZODIR", pf::toSystemPath(home)});
  ZoClassManager *classes = fuzzdesk::desk()->get_classmanager();
  ZoClass *cls = classes ? classes->ClassAt("ZoBinaryImageVek", ZO_VEKCLASS) : nullptr;
  auto *vek = cls ? static_cast<ZoSimpleVek *>(cls->CreateInstance()) : nullptr;
  NxRectangle area(10, 10, 120, 90);
  if (!vek || !vek->create(nullptr, &area, 1, NXBORDER_SOLID)) return nullptr;
  vek->show();
  return vek;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static ZoSimpleVek *vek = imageVek();
  if (!vek) std::abort();  // ZO_HOME_DIR names an installation with the vek's library
  ZoSimpleModel *model = vek->get_model();
  ZoBinary binary(data, static_cast<std::uint32_t>(size));
  ZoBasicObject *value = &binary;
  model->set_value(N("Binary"), &value);
  for (double page : {2.0, 3.0, 1.0}) model->set_value(N("CurrentPage"), &page);
  for (char resize : {0, 1}) model->set_value(N("Resize"), &resize);
  pf::processPendingMessages();
  return 0;
}
