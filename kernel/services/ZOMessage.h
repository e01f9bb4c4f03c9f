#pragma once
// The message catalogue and the notices and questions shown from it.
// Messages are named by section and number and kept in one message file per
// language along the message path; the section "primitive" is the kernel's
// own string table. A missing message shows an empty text and never fails.
class ZoSimpleVek;
class ZoObserver;
struct ZOMessageImpl;

class ZOMessage {
 public:
  ZOMessage();
  ~ZOMessage();
  ZOMessage(const ZOMessage &) = delete;
  ZOMessage &operator=(const ZOMessage &) = delete;

  char InitMessage();

  char *getMessage(const char *section, int n, const char *a1 = nullptr, const char *a2 = nullptr,
                   const char *a3 = nullptr);
  char Notice(ZoSimpleVek *vek, const char *section, int n, const char *a1 = nullptr,
              const char *a2 = nullptr, const char *a3 = nullptr);
  char Confirm(ZoSimpleVek *vek, const char *section, int n, const char *a1 = nullptr,
               const char *a2 = nullptr, const char *a3 = nullptr);
  void setRingMyBell(char on);
  char attach(ZoObserver *observer);
  char detach(ZoObserver *observer);

 private:
  char loadMessage();
  void sortMessage();
  char Notice(const char *text);
  char Confirm(const char *text);

  ZOMessageImpl *d;
};

char *GetZOMessage(const char *section, int n);
char *GetZOMessage(const char *section, int n, const char *a1);
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2);
char *GetZOMessage(const char *section, int n, const char *a1, const char *a2, const char *a3);
char ZONotice(const char *section, int n);
char ZONotice(const char *section, int n, const char *a1);
char ZONotice(const char *section, int n, const char *a1, const char *a2);
char ZONotice(const char *section, int n, const char *a1, const char *a2, const char *a3);
char ZONotice(ZoSimpleVek *vek, const char *section, int n);
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1);
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2);
char ZONotice(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3);
char ZOConfirm(const char *section, int n);
char ZOConfirm(const char *section, int n, const char *a1);
char ZOConfirm(const char *section, int n, const char *a1, const char *a2);
char ZOConfirm(const char *section, int n, const char *a1, const char *a2, const char *a3);
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n);
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1);
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2);
char ZOConfirm(ZoSimpleVek *vek, const char *section, int n, const char *a1, const char *a2, const char *a3);
void SetBell(char on);
