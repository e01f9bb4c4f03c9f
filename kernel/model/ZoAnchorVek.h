#pragma once
// Anchors: small icon-like veks that open what they stand for. An anchor
// brings one particular vek back (opening the icons in its way, or loading
// it again from its file); a system anchor makes a new vek of a class, or a
// new copy of a vek file, each time it is opened.
#include "kernel/model/ZoIconVek.h"

class ZoIdentify;

class ZoAnchorVek : public ZoIconVek {
 public:
  ZoAnchorVek();
  ~ZoAnchorVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  char connect(ZoSimpleVek *vek, char *slot) override;
  ZoSlot *get_output() override;
  const char *menuLabel() override;
  ZoSimpleVek *get_vek() override;
  char open_vek() override;

  // Makes the anchor stand for the vek: its identity, file and class.
  void set_target(ZoSimpleVek *target);
  const ZoIdentify *get_target_identity() const { return target_; }
  const char *get_file_name() const { return fileName_; }
  const char *get_target_class_name() const { return className_; }

 protected:
  ZoSimpleVek *basic_copy() override;
  char initialize() override;
  char release() override;
  char display() override;
  char tag_entry(ZoTagList *tags) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;

  ZoIdentify *target_ = nullptr;
  char *fileName_ = nullptr;
  char *className_ = nullptr;
};

class ZoSysAnchorVek : public ZoAnchorVek {
 public:
  ZoSysAnchorVek();
  ~ZoSysAnchorVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  char post_userhooks(ZOOPERATIONTYPE code, void *argument) override;
  char open_vek() override;

  // A vek file (native or common) or a vek library ("dll") as the source.
  char set_source(NxPath *path);
  void set_target(NxPath *path);
  void set_target_vek(ZoSimpleVek *vek);
  const char *get_anchor_vek_name() const { return vekName_; }

 protected:
  ZoSimpleVek *basic_copy() override;
  char initialize() override;
  ZoSimpleController *default_controller() override;
  char release() override;
  char tag_entry(ZoTagList *tags) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;

 private:
  friend class ZoSysAnchorController;
  char *vekName_ = nullptr;
  char statusShown_ = 0;
};

// Shows the anchor's name in the status bar while it is pressed, opens it on
// release.
class ZoSysAnchorController : public ZoIconController {
 protected:
  char button_press(NxEvent *e) override;
  char button_release(NxEvent *e) override;
};
