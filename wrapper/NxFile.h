#pragma once
// A file on disk or held in memory.
#include "platform/file/file.h"
#include "wrapper/NxStorage.h"

class NxPath;

enum NXOPENMODE : int {
  NXOPEN_READ = 0,
  NXOPEN_READ_TEXT = 1,
  NXOPEN_CREATE = 2,  // emptied or created; replaces the file when closed
  NXOPEN_CREATE_TEXT = 3,
  NXOPEN_APPEND = 4,
  NXOPEN_APPEND_TEXT = 5,  // a final 0x1A byte is overwritten
  NXOPEN_MEMORY_READ = 6,
  NXOPEN_MEMORY_READ_TEXT = 7,
  NXOPEN_MEMORY_WRITE = 8,
  NXOPEN_MEMORY_WRITE_TEXT = 9,
};

class NxFile : public NxStorage {
 public:
  // A disk file on a copy of the path; nothing is opened.
  explicit NxFile(NxPath *path);
  // An in-memory file holding a copy of size bytes (none for a null buffer).
  NxFile(const char *buffer, std::uint32_t size);
  ~NxFile() override;

  char Open() override;  // Open(NXOPEN_READ)
  char Close() override;
  std::uint32_t Read(void *buffer, std::uint32_t count) override;
  std::uint32_t Write(const void *buffer, std::uint32_t count) override;
  virtual char Open(NXOPENMODE mode);
  virtual char Delete();

  // origin 1 from the current position, 2 from the end, else from the start.
  char Seek(std::int32_t offset, int origin);
  char IsOpen();
  char IsExist();
  std::uint32_t FileLength();
  NxPath *GetNxPath();
  // The in-memory buffer (kept by the file) and its whole size.
  char *GetMemoryFile(std::uint32_t *size);
  char Rename(NxPath *path);
  char CopyFileA(NxPath *path);
  // Closes a file opened to be created without putting it in place of the
  // file of its name, which stays as it was.
  void Discard();

 protected:
  // How a failed open, delete or rename of the named file is reported.
  static unsigned OpenErrorCode(pf::FileError error, const char *name);
  static unsigned DeleteErrorCode(pf::FileError error, const char *name);
  static unsigned RenameErrorCode(pf::FileError error, const char *from, const char *to);

 private:
  NxFile(const NxFile &) = delete;
  NxFile &operator=(const NxFile &) = delete;
  const char *name() const;
  bool inMemoryMode() const;
  struct Record;
  Record *d_;
};
