#pragma once
// The action of a vek menu item: runs the command on the menu's target vek,
// the vek that popped up its menu last.
#include "wrapper/NxObject.h"

class ZoSimpleVek;

class ZoMenuAction : public NxAction {
 public:
  explicit ZoMenuAction(unsigned command);
  ~ZoMenuAction() override;
  char Execute(void *argument) override;

 private:
  unsigned command_;
};

// The process-wide menu-target vek.
ZoSimpleVek *&zoMenuTargetVek();
