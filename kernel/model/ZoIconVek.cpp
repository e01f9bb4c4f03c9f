#include "kernel/model/ZoIconVek.h"

ZoInkeyVek::ZoInkeyVek() = default;
ZoInkeyVek::~ZoInkeyVek() = default;
const char *ZoInkeyVek::get_class_name() { return "ZoInkeyVek"; }
void ZoInkeyVek::prim_init() {}
ZoSimpleVek *ZoInkeyVek::basic_copy() { return new ZoInkeyVek; }

ZoIconVek::ZoIconVek() : vek(nullptr) {}
ZoIconVek::~ZoIconVek() = default;
const char *ZoIconVek::get_class_name() { return "ZoIconVek"; }
const char *ZoIconVek::menuLabel() { return "Icon Operation"; }
ZoSimpleVek *ZoIconVek::get_vek() { return vek; }
char ZoIconVek::open_vek() { return 0; }
ZoSimpleVek *ZoIconVek::basic_copy() { return new ZoIconVek; }
