#pragma once
// The document vek: a diagnostic vek that writes a text report about the
// veks selected on its desk top, a tab-separated description of the first
// one's tree and a dump of what the information collector answers.
#include "kernel/Zokheart.h"

#include <string>

class ZoDocData;

class ZoDocumentModel : public ZoSimpleModel {
 public:
  ZoDocumentModel() = default;
  ~ZoDocumentModel() override = default;

  char local_save(NxStorage *storage) override;
  char local_load(NxStorage *storage) override;
  void init_slots() override;
  char initialize() override;
  char release() override;
  ZoSimpleModel *copy() override;

  void set_filename(void *value);
  void set_write(void *value);
  void set_vekname(void *value);
  void set_display(void *value);

  // The report writers, each appending to the report text.
  void printDocument(std::string &out, ZoSimpleVek *vek, int number);
  void child_write(std::string &out, ZoSimpleVek *vek);
  static void printString(std::string &out, const char *text);
  static void printDictionary(std::string &out, ZoDictionary *dictionary);
  static bool kyouyuup(ZoSimpleVek *vek);
  // The collector's answers about the veks collected from the selection.
  static void printCollector(std::string &out, ZoVekList *selection);

  const char *get_filename() const { return filename; }
  const char *get_vekname() const { return vekname; }

 private:
  ZoVekList *get_selects();
  void printIcon(std::string &out, ZoSimpleVek *icon);

  int write_counter = 0;
  char *filename = nullptr;
  char *vekname = nullptr;
};

class ZoDocdataVek : public ZoSimpleVek {
 public:
  ZoDocdataVek() = default;
  ~ZoDocdataVek() override = default;
  const char *get_class_name() override { return "ZoDocdataVek"; }
  const char *get_vek_name() override { return "docdatavek"; }

 protected:
  ZoSimpleVek *basic_copy() override { return new ZoDocdataVek; }
  ZoSimpleVek *single_copy() override { return ZoSimpleVek::single_copy(); }
  ZoSimpleModel *default_model() override { return new ZoDocumentModel; }
  char tag_entry(ZoTagList *tags) override;
};

// Pointers in the report: the whole address in sixteen hexadecimal digits.
std::string DocPointerText(const void *p);
