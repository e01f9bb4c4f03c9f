#pragma once
// The kernel's desktop: the one base window, holding every vek of the
// desktop, its class manager, its vek manager, the veks waiting for their
// late destruction and the holders of the print objects. Everything reaches
// it through NxGWrap::GetBaseWindow().
#include "platform/base/types.h"
#include "wrapper/NxBaseWindow.h"

#include <string>

class ZoClassManager;
class ZoVekManager;
class ZoVekList;
class ZoSimpleVek;
class ZoPrintInf;
class ZoPrintList;
class ZoPrintControl;
class ZoPSCanvas;
class ZoDriverPrintInf;
class NxStorage;
class NxView;
class NxRectangle;
struct ZoPrintHolder;

class ZoDeskTop : public NxBaseWindow {
 public:
  ZoDeskTop(void *parentWindow, char *title, char runtime);
  ~ZoDeskTop() override;

  int &PasteMode() { return pasteMode_; }
  int &ScrollMode() { return scrollMode_; }
  int &InputMode() { return inputMode_; }
  char &UnconnectMsgMode() { return unconnectMsgMode_; }
  char &RaiseMode() { return raiseMode_; }
  char *&RuntimeTitle() { return runtimeTitle_; }
  char &IsRuntime() { return runtime_; }
  LONG &CurrentMode() { return currentMode_; }
  char &print_mode();

  ZoVekManager *get_vekmanager() { return vekManager_; }
  ZoClassManager *get_classmanager() { return classManager_; }

  static ZoPrintInf *get_printinfo();
  ZoPrintList *get_printlist();
  ZoPSCanvas *get_pscanvas();
  ZoPrintControl *get_printctrl();
  ZoDriverPrintInf *get_drvprtinf();
  char set_drvprtinf(ZoDriverPrintInf *settings);

  char SetStatusBarMessage(char *text);
  void GetAllVekList(ZoVekList **list, ZoSimpleVek *root);

  void pulldown_menu_action(int command);
  int QuitDesktop(char ask);
  void DestroyView();
  // The option's help file on its contents (null keyword) or its keyword
  // search (empty keyword); the option's tool box.
  void open_help_window(const char *option, const char *keyword);
  char load_option_toolbox(const char *option);

  // Direct manipulation for the desktop view: the rubber band, the outlines
  // of selected veks being moved or copied, and what ends them.
  // Coordinates are the window's; the scroll position is added.
  char StartDrawRect(int x, int y);
  char DrawRect(int x, int y);
  char EndDrawRect();
  char StartMoveDrawRects(int x, int y);
  char MoveDrawRects(int x, int y);
  char EndMoveDrawRects();
  char IsVeksOperate(int operation, unsigned modifier);
  ZoSimpleVek *FindVekByPoint(NxView *view, int x, int y);
  // A new list owned by the caller.
  ZoVekList *FindVekByArea(NxView *view, NxRectangle *area);
  void ClearOnDeskTop();
  void CreateVekLoader(char *path);

  // Desktop snapshots: written after asking for a name, or to the named
  // file (type "snp"); read from the named one (the desktop's snapshot
  // command reads it, so it is public), found along the snapshot path.
  char snapshot();
  char snapshot(char *name);
  char Load(char *name);

  // Links the veks a reader delivers, in file order with their saved parent,
  // icon and horizon indexes (already range-checked), into trees on the desk
  // top, connects them and shows them. Veks that cannot be placed are freed
  // and the user is told. False for no veks.
  static char show_loadVek(ZoVekList *loaded, char paste);
  static char show_loadVek_array(ZoSimpleVek **loaded, unsigned count, char paste);
  // The file a snapshot is being read from, for the notices of the read
  // (its veks carry no load path); empty otherwise.
  static const char *ReadingFile() { return readingFile_.c_str(); }

 protected:
  char ButtonDown(NxEvent *e) override;
  char ButtonUp(NxEvent *e) override;
  long DefaultEventHandler(NxEvent *e) override;

 public:
  // The print core hands the desk top the objects of a print run.
  char set_printlist(ZoPrintList *list);
  char set_pscanvas(ZoPSCanvas *canvas);
  char set_printctrl(ZoPrintControl *control);

 private:
  friend class ZoSimpleVek;
  // A print step destroys the pending deletions first.
  friend class ZoPrintControl;

  ZoVekList *getDeleteBuffer() { return deleteBuffer_; }
  ZoVekList *getStructureBuffer() { return structureBuffer_; }
  char *getSavePath() { return savePath_; }
  void AllSelectVek(ZoSimpleVek *vek);
  void purgeDeleteBuffer(bool progress);
  char Save(NxStorage *storage);
  char Load(NxStorage *storage);

  char CreateOperation();
  char LoadVekOperation();
  char AreaSelectOperation();
  char PasteAndConnectOperation(ZoSimpleVek *vek);
  char MoveOperation();
  char CopyOperation();
  void findByArea(NxView *view, NxRectangle *area, ZoVekList *found);

  ZoPrintHolder *print_;
  int pasteMode_ = 1;
  int scrollMode_ = 0;
  int inputMode_;
  char unconnectMsgMode_ = 1;
  char raiseMode_ = 1;
  char *runtimeTitle_ = nullptr;
  char runtime_;
  ZoClassManager *classManager_;
  char savePath_[260] = {};
  LONG currentMode_ = 0;
  static inline std::string readingFile_;
  ZoVekManager *vekManager_;
  ZoVekList *deleteBuffer_;
  ZoVekList *structureBuffer_;
};

// Set while the delete buffer is being emptied.
char &IsVekDeletingFlag();

// A vek of the class, made and shown at the configured create position;
// null when the class, its instance or the creation fails.
ZoSimpleVek *CreateVek(char *className);
