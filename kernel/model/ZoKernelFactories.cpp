// The kernel serves its own vek classes as a vek library does, so that the
// name table and the toolbox reach them like any plug-in's.
#include "kernel/model/ZoIconVek.h"
#include "kernel/model/ZoInkeyVek.h"

#include <new>

namespace {
int kernelInstance;
}  // namespace

extern "C" {

void *ZoInkeyVek_CREATE_VEK() { return new (std::nothrow) ZoInkeyVek; }
void *ZoInkeyVek_GET_APPLICATION_HANDLE() { return &kernelInstance; }
void *ZoIconVek_CREATE_VEK() { return new (std::nothrow) ZoIconVek; }
void *ZoIconVek_GET_APPLICATION_HANDLE() { return &kernelInstance; }
}
