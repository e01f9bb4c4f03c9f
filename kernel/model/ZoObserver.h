#pragma once
// Receives notifications: slot changes of watched slots, and catalogue
// notices when attached to the message catalogue. Implemented outside the
// kernel; the notification is freed by the caller after the call.
class ZoNotification;

class ZoObserver {
 public:
  virtual void notify(ZoNotification *notification) = 0;

 protected:
  ~ZoObserver() = default;
};
