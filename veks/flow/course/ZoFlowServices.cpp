#include "veks/flow/course/ZoFlowServices.h"

#include "kernel/model/ZoSimpleVek.h"
#include "kernel/services/ZOMessage.h"
#include "kernel/services/ZoEnvironment.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoVekFile.h"
#include "platform/library/library.h"
#include "wrapper/NxFile.h"
#include "wrapper/NxPath.h"
#include "wrapper/NxSystem.h"

#include <cstring>
#include <string>


namespace {

ZoEnvironment *environment() {
  ZoCommon *common = GetCommon();
  return common ? common->GetEnv() : nullptr;
}

// The flow-definition library, found along the vek library path once.
void *fluxLibrary() {
  static void *library = nullptr;
  static bool tried = false;
  if (tried) return library;
  ZoEnvironment *env = environment();
  if (!env) return nullptr;
  tried = true;
  for (NxPath **dirs = env->GetZOVEKLIBPATH(); dirs && *dirs && !library; ++dirs) {
    const char *name = (*dirs)->GetNamestring();
    if (!name || !*name) continue;
    std::string dir(name, strnlen(name, 260));
    if (dir.back() != '\\') dir += '\\';
    library = pf::loadLibrary(dir + "Tolvfluxform.dll");
  }
  return library;
}

}  // namespace

ZoSimpleVek *LoadVek(const char *name, char *resolved, std::size_t size) {
  if (!name || !*name) {
    ZONotice(static_cast<ZoSimpleVek *>(nullptr), "ZoFolderVek", 12);
    return nullptr;
  }
  ZoEnvironment *env = environment();
  NxPath given(name);
  NxPath *found = env ? NxMakeSearchName(&given, env->GetZOLOADPATH()) : nullptr;
  bool exists = false;
  if (found) {
    NxFile file(found);
    exists = file.IsExist();
  }
  if (!found || !exists) {
    delete found;
    ZONotice(static_cast<ZoSimpleVek *>(nullptr), "NxFile", 1, name);
    return nullptr;
  }
  std::string full = found->GetNamestring() ? found->GetNamestring() : "";
  delete found;
  ZoSimpleVek *vek = load(full.data(), 1);
  if (vek && resolved) {
    if (full.size() >= size) {
      vek->destroy();
      ZONotice(static_cast<ZoSimpleVek *>(nullptr), "NxFile", 1, name);
      return nullptr;
    }
    std::memcpy(resolved, full.c_str(), full.size() + 1);
  }
  return vek;
}

char IsDestroyScreen(ZoSimpleVek *vek) {
  if (!vek) return 0;
  void *library = fluxLibrary();
  using Invalidate = char (*)(ZoSimpleVek *);
  auto fn = library ? reinterpret_cast<Invalidate>(pf::libraryExport(library, "InvalidateScreen")) : nullptr;
  return fn ? fn(vek) : 0;
}
