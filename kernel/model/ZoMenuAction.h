#pragma once
// The action of a vek menu item: runs the command on the menu's target vek.
//
// The menu-target vek is set when a vek pops up its menu; that comes with the
// vek's menu operations, and until then Execute finds no target.
#include "wrapper/NxObject.h"

class ZoMenuAction : public NxAction {
 public:
  explicit ZoMenuAction(unsigned command);
  ~ZoMenuAction() override;
  char Execute(void *argument) override;

 private:
  unsigned command_;
};
