#pragma once
// What the flow dialog library serves the flow veks: loading a vek file
// along the load path, and asking the flow-definition library whether a
// screen is gone.
#include <cstddef>

class ZoSimpleVek;

// Loads the vek file (the name as given, else along the vek load path) with
// the paste flag 1 and gives the root vek; the full path is copied into
// resolved when it fits in size bytes (else the vek is destroyed and null
// answered, so that no loaded vek is left behind unnamed). Null on failure,
// which the kernel's messages tell.
ZoSimpleVek *LoadVek(const char *name, char *resolved, std::size_t size = 300);
// True when the flow-definition library says the screen vek is gone; false
// when the library or its answer is missing.
char IsDestroyScreen(ZoSimpleVek *vek);
