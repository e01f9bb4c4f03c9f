#pragma once
// Kernel-internal: the outline feedback of move and resize drags, the resize
// limits and the shared invert context, for the controller and the vek.
class ZoSimpleVek;
class NxRectangle;

struct ZoVekDrag {
  static int within_handle(ZoSimpleVek *vek, int x, int y);
  static ZoSimpleVek *group_root(ZoSimpleVek *vek);
  // Draws (or, drawn again, erases) a rectangle on the desk top in invert mode.
  static void draw_outline(NxRectangle *rect);
  static void release_context();
  // Joins the corners of two desk-top rectangles ten times in invert mode,
  // so that the lines flash and vanish.
  static void zoom(const NxRectangle &from, const NxRectangle &to);
  // Erases the vek's outline if one is drawn and marks it not drawn.
  static void erase_outline(ZoSimpleVek *vek);
  static void start_move(ZoSimpleVek *vek, int x, int y);
  static void move_outline(ZoSimpleVek *vek, int x, int y);
  static void start_resize(ZoSimpleVek *vek, int handle);
  static void resize_outline(ZoSimpleVek *vek, int x, int y);
  static void apply_resize(ZoSimpleVek *vek);
  // The first drop after a copy placed from the vek menu records no undo.
  static bool &skip_next_undo();
};
