// A control widget library: a label whose error text is a property and
// whose signal has the same name, for the ActiveX control vek's test.
#include <QLabel>

#include <cstring>

class ErrorLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString errorText READ errorText WRITE setErrorText NOTIFY ErrorText)

 public:
  using QLabel::QLabel;
  QString errorText() const { return error_; }
  void setErrorText(const QString &text) {
    if (text == error_) return;
    error_ = text;
    setText(text);
    emit ErrorText(text);
  }

 signals:
  void ErrorText(const QString &text);

 private:
  QString error_;
};

extern "C" QWidget *ZoCreateControlWidget(const char *name, QWidget *parent) {
  return name && std::strcmp(name, "ErrorLabel") == 0 ? new ErrorLabel(parent) : nullptr;
}

#include "widget.moc"
