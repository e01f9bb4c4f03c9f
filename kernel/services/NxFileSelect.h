#pragma once
// The kernel's file selection: the desktop library's file dialog, shown from
// a record that the kernel fills, with the name and extension checks of
// CheckInput that keep the dialog open on a refused name.
#include "platform/base/types.h"

class NxPath;
struct NxFileSelectImpl;

// The selection record, one process-wide instance cleared before each use,
// filled by the kernel and read and filled in by GetSelectFileName.
struct tagOPENFILENAME_INFO {
  HWND owner = nullptr;
  int filterIndex = 1;
  unsigned flags = 0;
  // Pairs of description and pattern separated by '|', ended by "||".
  char filter[513] = {};
  // The initial file name on entry, the chosen name on return.
  char file[261] = {};
  char fileTitle[261] = {};
  char bothVekFormats = 0;
  char commonPreselected = 0;
  void *instance = nullptr;
  const char *templateName = nullptr;
  const char *title = nullptr;
  const char *filterName = nullptr;
  const char *directory = nullptr;  // without a trailing backslash
  char dirFixed = 0, nameFixed = 0, extFixed = 0;
  void *hook = nullptr;
};

// Runs the file dialog of the record (desktop library); false on cancel or
// without a desktop view.
char GetSelectFileName(tagOPENFILENAME_INFO *info);

class NxFileSelect {
 public:
  NxFileSelect();
  virtual ~NxFileSelect();
  NxFileSelect(const NxFileSelect &) = delete;
  NxFileSelect &operator=(const NxFileSelect &) = delete;

  // Each copies its argument; false for null.
  char SetTitle(char *title);
  char SetName(char *filterName);
  char SetInput(char *input);
  char SetFilename(NxPath *file);
  char SetPath(NxPath *directory);
  void SetDirFix(char on);
  void SetNameFix(char on);
  void SetExtFix(char on);

  NxPath *GetFilename();
  NxPath *GetPath();
  char *GetInput();
  char *GetTitle();
  char *GetName();
  char GetDirFix();
  char GetNameFix();
  char GetExtFix();

  // True when a file was chosen: it becomes the file, its directory the path.
  virtual char Popup(char *initial);

 private:
  NxFileSelectImpl *impl;
};

char CheckInput(char *name, char *filters, char dirFixed, char nameFixed, char extFixed);
// The owner window of the file selection; answers the previous one.
HWND NxSetFstParent(HWND parent);
// Non-zero: always the generic filter. Answers the previous mode.
int NxSetFstUseMode(int mode);
// The record of the last selection.
tagOPENFILENAME_INFO *NxFileSelectRecord();

// The selection that ZOInitialize makes and the desk top's snapshot command
// uses; freed by ZORelease.
NxFileSelect *ZoSharedFileSelect();
void ZoReleaseSharedFileSelect();
