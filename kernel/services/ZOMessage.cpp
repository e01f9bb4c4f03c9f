#include "kernel/services/ZOMessage.h"

#include "kernel/model/ZoObserver.h"
#include "kernel/model/ZoString.h"
#include "kernel/services/ZoMain.h"
#include "kernel/services/ZoNotification.h"

struct ZOMessageImpl {
  char *current = nullptr;
  char bell = 0;
  ZoObserver *observer = nullptr;
};

ZOMessage::ZOMessage() : d(new ZOMessageImpl) {}

ZOMessage::~ZOMessage() {
  FreeString(&d->current);
  delete d;
}

char *ZOMessage::getMessage(const char *, int, const char *, const char *, const char *) {
  // No message file is read yet, so nothing is found.
  FreeString(&d->current);
  return nullptr;
}

char ZOMessage::Notice(ZoSimpleVek *, const char *section, int n, const char *a1, const char *a2,
                       const char *a3) {
  const char *text = getMessage(section, n, a1, a2, a3);
  return Notice(text ? text : "");
}

char ZOMessage::Confirm(ZoSimpleVek *, const char *section, int n, const char *a1, const char *a2,
                        const char *a3) {
  const char *text = getMessage(section, n, a1, a2, a3);
  return Confirm(text ? text : "");
}

char ZOMessage::Notice(const char *text) {
  if (!text) return 0;
  if (d->observer) {
    ZoErrorMessage message(text);
    d->observer->notify(&message);
  }
  return 1;
}

char ZOMessage::Confirm(const char *text) {
  if (!text) return 0;
  if (d->observer) {
    ZoErrorMessage message(text);
    d->observer->notify(&message);
  }
  return 0;
}

void ZOMessage::setRingMyBell(char on) { d->bell = on; }

char ZOMessage::attach(ZoObserver *observer) {
  if (d->observer) return 0;
  d->observer = observer;
  return 1;
}

char ZOMessage::detach(ZoObserver *observer) {
  if (!observer || d->observer != observer) return 0;
  d->observer = nullptr;
  return 1;
}

namespace {
char *lookup(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  ZOMessage *catalogue = Get_ErrMsg();
  return section && catalogue ? catalogue->getMessage(section, n, a1, a2, a3) : nullptr;
}

char notice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  ZOMessage *catalogue = Get_ErrMsg();
  if (catalogue) {
    catalogue->Notice(vek, section, n, a1, a2, a3);
    catalogue->setRingMyBell(0);
  }
  return 1;
}

char confirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  ZOMessage *catalogue = Get_ErrMsg();
  if (!catalogue) return 0;
  const char answer = catalogue->Confirm(vek, section, n, a1, a2, a3);
  catalogue->setRingMyBell(0);
  return answer;
}
}  // namespace

char *GetZOMessage(const char *section, int n) { return lookup(section, n, nullptr, nullptr, nullptr); }
char *GetZOMessage(const char *section, int n, const char *a1) {
  return a1 ? lookup(section, n, a1, nullptr, nullptr) : nullptr;
}
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2) {
  return a1 && a2 ? lookup(section, n, a1, a2, nullptr) : nullptr;
}
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return a1 && a2 && a3 ? lookup(section, n, a1, a2, a3) : nullptr;
}

char ZONotice(const char *section, int n) { return ZONotice(nullptr, section, n); }
char ZONotice(const char *section, int n, const char *a1) { return ZONotice(nullptr, section, n, a1); }
char ZONotice(const char *section, int n, const char *a1, const char *a2) {
  return ZONotice(nullptr, section, n, a1, a2);
}
char ZONotice(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return ZONotice(nullptr, section, n, a1, a2, a3);
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n) {
  return section ? notice(vek, section, n, nullptr, nullptr, nullptr) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1) {
  return section && a1 ? notice(vek, section, n, a1, nullptr, nullptr) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2) {
  return section && a1 && a2 ? notice(vek, section, n, a1, a2, nullptr) : 0;
}
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return section && a1 && a2 && a3 ? notice(vek, section, n, a1, a2, a3) : 0;
}

char ZOConfirm(const char *section, int n) { return confirm(nullptr, section, n, nullptr, nullptr, nullptr); }
char ZOConfirm(const char *section, int n, const char *a1) { return confirm(nullptr, section, n, a1, nullptr, nullptr); }
char ZOConfirm(const char *section, int n, const char *a1, const char *a2) {
  return confirm(nullptr, section, n, a1, a2, nullptr);
}
char ZOConfirm(const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return confirm(nullptr, section, n, a1, a2, a3);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n) { return confirm(vek, section, n, nullptr, nullptr, nullptr); }
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1) {
  return confirm(vek, section, n, a1, nullptr, nullptr);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2) {
  return confirm(vek, section, n, a1, a2, nullptr);
}
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3) {
  return confirm(vek, section, n, a1, a2, a3);
}

void SetBell(char on) {
  if (ZOMessage *catalogue = Get_ErrMsg()) catalogue->setRingMyBell(on);
}
