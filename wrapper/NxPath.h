#pragma once
// File names of the system: device, directories, base name and type, composed
// with backslashes into at most 255 characters; and the directory functions.
#include "wrapper/NxObject.h"

class NxPath : public NxObject {
 public:
  // Parses both texts; each part missing from name is taken from type.
  // Either may be null. Failures report 3585 ("NxPath::NxPath").
  explicit NxPath(const char *name = nullptr, const char *type = nullptr);
  ~NxPath() override;
  NxObject *Copy() override;

  // The composed name, or null when the path has none.
  char *GetNamestring() const;
  char *GetDevice() const;
  // Zero-terminated array of directory names, or null when there are none.
  char **GetDirectory() const;
  char *GetBaseName() const;
  // The type without its dot.
  char *GetType() const;
  // Base name and type.
  char *GetFileNamestring() const;
  char IsAbsolute() const;

  // Directory names end with a null entry.
  char SetDirectory(const char *const *directories);
  char AppendDirectory(const char *const *directories);
  char SetBaseName(const char *text);
  // The type without its dot; an empty text removes the type.
  char SetType(const char *text);

  // Comparisons without regard to case; false when this path lacks the part.
  char EqualPathname(NxPath *path);
  char EqualBaseName(const char *text);
  char EqualType(const char *text);

  // True when the platform accepts the text as a file name (a final "\" or
  // "/" ignored).
  static char check_string(const char *text);
  static char check_pathname(const char *text);

 protected:
  NxPath(const NxPath &other);

 private:
  NxPath &operator=(const NxPath &) = delete;
  struct Record;
  Record *d_;
};

enum NXFILETYPE : int {
  NXFILETYPE_DIRECTORY = 0,
  NXFILETYPE_FILE = 1,
};

char NxDirectoryExist(NxPath *path);
char NxMakeDirectory(NxPath *path);
char NxRemoveDirectory(NxPath *path);
// A new path of the current directory, or null.
NxPath *NxGetCurrentDirectory();
char NxSetCurrentDirectory(NxPath *path);
// A new zero-terminated array of new paths, each the name of one entry of the
// directory of the given kind that matches the pattern; null when none does.
// The caller deletes the paths and the array (delete[]).
NxPath **NxDirectoryContents(NxPath *directory, NxPath *pattern, NXFILETYPE type);
// Wildcard match without regard to case: "*" any run of bytes, "?" any one.
char check_wild_card(const char *name, const char *pattern);
