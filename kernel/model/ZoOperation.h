#pragma once
// Process-wide state of the work on the desktop that the desk top, the vek
// controllers, the desktop view and the base window share: the operation
// mode, the cursor chosen for the current situation and the frame test.
#include "kernel/model/ZoSimpleController.h"
#include "wrapper/NxView.h"

class NxCursor;
class NxView;

// -1 idle, 0 create, 1 area select, 10 refused, 11 move, 12 copy, 20 place a
// loaded vek.
int &OpMode();

NxCursor *ChangeCursor(int number);
bool SetCursorNormal(NxCursor *cursor);
void ResetCursor();
void ResetCursorEx();
// The wait cursor set directly, and back to the cursor it replaced (the
// arrow when none was saved).
NxCursor *ChangeWaitCursor();
void ResetWaitCursor();
void ChangeVekOperationCursor(ZoSimpleVek *vek, int x, int y, OperateModeType mode);
bool WithInVekFrame(NxView *view, int x, int y);
bool is_visible(NxView *view);

class NxRectangle;
class ZoVekList;

// The class name armed for the next create by dragging (not a copy); null
// when none is armed. The setter keeps a copy; null clears it.
char *GetCreateVekName();
void SetCreateVekName(char *name);

// The veks of the list in the stacking order of the first vek's parent
// view; null when they are not all siblings. The caller deletes the result.
ZoVekList *GetConstantSelectList(ZoVekList *list);
// The veks of the list that have no selected ancestor. New list.
ZoVekList *GetBaseSelectList(ZoVekList *list);
// The topmost selected ancestor of the vek, or the vek itself.
ZoSimpleVek *GetBaseSelect(ZoSimpleVek *vek);

// Places a vek the kernel creates itself in the visible part of the desk by
// the configured create position, and chooses its border.
bool pre_create(ZoSimpleVek *vek, NxRectangle *&rect, unsigned &borderWidth, NXBORDERTYPE &borderType);
// Creates such a vek at the size, placed and bordered by pre_create; one
// that cannot be created is destroyed. True when it was created.
bool create_placed(ZoSimpleVek *vek, unsigned width, unsigned height);
// Places a vek just loaded as a toolbox by the configured toolbox position.
bool post_toolbox_load(ZoSimpleVek *vek);
// Shifts a vek just loaded by the scroll position of the desk top.
bool post_vek_load(ZoSimpleVek *vek);

// The full path of the snapshot last loaded, or null; the snapshot loader
// replaces it and the desk top frees it.
char *&GetSnapFileName();
