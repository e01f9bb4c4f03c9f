#pragma once
// Kernel-internal: the common format's vek record and the sections of the
// base classes, which the tree writer and reader drive.
#include <cstddef>
#include <cstdint>

// A record's own index and the indexes it refers to (parent, shared model,
// icon) are 16-bit signed four-digit fields: records 0 to 32,767. The tree
// writer refuses a larger tree before it writes a record, and a file of more
// records was written with numbers that wrapped.
constexpr std::size_t kCommonRecordLimit = 0x8000;

class ZoSave;
class ZoSimpleVek;
class ZoSimpleModel;

// One record, the class name first; group depths are written relative to
// rootDepth.
char common_record_write(ZoSimpleVek *vek, ZoSave *save, std::int32_t rootDepth);
// The record after its class name; readSoFar holds the count veks of the
// load before this one (for shared models).
char common_record_read(ZoSimpleVek *vek, ZoSave *save, ZoSimpleVek *const *readSoFar, std::size_t count);
// The base vek's class section (the "ZoSimpleVek" labels between the -6 and
// -2 markers).
char common_vek_section_save(ZoSimpleVek *vek, ZoSave *save);
char common_vek_section_load(ZoSimpleVek *vek, ZoSave *save);
// The model's section: the -7 marker, the fields up to -4 (local_load), -3.
char common_model_load(ZoSimpleModel *model, ZoSave *save);
// The base model's own fields up to the -4 marker.
char common_model_fields_load(ZoSimpleModel *model, ZoSave *save);
// "<name>.inf" beside the file: the names that the stream collected, each
// twice, one line each. Nothing when there are none; a failure deletes the
// half-written file and shows ("NxFile", 17).
char common_names_file_write(ZoSave *save, const char *vekFile);
