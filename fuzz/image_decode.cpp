// Feeds arbitrary bytes to a binary image vek as the picture in its Binary
// slot: recognition, the TIFF reader over memory with its page chain, the
// BMP reader and the colour tables; then other pages are asked for and the
// picture is stretched and shown at its own size.
// Links: Zobits
// Builds: Tolvimage zo_home_resources
#include "fuzz/fuzz_desk.h"
#include "platform/library/library.h"
#include "platform/outside/Zobits/Zobits.h"
#include "wrapper/NxRectangle.h"

#include <cstdint>
#include <cstdlib>

namespace {
char *N(const char *s) { return const_cast<char *>(s); }

// The vek, made once by the factory of the installation's vek library (the
// name table's reader lives in the desktop library, which is not loaded).
ZoSimpleVek *imageVek() {
  const char *home = std::getenv("ZO_HOME_DIR");
  if (!home) return nullptr;
  fuzzdesk::start("image_decode");
  void *library = pf::loadLibrary(pf::toSystemPath(home) + "\\system\\veklib\\Tolvimage.dll");
  using Make = void *(*)();
  auto make = reinterpret_cast<Make>(library ? pf::libraryExport(library, "_ZoBinaryImageVek_CREATE_VEK@0") : nullptr);
  auto *vek = static_cast<ZoSimpleVek *>(make ? make() : nullptr);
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
