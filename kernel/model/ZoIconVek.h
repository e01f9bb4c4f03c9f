#pragma once
// The icon that stands for an iconified vek; also the base of the anchors and
// of the dynamic-load vek. Opening it shows its vek again.
//
// Its drawing of the class icon, its text label and pictures and its saved
// fields come with the icon vek's own work.
#include "kernel/model/ZoInkeyVek.h"

class ZoIconVek : public ZoInkeyVek {
 public:
  ZoIconVek();
  ~ZoIconVek() override;
  const char *get_class_name() override;
  void iconify() override;
  int get_cursor_type(int x, int y) override;
  virtual const char *menuLabel();
  // The vek this icon stands for (for a dynamic-load vek, its loaded content).
  virtual ZoSimpleVek *get_vek();
  // Hides the icon and shows its vek again.
  virtual char open_vek();

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleController *default_controller() override;

  ZoSimpleVek *vek;

 private:
  // Destroying a vek clears its icon's reference to it.
  friend class ZoSimpleVek;
};

// Opens its icon on a click or the Enter key.
class ZoIconController : public ZoInkeyController {
 protected:
  char button_release(NxEvent *e) override;
  char key_press(NxEvent *e) override;
};
