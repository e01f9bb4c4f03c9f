#pragma once
// The binary image vek: shows a TIFF page or a BMP picture held as a
// ZoBinary in its slot "Binary", at its own size and movable inside the vek
// or stretched to it (slot "Resize"), the TIFF page chosen by "CurrentPage".
// A picture file dropped on the vek is read into the binary and shown.
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"
#include "wrapper/NxObject.h"

#include <cstdint>

class NxColor;
class NxImage;
class NxPath;
class ZoBinary;

// A vek that shows a picture; the binary image vek is its one kind here.
class ZoPictureVek : public ZoSimpleVek {};

// A picture model: the picture, the file it came from, the status of the
// last load and the picture's size when it was loaded.
class ZoPictureModel : public ZoSimpleModel {
 public:
  ~ZoPictureModel() override;

  // The file along the picture path; path receives a new path.
  virtual char locate(char *name, NxPath *&path);
  // Loads the picture into the slot (a new image when it holds none).
  virtual char read_picture(NxImage *&picture, NxPath *path);
  // The other model's picture (a copy), name, status and size.
  virtual char copy_picture(ZoPictureModel *other);

  NxImage *picture = nullptr;
  char *name = nullptr;
  int status = 0;
  unsigned width = 0;
  unsigned height = 0;

 protected:
  char initialize() override;
  char release() override;
};

class ZoBinaryImageModel : public ZoPictureModel {
 public:
  ~ZoBinaryImageModel() override;

  char locate(char *name, NxPath *&path) override;
  char read_picture(NxImage *&picture, NxPath *path) override;
  ZoSimpleModel *copy() override;

  // Reads the dropped file into the binary and shows it.
  char load_dropped(const char *file);

  // The slots' setters.
  void set_binary(void *value);
  void set_resize(void *value);
  void set_current_page(void *value);
  // The binary replaced by an empty one.
  void empty_binary();

  std::int32_t raster_width = 0;
  std::int32_t raster_height = 0;
  std::int32_t page_offset = 0;
  NxColor **palette = nullptr;
  std::int32_t palette_size = 0;
  char start_at_page_offset = 0;
  std::uint16_t page_count = 0;
  char resize = 1;
  double current_page = 1;
  ZoBinary *binary = nullptr;

 protected:
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;

 private:
  friend class ZoBinaryImageVek;
};

class ZoBinaryImageController : public ZoSimpleController {
 public:
  ~ZoBinaryImageController() override;

 protected:
  char event_handler(NxEvent *e) override;
};

class ZoBinaryImageVek : public ZoPictureVek {
 public:
  ~ZoBinaryImageVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;

  // Where the picture's top-left corner lies in the view when not stretched.
  NxPoint image_offset{0, 0};

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  char release() override;
  using ZoSimpleVek::update_view;
  void update_view(int slot) override;
  char pre_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  friend class ZoBinaryImageController;
  ZoBinaryImageModel *image_model() const;
  // Brings the picture to the region's size and draws it at (x, y).
  char draw_picture(int x, int y, unsigned width, unsigned height);
  // The view's inset origin, recorded while the vek moves.
  NxPoint view_position_{0, 0};
};
