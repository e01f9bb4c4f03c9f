#pragma once
// The icon that stands for an iconified vek; also the base of the anchors and
// of the dynamic-load vek.
//
// Only the represented vek is here so far; drawing, opening and saving come
// with the icon vek's own work.
#include "kernel/model/ZoInkeyVek.h"

class ZoIconVek : public ZoInkeyVek {
 public:
  ZoIconVek();
  ~ZoIconVek() override;
  const char *get_class_name() override;
  virtual const char *menuLabel();
  // The vek this icon stands for (for a dynamic-load vek, its loaded content).
  virtual ZoSimpleVek *get_vek();
  virtual char open_vek();

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *vek;

 private:
  // Destroying a vek clears its icon's reference to it.
  friend class ZoSimpleVek;
};
