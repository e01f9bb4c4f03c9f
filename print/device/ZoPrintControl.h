#pragma once
// The job of printing on a printer device: the printer's device and graphic
// contexts, the cancel window, the document and its pages, and which veks a
// page shows (the user vek, the selection or all veks).
#include "wrapper/NxDrawableObject.h"

class NxGraphicContext;
class NxRectangle;
class NxView;
class ZoDriverPrintInf;
class ZoPrintDraw;
class ZoPrintInf;
class ZoPrintList;
class ZoSimpleVek;

class ZoPrintControl : public NxDrawableObject {
 public:
  // Status codes of the job's steps.
  enum : int {
    kNoContext = 10, kAbortProc = 11, kSpoolGeneral = 12, kSuccess = 13, kEndDoc = 15, kAbortDoc = 16,
    kOutOfDisk = 17, kOutOfMemory = 18, kAppAbort = 19, kUserAbort = 20, kSpoolOther = 21, kLaterStep = 22,
    kCancelled = 23, kWindow = 24, kBeginDraw = 25, kEndDraw = 26, kOffset = 27, kNoDevice = 28,
  };

  ZoPrintControl(ZoPrintInf *info, ZoPrintList *list, ZoDriverPrintInf *geometry);
  ~ZoPrintControl() override;
  ZoPrintControl(const ZoPrintControl &) = delete;
  ZoPrintControl &operator=(const ZoPrintControl &) = delete;

  // One step (one page): start 1 begins the document, end 4 means more pages
  // follow; from and to are the page numbers the cancel window shows.
  char Print_Control(int start, int end, int from, int to);
  // Prints the vek and its subtree through printer views.
  char Print_Drawing(ZoSimpleVek *vek);

  NxGraphicContext *GetPrintContext();
  ZoPrintDraw *GetPrintDraw();
  NxView *GetPrintSuperView();
  void SetPrintSuperView(NxView *view);

  // The status of the last step, the cancel state (0 running, 2 cancelled by
  // the user) and the cancel window of the running job (null when none).
  static int GetStatus();
  static int GetCancelState();
  static HWND GetCancelWindow();
  // The printer-font flag of the job (ini key ZOPRINTFONT "Yes").
  static char GetPrintFontFlag();
  // The image-failure notice has been shown in this job.
  static char &ImageNoticeShown();
  // The clipped-out flag of the subtree being printed.
  static char &ClippedOut();
  // The vek being drawn is a vertical string vek.
  static char &VerticalStringVek();

 private:
  HDC GetDevice(int *kind) override;

  struct Record;
  int Print_Point();
  int Print_Init();
  int Print_Start(int start);
  int Print_Band();
  int Print_Action();
  int Special_Print();
  int Select_Print();
  int UnSelect_Print();
  void PrintOperation(ZoSimpleVek *vek);
  void ChangeUnSelectVek();
  int Print_End(int end);
  int Print_Close();
  void Print_AllRedraw();
  void Print_Error(int status);
  int Print_CreateWindow(int from, int to, int start);
  void finishStep();
  char fail();

  Record *rec_ = nullptr;
};
