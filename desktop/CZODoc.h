#pragma once
// The desktop's document. Desktops are snapshot files written by the kernel,
// so the document stores nothing; it holds the desktop's title and the OLE
// veks' client items.
#include "platform/objects/clientitem.h"

#include <QObject>

#include <string>

class CZODoc : public QObject, public pf::OleDocument {
 public:
  CZODoc();
  ~CZODoc() override;

  bool OnNewDocument();
  // Asked before the document is discarded; false keeps it.
  bool SaveModified();
  const std::string &GetTitle() const { return title_; }
  void SetTitle(const std::string &title) { title_ = title; }
  // Client items of the OLE veks' objects.
  int ClientItemCount() const { return int(Items().size()); }

 private:
  std::string title_;
};
