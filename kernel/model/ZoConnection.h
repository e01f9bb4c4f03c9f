#pragma once
// Kernel-internal entries of the connection commands, for the controller and
// the vek menu.
class ZoSimpleVek;

struct ZoConnection {
  // The dialog-driven connect of a vek on the target: mode 0 to an ancestor
  // (with autoconnect permitted after a drop, not from the menu), 1 a horizon
  // copy, 2 the output slot (which changes nothing).
  static char connect_by_dialog(ZoSimpleVek *target, int x, int y, ZoSimpleVek *vek, char autoconnect, int mode);
  // After the vek was dropped onto a new parent: connect it through the
  // dialog (or its autoconnect settings) when the paste modes ask for it.
  static void connect_after_drop(ZoSimpleVek *vek, int x, int y);
  // Connect to any vek: a horizon copy of the vek on the chosen target.
  static void connect_to_target(ZoSimpleVek *vek, ZoSimpleVek *target);
  // Destroys the vek's horizon copies, asking first when the desk top says so.
  static void delete_horizon_copies(ZoSimpleVek *vek);
  // The vek under the end of a rubber line drawn from the centre of the
  // vek's view to the pointer until the next press of button 1, which is
  // swallowed; null for none.
  static ZoSimpleVek *rubber_line_target(ZoSimpleVek *vek);
  // The vek menu's connection commands (41 to 45); false for others.
  static char menu_command(ZoSimpleVek *vek, int command);
};
