#pragma once
// The one process-wide error object of the wrapper.
#include "wrapper/NxObject.h"

enum NXERRORLEVEL : unsigned {
  NXERRORLEVEL_0 = 0,
  NXERRORLEVEL_1 = 1,
  NXERRORLEVEL_2 = 2,
  NXERRORLEVEL_3 = 3,
  NXERRORLEVEL_4 = 4,
};

class NxError : public NxObject {
 public:
  NxError();
  ~NxError() override;
  NxError(const NxError &) = delete;
  NxError &operator=(const NxError &) = delete;

  void Error(unsigned code, NXERRORLEVEL level, NxObject *object, const char *name);
  unsigned GetErrorCode() const;
  NXERRORLEVEL GetErrorLevel() const;
  NxObject *GetErrorObject() const;
  const char *GetMessageName() const;
  char SetErrorHandle(NxAction *handler);
  void ResetErrorHandle();

 protected:
  void ExecuteErrorHandle();
  void ResetError();
  void DefaultErrorAction();

 private:
  struct Record;
  Record *d_;
};

NxError *NxGetErrorInstance();

// Reports to the one error object; the wrapper's classes use it everywhere.
inline void NxReportError(unsigned code, NXERRORLEVEL level, NxObject *object, const char *name) {
  NxGetErrorInstance()->Error(code, level, object, name);
}
