#pragma once
// The desktop's document. Desktops are snapshot files written by the kernel,
// so the document stores nothing; it holds the desktop's title and would hold
// the embedded objects' client items.
#include <QObject>

#include <string>

class CZODoc : public QObject {
 public:
  CZODoc();
  ~CZODoc() override;

  bool OnNewDocument();
  // Asked before the document is discarded; false keeps it.
  bool SaveModified();
  const std::string &GetTitle() const { return title_; }
  void SetTitle(const std::string &title) { title_ = title; }
  // Client items of embedded objects; none exist on this desktop yet.
  int ClientItemCount() const { return 0; }

 private:
  std::string title_;
};
