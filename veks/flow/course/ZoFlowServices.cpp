/*
 * Finds three libraries at run time and calls them through exports looked up by name, so a missing
 * library or function turns a request into a no-op or a 0 answer. The handles sit in one
 * process-wide record that the first call with a kernel environment fills and the forwarding
 * functions share. Loading a vek file uses the same environment for its search path but none of
 * those libraries. The two record functions at the end only release strings.
 */
#include "veks/flow/course/ZoFlowServices.h"

#include "kernel/model/ZoDeskAccess.h"
#include "kernel/model/ZoSimpleVek.h"
#include "kernel/model/ZoString.h"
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

std::string directory(const char *name) {
  // Reads at most 260 characters of the name. "C:\ZO" gives "C:\ZO\", while an empty name stays
  // empty.
  std::string dir(name, strnlen(name, 260));
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

// Freed when the library goes.
struct Bindings : ZoCourseBindings {
  bool made = false;
  ~Bindings() {
    for (void *l : {desktop, course, flux})
      if (l) pf::freeLibrary(l);
  }
};

Bindings &bindings() {
  static Bindings b;
  return b;
}

// C++ exports are looked up by their mangled names, which encode the
// signature; the platform's lookup drops one leading underscore first.
void *cppExport(void *library, const char *mangled) {
  // The added underscore makes up for the one dropped: "_Z12..." is passed as "__Z12..." and
  // looked up as "_Z12...".
  return library ? pf::libraryExport(library, std::string("_") + mangled) : nullptr;
}

}  // namespace

const ZoCourseBindings &CourseBindings() {
  Bindings &b = bindings();
  if (b.made) return b;
  ZoEnvironment *env = environment();
  // Without an environment, made stays false and a later call tries again. Once it is set, a
  // library that was not found is not searched for again.
  if (!env) return b;
  b.made = true;
  if (const char *home = env->GetZODIR(); home && *home) b.desktop = pf::loadLibrary(directory(home) + "Zobench.dll");
  // The first directory that yields a library wins, so the two may come from different
  // directories. The array ends with a null entry.
  for (NxPath **dirs = env->GetZOVEKLIBPATH(); dirs && *dirs && !(b.course && b.flux); ++dirs) {
    const char *name = (*dirs)->GetNamestring();
    if (!name || !*name) continue;
    const std::string dir = directory(name);
    if (!b.course) b.course = pf::loadLibrary(dir + "Tolvcourse.dll");
    if (!b.flux) b.flux = pf::loadLibrary(dir + "Tolvfluxform.dll");
  }
  return b;
}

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
  // Checked before loading, so a refusal leaves no vek to destroy. The terminator needs room too:
  // with size 300, 299 characters fit and 300 are refused.
  if (resolved && full.size() >= size) {
    ZONotice(static_cast<ZoSimpleVek *>(nullptr), "NxFile", 1, name);
    return nullptr;
  }
  // The kernel's reader takes only the two vek file formats and tells why
  // it refuses anything else.
  ZoSimpleVek *vek = load(full.data(), 1);
  if (vek && resolved) std::memcpy(resolved, full.c_str(), full.size() + 1);
  return vek;
}

void KToolsChanged(FLOWCHANGETYPE kind, ZoSimpleVek *vek) {
  void *desktop = CourseBindings().desktop;
  if (!desktop || zodesk::isRuntime()) return;
  switch (kind) {
    case FLOW_TOOLS_DEACTIVATE:
      if (auto fn = reinterpret_cast<void (*)()>(pf::libraryExport(desktop, "_TOOLSDeactivate@0"))) fn();
      break;
    case FLOW_TOOLS_ACTIVATE:
      if (auto fn = reinterpret_cast<void (*)()>(pf::libraryExport(desktop, "_TOOLSActivate@0"))) fn();
      break;
    case FLOW_LINE_CHANGED:
      if (auto fn = reinterpret_cast<void (*)(ZoSimpleVek *)>(pf::libraryExport(desktop, "_TOOLSChangedLine@4"))) fn(vek);
      break;
  }
}

char GetFlowSituation(ZoSimpleVek *vek) {
  if (!vek) return 0;
  // The mangled name encodes the name's length and the parameter types but not the return type, so
  // the cast must be kept in step with the library by hand.
  auto fn = reinterpret_cast<char (*)(ZoSimpleVek *)>(cppExport(CourseBindings().course, "_Z12GetSituationP11ZoSimpleVek"));
  return fn ? fn(vek) : 0;
}

void SetModifiedDefinition(ZoSimpleVek *vek) {
  if (!vek) return;
  auto fn = reinterpret_cast<void (*)(ZoSimpleVek *)>(cppExport(CourseBindings().course, "_Z15SetModifyDialogP11ZoSimpleVek"));
  if (fn) fn(vek);
}

char IsDestroyScreen(ZoSimpleVek *vek) {
  if (!vek) return 0;
  auto fn = reinterpret_cast<char (*)(ZoSimpleVek *)>(cppExport(CourseBindings().flux, "_Z16InvalidateScreenP11ZoSimpleVek"));
  return fn ? fn(vek) : 0;
}

void FreeScreenInformation(ScreenInformation *info) {
  if (!info) return;
  FreeString(&info->label);
  FreeString(&info->file);
}

void FreeConditionControl(ConditionControl *c) {
  if (!c) return;
  // A new string field in the record must be added to this list. Numeric fields keep their values,
  // and the record itself is not freed.
  for (char **s : {&c->prev_vek, &c->prev_slot, &c->prev_class, &c->next_vek, &c->next_slot, &c->next_class,
                   &c->test_vek, &c->test_slot, &c->test_class, &c->alias, &c->prog_vek, &c->prog_slot,
                   &c->prog_class, &c->prev_label, &c->prev_file, &c->next_label, &c->next_file})
    FreeString(s);
  for (ZoFlowTerm &t : c->terms) FreeString(&t.item);
}
