#pragma once
// What the flow dialog library serves the flow veks: loading a vek file
// along the load path, forwarding tool notifications to the desktop, and
// asking the screen-flow and flow-definition libraries about a vek.
#include "veks/flow/course/ZoFlowRecords.h"

#include <cstddef>

class ZoSimpleVek;

// Loads the vek file (the name as given, else along the vek load path) as a
// composition, with the paste flag 1, and gives the root vek; a file that is
// no vek file is refused by the kernel's reader with its notice and never
// run. The full path is copied into resolved when it fits in size bytes
// (else the vek is destroyed and null answered, so that no loaded vek is
// left behind unnamed). Null on failure, which the kernel's messages tell.
ZoSimpleVek *LoadVek(const char *name, char *resolved, std::size_t size = 300);
// The authoring tools deactivated (0), activated (1) or told of a changed
// line (2); nothing in run-time mode or without the desktop library.
void KToolsChanged(FLOWCHANGETYPE kind, ZoSimpleVek *vek);
// Asked of the screen-flow library; 0 (nothing) where it answers none.
char GetFlowSituation(ZoSimpleVek *vek);
void SetModifiedDefinition(ZoSimpleVek *vek);
// True when the flow-definition library says the screen vek is gone; false
// when the library or its answer is missing.
char IsDestroyScreen(ZoSimpleVek *vek);

// The library's bindings, made once the kernel's environment exists: the
// desktop library from the installation directory, the screen-flow and the
// flow-definition libraries along the vek library path (absolute paths
// only). Null for a library that was not found.
struct ZoCourseBindings {
  void *desktop = nullptr;
  void *course = nullptr;
  void *flux = nullptr;
};
const ZoCourseBindings &CourseBindings();
