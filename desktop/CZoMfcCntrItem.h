#pragma once
// The desktop's client item: an object of an OLE vek, kept in the desktop
// document, placed in the desktop window and telling the vek's view what the
// object does.
#include "platform/objects/clientitem.h"
#include "platform/window/window.h"

#include <QRect>
#include <QSize>

class CZOView;
class ZoVekView;

class CZoMfcCntrItem : public pf::OleClientItem {
 public:
  explicit CZoMfcCntrItem(pf::OleDocument *container);
  ~CZoMfcCntrItem() override;

  // The class name written into object files.
  static constexpr const char *kClassName = "CZoMfcCntrItem";

  void Serialize(pf::ObjectStorage &storage, bool storing, bool *ok) override;
  void OnChange(pf::OleChange change, std::uint32_t param) override;
  QRect OnGetItemPosition() const { return m_rcPosition; }
  bool CanActivate() override { return pf::OleClientItem::CanActivate(); }
  void OnActivate() override;
  bool ConfirmLink(const std::string &path) override;

  // Sends the object's text to the vek, or asks for it once more later.
  void RequestText();

  QRect m_rcPosition;  // desktop window client coordinates
  QSize m_sizeExtent;  // HIMETRIC
  ZoVekView *m_pVekView = nullptr;
  int m_bDataRetry = 0;
  int m_bExtentSet = 0;
};
