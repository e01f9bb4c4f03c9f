#pragma once
// Notifications that take the place of notices and slot-change messages when
// an observer is attached.
class ZoNotification {
 public:
  virtual ~ZoNotification();
  virtual int kind() = 0;
};

// A catalogue notice; the text is borrowed for the duration of the call.
class ZoErrorMessage : public ZoNotification {
 public:
  explicit ZoErrorMessage(const char *text) : text_(text) {}
  ~ZoErrorMessage() override;
  int kind() override;
  const char *get_message() const { return text_; }

 private:
  const char *text_;
};

// A watched slot changed; carries the virtual slot name that matched.
class ZoSlotChanged : public ZoNotification {
 public:
  explicit ZoSlotChanged(void *userData) : userData_(userData) {}
  ~ZoSlotChanged() override;
  int kind() override;
  void *get_user_data() const { return userData_; }

 private:
  void *userData_;
};
