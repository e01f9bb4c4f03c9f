#pragma once
// The Option page of the vek property sheet: how an icon, dynamic-load vek
// or anchor is shown (its class icon, its caption or a picture from a file)
// and, for icons, when the content of their vek is loaded. The icon state
// belongs to the desktop view, through which the page reads and writes it.
#include "dialogs/property/ZOVekPropertyPage.h"

#include <string>

class ZoSimpleVek;

class ZOVekPageIcon : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageIcon(QWidget *parent = nullptr);
  void LoadPage(ZoSimpleVek *shown);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;
  // The icon the page shows; a load-timing change puts a new one in its place.
  ZoSimpleVek *Shown() const { return shown_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ZODataExchange *dx) override;

 private:
  void OnDisplay(int display);
  void OnBrowse();
  void OnTiming();
  void EnableBrowse(bool on);

  ZoSimpleVek *shown_ = nullptr;
  int display_ = 0;
  int previousDisplay_ = 0;
  std::string imageFile_;
  int timing_ = 0;
  int imageSet_ = 0;
  int timingChanged_ = 0;
};
