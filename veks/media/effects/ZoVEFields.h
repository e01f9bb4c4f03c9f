#pragma once
// The saved fields of the two effect models, written and read the same way:
// under the model's table of names, each field one tagged item, closed by
// the end markers of the model's level.
#include "kernel/model/ZoSimpleModel.h"

class ZoSave;

struct ZoVEField {
  int tag;
  int type;  // ZO_NUMBER, ZO_STRING (a char* owned by the model) or ZO_BOOLEAN
  void *field;
};

char ZoVEWriteFields(ZoSave *save, char *table, const ZoVEField *fields, int n);
// Reads until the end marker; unknown tags are read and dropped, the slot
// breaks the common format keeps with the fields are set on the model.
char ZoVEReadFields(ZoSimpleModel *model, ZoSave *save, char *table, const ZoVEField *fields, int n);
