#pragma once
// The five dialogs an inspector frame owns: insert/replace, geometry,
// search, delete and columns. Each object lives as long as its frame and is
// run again for every use, inside the modal bracket.
class CMainFrame;
class QWidget;
class ZoInspNodeList;
class ZoSimpleVek;

class ZoInspDragDialog {
 public:
  explicit ZoInspDragDialog(CMainFrame *owner) : owner_(owner) {}
  // Inserts From as the parent or a child of To, or replaces To by From, as
  // the user chooses; true when the inspected top vek was replaced.
  bool Run(ZoSimpleVek *from, ZoSimpleVek *to);

 private:
  CMainFrame *owner_;
};

class ZoInspResizeReplaceDialog {
 public:
  explicit ZoInspResizeReplaceDialog(CMainFrame *owner) : owner_(owner) {}
  // Position (relative to the parent) and size of the chosen veks.
  void Run(ZoInspNodeList *chosen);

 private:
  CMainFrame *owner_;
};

class ZoInspSearchDialog {
 public:
  explicit ZoInspSearchDialog(CMainFrame *owner) : owner_(owner) {}
  // Selects the rows whose label holds the text asked for.
  void Run(CMainFrame *frame);

 private:
  CMainFrame *owner_;
};

class ZoInspRemoveDialog {
 public:
  explicit ZoInspRemoveDialog(CMainFrame *owner) : owner_(owner) {}
  // Asks, then destroys the chosen veks that may be deleted.
  void Run(ZoInspNodeList *chosen, CMainFrame *frame);

 private:
  CMainFrame *owner_;
};

class ZoInspConstDialog {
 public:
  explicit ZoInspConstDialog(CMainFrame *owner) : owner_(owner) {}
  // The column kinds shown after the label.
  void Run();

 private:
  CMainFrame *owner_;
};
