#pragma once
// The frame's helpers for the dialog libraries: placing a dialog over its
// owner, the class-name test and the parent-wrap test of a vek.
class QWidget;
class ZoSimpleVek;

// Centres the dialog on its owner (integer halves of both sizes), then pulls
// it back inside the screen; the size does not change. Nothing without both.
void AdjustTheDialogPosition(QWidget *dialog, QWidget *owner);
// TRUE when the vek's class name begins with the name.
int cmpvek(ZoSimpleVek *vek, const char *name);
// TRUE when the vek has no parent or its area lies wholly inside its
// parent's area.
int IsParentWrap(ZoSimpleVek *vek);

