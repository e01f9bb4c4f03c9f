#pragma once
// The ActiveX control vek: holds one control of a registered control class,
// live on the desktop in run mode and drawn as its picture in design mode.
// Its five own slots are InsertOCX (the ProgID or caption of a class to
// insert), ClearOCX (removes the control), ChangeData, ProgramText and
// ErrorText (the last failure); the control's properties follow as slots
// (numbers, switches, texts; dates as "YYYY-MM-DD"), then one slot per
// event, which changes to the event's arguments ("1, 0, 12, 5") when the
// control fires it. An empty vek lists the control classes; a double click
// on one inserts it.
#include "desktop/CZOOcxItem.h"
#include "kernel/model/ZoSimpleController.h"
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"

#include <memory>
#include <string>
#include <vector>

class ZoActiveXVek;

class ZoActiveXModel : public ZoSimpleModel {
 public:
  ~ZoActiveXModel() override;
  ZoSimpleModel *copy() override;

  // The control and its slots; false with ErrorText set when it cannot be made.
  bool insert_control(const char *classText);
  void clear_control();
  CZOOcxItem *item() const { return info.pItem; }

  // A property notice or an event of the control.
  void property_changed(ZOOCXPROPERTY *property);
  void event_fired(CZOOcxItem *item);

  // The slots' setters.
  void set_InsertOCX(void *value);
  void set_ClearOCX(void *value);
  void set_ChangeData(void *value);
  void set_ProgramText(void *value);
  void set_ErrorText(void *value);
  void set_control_slot(void *value);

  ZOOCX_INFORMATION info;
  ZoActiveXVek *owner = nullptr;
  // The view is not there yet when a control comes from a file: made at the
  // first drawing.
  std::string pendingImage;
  bool pending = false;
  bool shown = false;

 protected:
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  char set_slot_at(unsigned i, void *value) override;

 private:
  // A control's slot: its value and the table entry it stands for.
  struct Cell {
    std::string name;
    int type = 0;
    double number = 0;
    char boolean = 0;
    char *text = nullptr;
    pf::DISPID dispid = 0;
    pf::VARTYPE vt = 0;
    bool event = false;
  };
  void make_slots();
  void drop_slots();
  void read_property(Cell &cell);
  bool write_property(Cell &cell, void *value);
  Cell *cell_of(unsigned slot);

  char *insert_text = nullptr;
  char *change_data = nullptr;
  char *program_text = nullptr;
  char *error_text = nullptr;
  char clear_command = 0;
  std::vector<std::unique_ptr<Cell>> cells_;
};

class ZoActiveXController : public ZoSimpleController {
 public:
  ~ZoActiveXController() override;

 protected:
  char dbl_click(NxEvent *e) override;
  char event_handler(NxEvent *e) override;
};

class ZoActiveXVek : public ZoSimpleVek {
 public:
  ~ZoActiveXVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  ZoActiveXModel *ocx_model() const;
  // The vek's rectangle in desk-top coordinates.
  ZOOCXRECT position() const;

 protected:
  ZoSimpleVek *basic_copy() override;
  char display() override;
  ZoSimpleModel *default_model() override;
  ZoSimpleController *default_controller() override;
  char release() override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  friend class ZoActiveXController;
};
