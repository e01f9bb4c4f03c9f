#pragma once
// The Desktop Properties dialog: the desk top's paste, input and scroll-bar
// modes, the warning at disconnection, bringing a selected vek to the front,
// the run-time title and the background colour. Nothing reaches the desk top
// before SetDtpValue, which the frame calls after OK.
#include "dialogs/ZODialog.h"
#include "platform/draw/dc.h"

#include <string>

class ZODtpProperty : public ZODialog {
 public:
  explicit ZODtpProperty(QWidget *parent);
  const DWORD *GetHelpIDs() override;

  void InitDtpValue();
  void SetDtpValue();
  void DrawSample();
  void OnDesktopColor();

  int PasteMode() const { return pasteMode_; }
  pf::COLORREF Colour() const { return colour_; }

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  int pasteMode_ = 0;
  int inputMode_ = 0;
  int scrollMode_ = 0;
  int unconnectMsg_ = 0;
  int raise_ = 0;
  std::string title_;
  pf::COLORREF colour_ = 0;
  QWidget *sample_ = nullptr;
};
