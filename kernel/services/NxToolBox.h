#pragma once
// The choice of a tool-box directory: the sub-directories of a directory
// listed in the host program's dialog "TOOLBOX_DLG", a name of at most eight
// characters typed or picked.

class NxPath;
struct NxToolBoxImpl;

class NxToolBox {
 public:
  // The directory is copied; null lists the current directory.
  explicit NxToolBox(NxPath *directory);
  virtual ~NxToolBox();
  NxToolBox(const NxToolBox &) = delete;
  NxToolBox &operator=(const NxToolBox &) = delete;

  char SetTitle(char *title);
  // True on OK; false on cancel or when the dialog cannot be made.
  char Popup();
  // The chosen tool box: the listed directory with the name as base name.
  NxPath *GetToolBoxName();

 private:
  NxToolBoxImpl *impl;
};
