#pragma once
// Item writers for the save stream: one tagged item of the kernel's format,
// read back with the kernel's item reader. In compact mode a value equal to
// its default is left out; the readers keep the default for a missing item.
class ZoDictionary;
class ZoSave;

char IntWrite(int value, int defaultValue, int tag, char compact, ZoSave *save);
char StringWrite(char *value, char *defaultValue, int tag, char compact, ZoSave *save);
char DictionaryWrite(ZoDictionary *value, ZoDictionary *defaultValue, int tag, char compact, ZoSave *save);
