#pragma once
// The one-line text vek: a text in a font and colour of its own, edited from
// the keyboard with a text cursor, double-byte characters kept whole. The
// base of the icon vek, whose label it gives.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleVek.h"

class NxFont;
class NxColor;

class ZoInkeyVek : public ZoSimpleVek {
 public:
  ZoInkeyVek();
  ~ZoInkeyVek() override;
  const char *get_class_name() override;
  char set_foreground(NxColor *color) override;
  char set_font(NxFont *font) override;
  NxFont *get_font() override;
  NxColor *get_foreground() override;
  virtual void prim_init();

  char init_vek(int maxLength, int layout, int inputMode, char flag, char underline, char *text);
  // The text, not a copy.
  char *get_string() const { return text_; }
  // Cut to the maximum length and filtered by the input mode; the cursor goes
  // to its end. Null empties the text.
  void set_string(char *text);
  // The first length bytes of source filtered by the input mode, as a new
  // string; the number of bytes kept.
  int mk_string(char **out, int length, char *source);
  void set_underline(char shown);
  // The editor: 0 when the key was taken or ignored, -1 when refused.
  int write_text(unsigned code, char character);
  void updateView(int);
  // Takes the text settings of another text vek.
  void set_vek(ZoInkeyVek *source);
  int get_cursor() const { return cursor_; }
  // The text fields, for the classes built on the text vek to write and
  // read inside their own records.
  char Save(NxStorage *storage);
  char Load(NxStorage *storage);
  int get_max_length() const { return maxLength_; }

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleController *default_controller() override;
  char set_Gproperties(NxGraphicContext *gc) override;
  char release() override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;

 private:
  friend class ZoInkeyController;
  void take_settings(ZoInkeyVek *source);
  void drop_font();
  void insert(const char *bytes, int n);
  void remove(int from, int n);
  int step_back(int at) const;
  int step_forward(int at) const;
  void cursor_clear();
  void redraw();
  int length() const;

  int maxLength_ = 0;
  char *fontName_ = nullptr;
  int fontStyle_ = 0;
  char defaultSize_ = 0;
  NxFont *font_ = nullptr;
  NxColor *foreground_ = nullptr;
  char spare1_ = 0, spare2_ = 0;
  char underline_ = 0;
  int underlineY_ = 0;
  unsigned pending_ = 0;
  int layout_ = 0;
  int inputMode_ = 0;
  char focus_ = 0;
  int fontSize_ = 0;
  int cursor_ = 0;
  char *text_ = nullptr;
  int clickPosition_ = 0;
  std::int16_t textX_ = 0, textY_ = 0;
  int clickX_ = 0, clickY_ = 0;
  char clickPending_ = 0;
};

// Passes keys to the editor and tracks whether the pointer is in the vek.
class ZoInkeyController : public ZoSimpleController {
 public:
  ~ZoInkeyController() override;

 protected:
  char button_press(NxEvent *e) override;
  char key_press(NxEvent *e) override;
  char enter_notify(NxEvent *e) override;
  char leave_notify(NxEvent *e) override;
  // Remembers where a press without Shift or Control fell on the text line.
  void text_press(NxEvent *e);
};
