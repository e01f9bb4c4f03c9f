#pragma once
// The icon that stands for an iconified vek; also the base of the anchors and
// of the dynamic-load vek. It draws its vek's class icon, its label or a
// picture; opening it shows its vek again.
#include "kernel/model/ZoInkeyVek.h"

class NxPath;
class NxImage;
class ZoSave;

class ZoIconVek : public ZoInkeyVek {
 public:
  ZoIconVek();
  ~ZoIconVek() override;
  const char *get_class_name() override;
  void iconify() override;
  int get_cursor_type(int x, int y) override;
  void prim_init() override;
  virtual const char *menuLabel();
  // The vek this icon stands for (for a dynamic-load vek, its loaded content).
  virtual ZoSimpleVek *get_vek();
  // Hides the icon and shows its vek again.
  virtual char open_vek();

  // 0 the class icon, 1 the label, 2 the picture.
  int get_display_mode() const { return displayMode_; }
  void set_display_mode(int mode);
  char menu_action(int command) override;
  char connect(ZoSimpleVek *vek, char *slot) override;
  // An update from the icon's datalink parent goes to the vek it stands for.
  void update() override;
  // Loops are those the vek it stands for would close.
  char checkConnectLoop(ZoSimpleVek *vek, char *slot) override;
  char checkConnectLoop(ZoSimpleVek *vek, int kind) override;
  ZoSlot *get_output() override;
  // The picture: an icon file found along the icon or bitmap path, or an
  // image loaded from there; false (with a notice) when neither is found.
  char set_image(const char *name);
  const char *get_picture_name() const { return pictureName_; }
  const char *get_icon_name() const { return iconName_; }
  // Takes the place of another icon or dynamic-load vek (a change of kind).
  void set_vek(ZoIconVek *other);

 protected:
  // The class icon of the class (its library's icon file, else "defaulti").
  void draw_class_icon(const char *className);
  // The picture of display mode 2; false when there is none to draw.
  char draw_picture();
  // Command 102 (icon to dynamic-load vek) and 103 (back to an icon).
  char icon_change(int command);
  // The view, if any, borderless and transparent, asking for the default
  // and focus events.
  void init_icon_view();

  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  ZoSimpleController *default_controller() override;
  char initialize() override;
  char release() override;
  char display() override;
  char tag_entry(ZoTagList *tags) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;

  ZoSimpleVek *vek;

 private:
  char read_fields(ZoSave *save);
  friend class ZoDynamicLoadVek;
  // Destroying a vek clears its icon's reference to it.
  friend class ZoSimpleVek;

  NxPath *iconPath_ = nullptr;
  char *iconName_ = nullptr;
  char *pictureName_ = nullptr;
  int displayMode_ = 0;
  NxImage *picture_ = nullptr;
};

// Opens its icon on a click or the Enter key.
class ZoIconController : public ZoInkeyController {
 protected:
  char button_release(NxEvent *e) override;
  char key_press(NxEvent *e) override;
  char enter_notify(NxEvent *e) override;
  char leave_notify(NxEvent *e) override;
  char event_handler(NxEvent *e) override;
};
