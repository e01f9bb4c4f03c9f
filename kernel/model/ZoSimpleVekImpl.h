#pragma once
// The private state record of a vek; kernel-internal.
#include "kernel/model/ZoIdentify.h"
#include "kernel/model/ZoVekList.h"
#include "platform/base/types.h"
#include "wrapper/NxRectangle.h"

class ZoSimpleVek;
class ZoIconVek;
class ZoObserver;
struct ZoWatchNode;
struct ZoVirtualNode;

struct ZoSimpleVekImpl {
  explicit ZoSimpleVekImpl(ZoSimpleVek *vek);
  ZoSimpleVekImpl(const ZoSimpleVekImpl &) = delete;
  ZoSimpleVekImpl &operator=(const ZoSimpleVekImpl &) = delete;

  // What every step of a propagation reads comes first, side by side, at the
  // start of the record rather than behind the storage below.
  unsigned char propagation_flags = 0x3f;
  char propagating = 0;
  // Set while the vek's update stores a value: an update that comes back to
  // the vek before that returns has gone round a loop.
  char updating = 0;
  char delete_mark = 0;
  std::int16_t link_level = 0;
  std::int32_t output_index = 0;
  // Stamp of the last propagation chain in which the vek propagated.
  std::uint32_t visited_chain = 0;
  ZoSimpleVek *horizon_vek = nullptr;
  ZoIconVek *icon = nullptr;
  char *slot_name = nullptr;

  // What every vek has from birth to its freeing lives in the record itself
  // rather than in allocations of its own, since a load makes thousands of
  // veks at once; the pointers below point here.
  ZoIdentify identify_storage;
  NxRectangle feedback_storage{-1000, 0, 0, 0};
  ZoVekList owned_storage;
  ZoVekList children_storage;

  ZoSimpleVek *owner;
  char sensitive = 1;
  char *load_path = nullptr;
  char common_format = 0;
  std::int32_t parent_index = -1;
  std::int32_t icon_index = -1;
  std::int32_t shared_model_index = -1;
  ZoIdentify *file_identify = nullptr;
  ZoIdentify *dl_identify = nullptr;
  ZoIdentify *identify = &identify_storage;
  ZoVekList *relation_group = nullptr;
  float ratio_x = 0, ratio_y = 0, ratio_width = 0, ratio_height = 0;
  char iconified = 0;
  NxRectangle *feedback = &feedback_storage;
  ZoVekList *owned_veks = &owned_storage;
  std::int32_t horizon_index = -1;
  std::int32_t grab_x = 0, grab_y = 0;
  std::int32_t copy_index = -1;
  std::int32_t relation_index = -1;
  std::int16_t resize_handle = 7;
  char *own_name = nullptr;
  char *memo = nullptr;
  char paste_mode = 1;
  std::int32_t group_depth = 0;
  std::uint32_t protection = 0;
  std::uint32_t protect_protection = 0;
  std::uint32_t protection2 = 0;
  std::uint32_t protect_protection2 = 0;
  char selected = 0;
  char destroyed = 0;
  // Set while run_destroy works on the vek: a vek reached again through its
  // own icon links is not destroyed a second time inside the first.
  char destroying = 0;
  char protect_propagation = 0;
  ZoObserver *observer = nullptr;
  ZoWatchNode *virtual_slots = nullptr;
  ZoVirtualNode *virtual_backgrounds = nullptr;
  ZoVirtualNode *virtual_foregrounds = nullptr;
  ZoVirtualNode *virtual_fonts = nullptr;
  char *autoconnect_vek_name = nullptr;
  char *autoconnect_own_name = nullptr;
  char *autoconnect_slot_name = nullptr;
  char protect_autoconnect = 0;
  // The redo of a delete ran the subtree's hooks once already.
  char redo_hooks_run = 0;
};
