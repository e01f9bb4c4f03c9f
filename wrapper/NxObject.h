#pragma once
// Roots of the wrapper: the root object, the layer base with the process-wide
// statics, points, actions and the one allocator of the process.
#include "platform/base/types.h"

class NxError;
class NxBaseWindow;

class NxObject {
 public:
  virtual ~NxObject();
  virtual NxObject *Copy();
  static NxError *GetErrorInstance();

 protected:
  static NxError *errorInstance;
};

class NxGWrap : public NxObject {
 public:
  static NxBaseWindow *GetBaseWindow();
  static HWND GetBaseWindowHandle();
  static HINSTANCE GetApplicationHandle();
  static void SetBaseWindow(NxBaseWindow *window);
  static void SetBaseWindowHandle(HWND window);
  static void SetApplicationHandle(HINSTANCE instance);

 private:
  static NxBaseWindow *baseWindow;
  static HWND hBaseWindow;
  static HINSTANCE hBaseInstance;
};

class NxPoint {
 public:
  NxPoint();
  NxPoint(std::int32_t x, std::int32_t y);
  NxPoint(const NxPoint &other);
  virtual ~NxPoint();
  NxPoint &operator=(const NxPoint &other);
  std::int32_t &X() { return x_; }
  std::int32_t &Y() { return y_; }

 private:
  std::int32_t x_;
  std::int32_t y_;
};

class NxAction : public NxObject {
 public:
  NxAction();
  NxAction(void *receiver, void *userData);
  NxAction(const NxAction &other);
  NxAction &operator=(const NxAction &other);
  ~NxAction() override;
  NxObject *Copy() override;
  virtual char Execute(void *argument) = 0;

  void *GetReceiver() const { return receiver_; }
  void *GetUserData() const { return userData_; }
  void *&Spare() { return spare_; }

 protected:
  void *receiver_;
  void *userData_;
  void *spare_;
};

// The process's one heap: every library's global operator new and delete
// forward here, so an object may be freed by another library than its maker.
void *NxNew(unsigned size);
void NxDelete(void *p);
// A copy of the text on that heap (freed with NxDelete); null for null.
char *NxCopyText(const char *text);

// The wrapper library's own module handle (its string table and icons).
HINSTANCE GetWrapperResourceHandle();

// The kernel's out-of-memory handler; lives in the kernel library.
int ZOMemoryErrorHandle_(unsigned size);
