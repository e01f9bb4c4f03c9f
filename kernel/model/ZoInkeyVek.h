#pragma once
// The one-line text vek.
//
// Only its place in the class tree is here so far; its text, drawing and
// input come with the text-entry vek's own work.
#include "kernel/model/ZoSimpleVek.h"

class ZoInkeyVek : public ZoSimpleVek {
 public:
  ZoInkeyVek();
  ~ZoInkeyVek() override;
  const char *get_class_name() override;
  virtual void prim_init();

 protected:
  ZoSimpleVek *basic_copy() override;
};
