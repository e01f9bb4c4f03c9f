#pragma once
// The transient overlay through which a transition-effect vek draws its
// effects: it captures the picture of what lies under it (the new content)
// and draws the change from what the window shows in its area to that
// picture with one of 85 effects, pacing itself step by step.
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "platform/draw/dc.h"

#include <cstdint>
#include <random>

class NxRectangle;
namespace pf {
class PacedDrawing;
}

class ZoVEViewModel : public ZoSimpleModel {
 public:
  double draw_x = 0, draw_y = 0, draw_width = 0, draw_height = 0, draw_type = 0, draw_speed = 0;
  char is_clear = 0;

  ~ZoVEViewModel() override;
  ZoSimpleModel *copy() override;

  void set_draw_x(void *v);
  void set_draw_y(void *v);
  void set_draw_width(void *v);
  void set_draw_height(void *v);
  void set_draw_type(void *v);
  void set_draw_speed(void *v);
  void make_image(void *);
  void copy_image(void *);
  void set_is_clear(void *v);

 protected:
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
};

// The rectangles of a random dissolve, drawn in an order that depends only
// on the second the list was reset in.
class ZoVERandomList {
 public:
  struct Node {
    int v[6];  // destination x, y, width, height, source x, y
    Node *next;
    Node *previous;
  };
  ZoVERandomList() = default;
  ~ZoVERandomList() { free_nodes(); }
  ZoVERandomList(const ZoVERandomList &) = delete;
  ZoVERandomList &operator=(const ZoVERandomList &) = delete;

  // Empties the count and seeds the order with the current time in seconds.
  void reset();
  void reset(std::uint32_t seed);
  bool add(int a, int b, int c, int d, int e, int f);
  // A node taken out at random, or null; the caller frees it.
  Node *take_random();
  void free_nodes();
  unsigned count() const { return count_; }

 private:
  unsigned count_ = 0;
  Node *head_ = nullptr;
  Node *tail_ = nullptr;
  std::minstd_rand generator_;
};

class ZoVEViewVek : public ZoSimpleVek {
 public:
  ZoVEViewVek();
  ~ZoVEViewVek() override;

  const char *get_class_name() override;
  const char *get_vek_name() override;
  using ZoSimpleVek::update_view;
  void update_view(int n) override;

  // The area an effect draws in (window coordinates), the window's device
  // context and the new picture's place in the captured image.
  struct Area {
    int X, Y, W, H;
    HDC S;
    int cx, cy;
  };

  // Shared by the effect routines.
  void effect_pause(int arg);
  static void split_steps(int length, int n, int *bounds);
  void set_step_ratios(NxRectangle *area, int base);
  float get_ratio_x() const { return ratio_x; }
  float get_ratio_y() const { return ratio_y; }
  // The effect of the draw type (2 to 86) over the area.
  void run_effect(int type, const Area &a);

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  char release() override;
  char tag_entry(ZoTagList *tags) override;

 private:
  ZoVEViewModel *vmodel() const;
  int speed() const;  // draw_speed truncated
  float speedf() const;
  // One copy of the new picture's rectangle (area coordinates) to the window.
  void copy_new(const Area &a, int x, int y, int w, int h);
  void copy_all(const Area &a) { copy_new(a, 0, 0, a.W, a.H); }
  // The new picture's rectangle at (sx, sy) to (x, y) of the area.
  void copy_new_from(const Area &a, int x, int y, int w, int h, int sx, int sy);
  // The old picture (a memory picture of the area) at (sx, sy) to (x, y).
  void copy_old(const Area &a, HDC old, int x, int y, int w, int h, int sx, int sy);
  // A memory picture of what the area shows now; deleted with pf::deleteDC.
  HDC copy_of_old(const Area &a);
  // Shows what is drawn without waiting (effects paced by repetition).
  void show_step();
  // Shows the area again as one more step, without drawing: for a step that
  // would copy the pixels the window holds already.
  void show_again(const Area &a);
  void paint_rop(const Area &a, int x, int y, int w, int h, std::uint32_t rop);

  // Slides, pushes and wipes.
  void effect_halves(const Area &a, int type);
  void effect_slide_out(const Area &a, int type);
  void effect_slide_diagonal(const Area &a, int type);
  void effect_slide_in(const Area &a, int type);
  void effect_corner_in(const Area &a, int type);
  void effect_strips(const Area &a, int type);
  void effect_line_wipe(const Area &a, int type);
  void effect_strip_by_strip(const Area &a, int type);
  void effect_blinds(const Area &a, int type);
  void effect_push(const Area &a, int type);
  void effect_opposite_push(const Area &a);
  void effect_band_wipe(const Area &a, int type);
  void effect_strip_wipe(const Area &a, int type);
  // Boxes, irises, patterns and random dissolves.
  void effect_box_out(const Area &a);
  void effect_box_in(const Area &a);
  void effect_iris_open(const Area &a);
  void effect_iris_close(const Area &a);
  void effect_checker(const Area &a, int n);
  void effect_sheared(const Area &a, int type);
  void effect_grid_stripes(const Area &a);
  void effect_spiral(const Area &a, int type);
  void effect_interlace(const Area &a);
  void effect_flash(const Area &a, std::uint32_t rop);
  void effect_random_cells(const Area &a, int type);
  void effect_random_lines(const Area &a, int type);
  void effect_corner_box(const Area &a, int type);
  void effect_quadrants(const Area &a, int type);

  char draw_request = 0;
  NxRectangle *captured_rect;
  HDC image = nullptr;
  float ratio_x = 0, ratio_y = 0;
  ZoVERandomList random_;
  pf::PacedDrawing *pacing_ = nullptr;  // while an effect runs
  HDC screen_ = nullptr;
};
