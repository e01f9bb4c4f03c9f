/*
 * Holds the details of one error while a handler deals with it. Error fills the record, runs the
 * handler and then clears the record, so the getters are meaningful only from inside the handler.
 */
#include "wrapper/NxError.h"

#include <cstring>

struct NxError::Record {
  unsigned code = 0;
  NXERRORLEVEL level = NXERRORLEVEL_0;
  NxObject *object = nullptr;
  char *name = nullptr;
  NxAction *handler = nullptr;
};

NxError::NxError() : d_(new Record) {}

NxError::~NxError() {
  NxDelete(d_->name);
  delete d_;
}

void NxError::Error(unsigned code, NXERRORLEVEL level, NxObject *object, const char *name) {
  d_->code = code;
  d_->level = level;
  d_->object = object;
  NxDelete(d_->name);
  // The name is copied, so the caller's text need not outlive the call.
  d_->name = NxCopyText(name);
  ExecuteErrorHandle();
  ResetError();
}

unsigned NxError::GetErrorCode() const { return d_->code; }
NXERRORLEVEL NxError::GetErrorLevel() const { return d_->level; }
NxObject *NxError::GetErrorObject() const { return d_->object; }
const char *NxError::GetMessageName() const { return d_->name; }

char NxError::SetErrorHandle(NxAction *handler) {
  if (!handler) {
    Error(1, NXERRORLEVEL_4, this, "NxError::SetErrorHandle");
    return 0;
  }
  // The handler is not owned: the destructor leaves it alone, and it must live until it is
  // replaced or reset.
  d_->handler = handler;
  return 1;
}

void NxError::ResetErrorHandle() { d_->handler = nullptr; }

void NxError::ExecuteErrorHandle() {
  if (d_->handler) {
    // A nonzero result means handled. Otherwise the record is rewritten as error 10001 from this
    // object, replacing the original details, before the default action runs.
    if (d_->handler->Execute(d_->object)) return;
    d_->code = 10001;
    d_->level = NXERRORLEVEL_2;
    d_->object = this;
    NxDelete(d_->name);
    d_->name = NxCopyText("NxError::ExecuteErrorHandle");
  }
  DefaultErrorAction();
}

void NxError::ResetError() {
  d_->code = 0;
  d_->level = NXERRORLEVEL_0;
  d_->object = nullptr;
  NxDelete(d_->name);
  d_->name = nullptr;
}

void NxError::DefaultErrorAction() {}
