#pragma once
// The transition-effect vek: shows a saved vek file and reveals it with a
// screen-transition effect each time it is told to redisplay.
#include "kernel/model/ZoSimpleModel.h"
#include "kernel/model/ZoSimpleVek.h"

class ZoVEBaseModel : public ZoSimpleModel {
 public:
  double effectType = 1.0;
  char *loadFile = nullptr;
  double effectSpeed = 5.0;
  char peelFlag = 0;

  ~ZoVEBaseModel() override;
  ZoSimpleModel *copy() override;

  void set_effectType(void *v);
  void set_loadFile(void *v);
  void redisplay(void *);
  void set_effectSpeed(void *v);
  void set_peelFlag(void *v);
  void delete_veks(void *);

 protected:
  friend class ZoVEBaseVek;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
};

class ZoVEBaseVek : public ZoSimpleVek {
 public:
  ZoVEBaseVek() = default;
  ~ZoVEBaseVek() override;

  const char *get_class_name() override;
  const char *get_vek_name() override;
  using ZoSimpleVek::update_view;
  void update_view(int n) override;

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char initialize() override;
  ZoSimpleModel *default_model() override;
  char release() override;
  char pre_userhooks(ZOOPERATIONTYPE op, void *data) override;
  char post_userhooks(ZOOPERATIONTYPE op, void *data) override;
  char tag_entry(ZoTagList *tags) override;

 private:
  ZoVEBaseModel *bmodel() const;
  // The show sequence: load, replace the content, play the effect.
  void show_sequence();

  char load_seen = 0;
};
