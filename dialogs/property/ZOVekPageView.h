#pragma once
// The View page: border style and width, foreground and background colours,
// transparency and font of the selected veks, with a sample of the result.
// "Target" boxes choose which properties Apply writes.
#include "dialogs/ZOCommonDialogs.h"
#include "dialogs/property/ZOVekPropertyPage.h"

#include <QRect>

#include <string>

class QPainter;

class QComboBox;
class ZoVekList;

class ZOVekPageView : public ZOVekPropertyPage {
 public:
  explicit ZOVekPageView(QWidget *parent = nullptr);
  void LoadPage(ZoVekList *veks);
  void ApplyPage() override;
  const DWORD *GetHelpIDs() override;
  // Draws the sample on the client rectangle of the sample frame.
  void DrawSample(QPainter &p, QRect r);

  void OnStyleOrWidth();
  void OnForeground();
  void OnBackground();
  void OnTransparent();
  void OnFont();

 protected:
  void DoDataExchange(ZODataExchange *dx) override;
  bool OnInitDialog() override;

 private:
  bool PickColour(pf::COLORREF &colour);
  void Enable(int id, bool on);

  ZoVekList *veks_ = nullptr;
  int style_ = 1;
  int width_ = 0;
  pf::COLORREF desktop_ = 0xC0C0C0;
  pf::COLORREF foreground_ = 0;
  int foregroundPresent_ = FALSE;
  pf::COLORREF background_ = 0xC0C0C0;
  int transparent_ = FALSE;
  std::string fontName_;
  int fontSize_ = 9;
  int fontStyle_ = 0;
  int fontPresent_ = FALSE;
  LOGFONT record_{};
  int lineTarget_ = FALSE, foregroundTarget_ = FALSE, backgroundTarget_ = FALSE, transparencyChanged_ = FALSE,
      fontTarget_ = FALSE;
  QWidget *sample_;
};
