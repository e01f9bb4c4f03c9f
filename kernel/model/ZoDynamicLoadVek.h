#pragma once
// An icon whose content, the vek tree it stands for, lies in a file of its
// own (a "<n>.dlp" file in the "<name>.dlr" directory beside the main file)
// and is loaded only when the vek is opened.
#include "kernel/model/ZoIconVek.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NxPath;
class NxFile;
class ZoDictionary;
class ZoIdentify;
class ZoVekList;
class ZoSimpleModel;

class ZoDynamicLoadVek : public ZoIconVek {
 public:
  ZoDynamicLoadVek();
  ~ZoDynamicLoadVek() override;
  const char *get_class_name() override;
  const char *get_vek_name() override;
  void prim_init() override;
  char open_vek() override;

  // The content file of the last save: the snapshot's or the vek file's.
  char *get_content_name();
  void set_content_name(char *name);
  const char *get_save_name() const { return saveName_; }
  const char *get_content_class_name() const { return contentClass_; }
  void set_content_class_name(const char *name);
  char get_snapshot_flag() const { return snapshot_; }
  void clear_relation_data();
  // The content as a content file in the directory; false when it could not
  // be written.
  char save_dl_content(ZoSimpleVek *contentRoot, NxPath *directory);

  // The content directory of the file being written, made when missing.
  static NxPath *make_dl_content_directory(NxFile *file);
  // The next content file in the directory.
  static NxPath *new_dl_content_path(NxPath *directory);
  static void reset_content_counter();
  // Records that the content vek (by its index in the content file being
  // written) shares its model with the other vek, of the main file or of an
  // enclosing content, by that vek's relation index (kind "shared").
  void record_dl_relation(ZoSimpleVek *other, ZoSimpleVek *content, const char *kind);

  // The relation list of a dynamic-load save (the veks that content files
  // record relations to) or of a content file just read (its veks in file
  // order), with the relation counter that numbers the veks of a save.
  static void start_dl_relation_list();
  static void add_dl_relation(ZoSimpleVek *vek);
  static char in_dl_relation_list(ZoSimpleVek *vek);
  static void free_dl_relation_list();
  static std::int32_t next_relation_index();
  // Copy, parent, icon, shared-model and relation index of every vek: -1.
  static void reset_save_indexes(ZoVekList *list);
  // A new relation group held by the vek (in place of one it held).
  static ZoVekList *new_relation_group(ZoSimpleVek *head);

 protected:
  ZoSimpleVek *basic_copy() override;
  ZoSimpleVek *single_copy() override;
  char display() override;
  char release() override;
  char tag_entry(ZoTagList *tags) override;
  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;

 private:
  char *contentClass_ = nullptr;
  char *saveName_ = nullptr;
  char *snapName_ = nullptr;
  ZoIdentify *relationId_ = nullptr;
  ZoDictionary *relationInfo_ = nullptr;
  char snapshot_ = 0;

  // The content read from a file joins the models it shared with the veks of
  // the main file again; false when a relation cannot be restored.
  char restore_dl_relations(ZoDynamicLoadVek *copy);
  ZoSimpleVek *find_relation_head(ZoDynamicLoadVek *copy);
  static void take_model(ZoSimpleVek *content, ZoSimpleModel *shared);
};

// The content files of a save are written under temporary names and put in
// place only once the whole save has succeeded: a failed save leaves the
// previous main file and content files as they were.
namespace zodl {
// Content writes are held back while a file save that commits them runs.
void hold();
// Puts the held content files in place (true) or removes them (false).
void release(bool commit);
// Records a written temporary content file and the name it is to take.
void written(const std::string &temporary, const std::string &final);
// The file beside which content goes when the stream written is in memory
// (a snapshot is written whole into memory first); null clears it.
void set_main_file(const char *name);
}  // namespace zodl
