#pragma once
// Input devices: thin objects over the platform's key and pointer state and
// the grab views that the base window holds.
#include "wrapper/NxObject.h"

class NxView;

class NxSensor : public NxGWrap {
 public:
  ~NxSensor() override;
  virtual char SetGrabView(NxView *view) = 0;
  virtual char ResetGrabView() = 0;
  virtual const NxView *GetGrabView() = 0;

 protected:
  NxSensor();
  NxSensor(const NxSensor &other);
};
