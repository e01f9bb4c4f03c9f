/*
 * Exercises NxFile on real files in a temporary directory, on memory buffers and on a failing
 * device. A test usually lays down raw bytes through standard streams, works on them through an
 * NxPath and an NxFile, and then compares the raw bytes on disk without going through NxFile.
 * Reported errors are collected by a recorder whose last code is compared right after the failing
 * call, so moving a call changes what the next check sees. Tests that set environment variables
 * reset them at their end, because those are shared by the whole process.
 */
#include "platform/base/text.h"
#include "tests/support/errors.h"
#include "platform/file/file.h"
#include "platform/file/pathmap.h"
#include "tests/support/test_util.h"
#include "wrapper/Zokloom.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using zotest::Errors;

// gtest builds a new fixture object for each test, so files put by one test are not seen by
// another.
class Files : public ::testing::Test {
 protected:
  // NxPath takes the system form of a name, while put and get use the host form from tmp.file
  // directly.
  std::string sys(const std::string &name) const { return pf::toSystemPath(tmp.file(name)); }
  // The temporary stream is destroyed at the end of the statement, so the bytes are on disk before
  // the test opens the file. Binary mode keeps CR, LF and 0x1A as given.
  void put(const std::string &name, const std::string &bytes) {
    std::ofstream(tmp.file(name), std::ios::binary) << bytes;
  }
  // A missing file gives an empty string, the same as an empty file.
  std::string get(const std::string &name) const {
    std::ifstream f(tmp.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Neither reading nor creating opens the name: access denied both times.
  void expectOpenDenied(const std::string &name, const Errors &errors) const {
    NxPath p(sys(name).c_str());
    NxFile f(&p);
    EXPECT_FALSE(f.Open(NXOPEN_READ));
    EXPECT_EQ(errors.last(), 13003u);
    // Creating must fail here in Open, not later in Close, although a created file replaces the
    // old one only when it is closed.
    EXPECT_FALSE(f.Open(NXOPEN_CREATE));
    EXPECT_EQ(errors.last(), 13003u);
  }
  // Hidden entries are listed too, so a leftover temporary with a dot name would show up.
  QStringList entries() const {
    return QDir(QString::fromStdString(tmp.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // Outlives the NxFile objects local to a test body, whose destructors may still write into the
  // directory.
  zotest::TempDir tmp;
};

// Reads at most count bytes and cuts the buffer to the number Read returned. The 0x55 filling
// makes bytes that were counted but not stored visible: they would appear as 'U' in the
// comparison.
std::string readAll(NxFile &f, std::uint32_t count) {
  std::string buf(count, '\x55');
  const std::uint32_t n = f.Read(buf.data(), count);
  buf.resize(n);
  return buf;
}

TEST_F(Files, TextModesTranslateLineEnds) {
  Errors errors;
  put("in.txt", std::string("A\r\nB\x1A", 5));
  NxPath in(sys("in.txt").c_str());
  NxFile r(&in);
  ASSERT_TRUE(r.Open(NXOPEN_READ_TEXT));
  char buf[5];
  // The result counts the 5 bytes taken from the file, not the 3 characters left after CR LF
  // became LF and 0x1A was dropped. The rest of the buffer is zeroed.
  EXPECT_EQ(r.Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\nB\0\0", 5));
  EXPECT_TRUE(r.Close());

  NxPath out(sys("out.txt").c_str());
  NxFile w(&out);
  ASSERT_TRUE(w.Open(NXOPEN_CREATE_TEXT));
  // Write counts the bytes after translation: CR grows to CR LF, so 3 bytes given become 4.
  EXPECT_EQ(w.Write("A\rB", 3), 4u);
  EXPECT_TRUE(w.Close());
  EXPECT_EQ(get("out.txt"), "A\r\nB");
  // Binary modes leave the bytes alone.
  NxFile raw(&in);
  ASSERT_TRUE(raw.Open(NXOPEN_READ));
  EXPECT_EQ(readAll(raw, 10), std::string("A\r\nB\x1A", 5));
  EXPECT_TRUE(errors.codes.empty());
}

TEST_F(Files, AppendModes) {
  put("eof.txt", std::string("ab\x1A", 3));
  put("plain.txt", "ab");
  NxPath eof(sys("eof.txt").c_str()), plain(sys("plain.txt").c_str()), fresh(sys("fresh.txt").c_str());
  {
    NxFile f(&eof);
    ASSERT_TRUE(f.Open(NXOPEN_APPEND_TEXT));
    // Text append drops a closing 0x1A first, so "ab" 0x1A plus "c" becomes "abc". The block ends
    // before the file is checked because the destructor does the closing.
    EXPECT_EQ(f.Write("c", 1), 1u);
  }
  EXPECT_EQ(get("eof.txt"), "abc");
  {
    NxFile f(&plain);
    ASSERT_TRUE(f.Open(NXOPEN_APPEND_TEXT));
    EXPECT_EQ(f.Write("c\r", 2), 3u);
    EXPECT_TRUE(f.Close());
    ASSERT_TRUE(f.Open(NXOPEN_APPEND));
    // Binary append adds 0x1A as plain data, after the CR LF that text mode made from the lone CR:
    // a, b, c, CR, LF, 0x1A are the 6 bytes expected.
    EXPECT_EQ(f.Write("\x1A", 1), 1u);
    EXPECT_TRUE(f.Close());
  }
  EXPECT_EQ(get("plain.txt"), std::string("abc\r\n\x1A", 6));
  {
    NxFile f(&fresh);
    // Appending to a missing file creates it.
    ASSERT_TRUE(f.Open(NXOPEN_APPEND));
    EXPECT_EQ(f.Write("new", 3), 3u);
  }
  EXPECT_EQ(get("fresh.txt"), "new");
}

TEST_F(Files, ByteOrderMarkIsReadAsTextOnlyInTextMode) {
  // "Hi" and U+00FC in UTF-16 with its mark; and binary data that begins alike.
  const std::string utf16("\xFF\xFEH\0i\0\xFC\0", 8);
  put("wide.txt", utf16);
  NxPath wide(sys("wide.txt").c_str());
  NxFile text(&wide);
  ASSERT_TRUE(text.Open(NXOPEN_READ_TEXT));
  char buf[16];
  // The filling proves that Read itself stores the zero after the text: buf[3] would otherwise
  // still be 'x'.
  std::memset(buf, 'x', sizeof buf);
  // For wide text the count is that of the converted characters: 8 bytes less the 2 of the mark
  // are three 16-bit units, giving 3.
  EXPECT_EQ(text.Read(buf, 16), 3u);
  EXPECT_EQ(std::string(buf, 4), std::string("Hi\xFC\0", 4));
  text.Close();

  NxFile binary(&wide);
  ASSERT_TRUE(binary.Open(NXOPEN_READ));
  EXPECT_EQ(readAll(binary, 16), utf16);
  binary.Close();
  NxPath copy(sys("copy.bin").c_str());
  // Copying takes the raw bytes, mark included. The file is closed first, since an open one
  // refuses to be copied.
  EXPECT_TRUE(binary.CopyFileA(&copy));
  EXPECT_EQ(get("copy.bin"), utf16);
}

TEST_F(Files, WideTextBecomesTheJapaneseCodePage) {
  // The variable belongs to the whole process, so the test sets it again at its end and resets the
  // language both times.
  setenv("ZO_LANGUAGE", "jpn", 1);
  pf::resetLanguage();
  // U+65E5 U+672C, one byte of the next character cut off by the count.
  put("jp.txt", std::string("\xFF\xFE\xE5\x65\x2C\x67\x2C\x67", 8));
  NxPath p(sys("jp.txt").c_str());
  NxFile f(&p);
  ASSERT_TRUE(f.Open(NXOPEN_READ_TEXT));
  char buf[8] = {};
  // The file holds three characters of two bytes each in this code page. Five bytes have room for
  // two whole ones, so 4 is returned and the third is held back.
  EXPECT_EQ(f.Read(buf, 5), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("\x93\xFA\x96\x7B\0", 5));
  // The half character is read again, whole, next time.
  EXPECT_EQ(f.Read(buf, 8), 2u);
  EXPECT_EQ(std::string(buf, 2), "\x96\x7B");
  setenv("ZO_LANGUAGE", "enu", 1);
  pf::resetLanguage();
}

TEST_F(Files, MemoryFiles) {
  Errors errors;
  NxFile m(nullptr, 0);
  ASSERT_TRUE(m.Open(NXOPEN_MEMORY_WRITE));
  // Two blocks of 60000 bytes make the total pass 65535, so the buffer has to grow and a 16-bit
  // size would not do.
  std::string block(60000, 'z');
  EXPECT_EQ(m.Write(block.data(), 60000), 60000u);
  // Refilling the block after the first write shows that Write copied the data: byte 0 must still
  // be 'z'.
  block.assign(60000, 'y');
  EXPECT_EQ(m.Write(block.data(), 60000), 60000u);
  std::uint32_t size = 0;
  const char *bytes = m.GetMemoryFile(&size);
  EXPECT_EQ(size, 120000u);
  EXPECT_EQ(bytes[0], 'z');
  EXPECT_EQ(bytes[119999], 'y');
  EXPECT_EQ(m.FileLength(), 120000u);
  EXPECT_TRUE(m.IsOpen());
  EXPECT_TRUE(m.Close());
  // Closing a memory file succeeds but leaves it open.
  EXPECT_TRUE(m.IsOpen());
  EXPECT_TRUE(errors.codes.empty());

  NxFile r("A\r\nB\x1A", 5);
  EXPECT_FALSE(r.IsOpen());
  ASSERT_TRUE(r.Open(NXOPEN_MEMORY_READ_TEXT));
  EXPECT_FALSE(r.Seek(-1, 0));
  EXPECT_EQ(errors.last(), 13010u);
  EXPECT_EQ(errors.names.back(), "NxFile::Seek");
  EXPECT_EQ(r.FileLength(), 5u);
  // In a memory file being read, FileLength gives the bytes left after the position: 5 at the
  // start, 4 after moving on by one.
  EXPECT_TRUE(r.Seek(1, 1));
  EXPECT_EQ(r.FileLength(), 4u);
  // A seek past the end fails and still moves to the end, so nothing is left and the test must
  // rewind before reading.
  EXPECT_FALSE(r.Seek(10, 1));
  EXPECT_EQ(r.FileLength(), 0u);
  EXPECT_TRUE(r.Seek(0, 0));
  char buf[5];
  EXPECT_EQ(r.Read(buf, 5), 5u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\nB\0\0", 5));
  // The first read used up all 5 raw bytes, although only 3 characters came out of them.
  EXPECT_EQ(r.Read(buf, 5), 0u);
  EXPECT_EQ(r.Write("x", 1), 0u);
  EXPECT_EQ(errors.last(), 13001u);
  // Memory writes are never translated.
  NxFile t(nullptr, 0);
  ASSERT_TRUE(t.Open(NXOPEN_MEMORY_WRITE_TEXT));
  EXPECT_EQ(t.Write("a\rb", 3), 3u);
  const char *written = t.GetMemoryFile(&size);
  EXPECT_EQ(std::string(written, size), "a\rb");
  EXPECT_TRUE(t.Delete());
}

TEST_F(Files, ErrorsOfTheModes) {
  Errors errors;
  put("f.txt", "data");
  NxPath p(sys("f.txt").c_str());
  NxFile f(&p);
  // Mode values outside the known range are refused before the file is opened.
  EXPECT_FALSE(f.Open(static_cast<NXOPENMODE>(10)));
  EXPECT_EQ(errors.last(), 13005u);
  EXPECT_FALSE(f.Open(static_cast<NXOPENMODE>(-2)));
  EXPECT_EQ(errors.last(), 13005u);
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(errors.last(), 13005u);
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(errors.last(), 13006u);
  ASSERT_TRUE(f.Open(NXOPEN_APPEND));
  // A second Open is refused and leaves the first one in force: the next Read fails with 13001 for
  // the wrong mode, not with the 13005 of a file that is not open.
  EXPECT_FALSE(f.Open(NXOPEN_READ));
  EXPECT_EQ(errors.last(), 13005u);
  EXPECT_EQ(f.Read(buf, 4), 0u);
  EXPECT_EQ(errors.last(), 13001u);
  EXPECT_EQ(errors.names.back(), "NxFile::Read");
  EXPECT_FALSE(f.Seek(0, 0));
  EXPECT_EQ(errors.last(), 13001u);
  ASSERT_TRUE(f.Close());
  // Open without an argument opens for reading, which is why the following Write is refused.
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.Write("x", 1), 0u);
  EXPECT_EQ(errors.last(), 13001u);
  EXPECT_EQ(errors.names.back(), "NxFile::Write");
  EXPECT_EQ(f.Read(nullptr, 4), 0u);
  EXPECT_EQ(errors.last(), 2u);
  EXPECT_TRUE(f.Seek(-2, 2));
  EXPECT_EQ(readAll(f, 4), "ta");
  // The position is 4 after the read, so this would land at -6, before the start of the file.
  EXPECT_FALSE(f.Seek(-10, 1));
  EXPECT_EQ(errors.last(), 13010u);
  f.Close();
  ASSERT_TRUE(f.Open(NXOPEN_APPEND));
  // A write of no bytes returns 0, as a failed one does, so the number of reports tells the two
  // apart.
  const std::size_t before = errors.codes.size();
  EXPECT_EQ(f.Write("x", 0), 0u);
  EXPECT_EQ(errors.codes.size(), before);
  f.Close();

  NxPath missing(sys("missing.txt").c_str());
  NxFile m(&missing);
  EXPECT_FALSE(m.Open(NXOPEN_READ));
  EXPECT_EQ(errors.last(), 13002u);
  EXPECT_EQ(errors.names.back(), "NxFile::Open");
  EXPECT_FALSE(m.IsOpen());
  NxPath inMissingDir(sys("nodir/x.txt").c_str());
  NxFile d(&inMissingDir);
  EXPECT_FALSE(d.Open(NXOPEN_CREATE));
  EXPECT_EQ(errors.last(), 13002u);

  NxFile none(nullptr);
  EXPECT_EQ(errors.last(), 1u);
  EXPECT_EQ(errors.names.back(), "NxFIle::NxFile");
  EXPECT_EQ(none.GetNxPath(), nullptr);
  EXPECT_FALSE(none.Open(NXOPEN_READ));
  EXPECT_EQ(errors.last(), 13005u);
  EXPECT_EQ(none.FileLength(), 0u);
  EXPECT_EQ(errors.last(), 13016u);
  EXPECT_FALSE(none.Delete());
  EXPECT_EQ(errors.last(), 13008u);
  EXPECT_FALSE(none.IsExist());

  // A directory cannot be opened as a file.
  mkdir(tmp.file("dir").c_str(), 0777);
  expectOpenDenied("dir", errors);
}

TEST_F(Files, DeviceErrors) {
  Errors errors;
  // Points drive R: at a folder that does not exist. Create and Delete must then report 13018, a
  // drive that is not ready, instead of the 13002 of a missing file.
  setenv("ZO_DRIVE_R", tmp.file("unplugged").c_str(), 1);
  NxPath r("R:\\save.vek");
  NxFile f(&r);
  EXPECT_FALSE(f.Open(NXOPEN_CREATE));
  EXPECT_EQ(errors.last(), 13018u);
  EXPECT_FALSE(f.Delete());
  EXPECT_EQ(errors.last(), 13018u);
  unsetenv("ZO_DRIVE_R");

  // On Linux each write to this device fails for lack of space. The check skips this part on
  // systems without it.
  if (access("/dev/full", W_OK) == 0) {
    NxPath full("\\dev\\full");
    NxFile disk(&full);
    ASSERT_TRUE(disk.Open(NXOPEN_APPEND));
    // The error has to come from Write, so the bytes must reach the device before it returns and
    // not wait in a buffer until Close.
    EXPECT_EQ(disk.Write("abc", 3), 0u);
    EXPECT_EQ(errors.last(), 13019u);
    EXPECT_EQ(errors.names.back(), "NxFile::Write");
  }
}

TEST_F(Files, PlatformErrorsMapToTheFileCodes) {
  // The using declarations make the code-mapping functions of NxFile callable from the test by way
  // of the derived type.
  struct Probe : NxFile {
    using NxFile::DeleteErrorCode;
    using NxFile::OpenErrorCode;
    using NxFile::RenameErrorCode;
  };
  using E = pf::FileError;
  EXPECT_EQ(pf::fileErrorFromErrno(EACCES), E::AccessDenied);
  EXPECT_EQ(pf::fileErrorFromErrno(EPERM), E::AccessDenied);
  EXPECT_EQ(pf::fileErrorFromErrno(EROFS), E::WriteProtect);
  EXPECT_EQ(pf::fileErrorFromErrno(ENOSPC), E::DiskFull);
  EXPECT_EQ(pf::fileErrorFromErrno(EDQUOT), E::DiskFull);
  EXPECT_EQ(pf::fileErrorFromErrno(EMFILE), E::TooManyOpenFiles);
  EXPECT_EQ(pf::fileErrorFromErrno(ENOMEDIUM), E::NotReady);
  EXPECT_EQ(pf::fileErrorFromErrno(ENOENT), E::FileNotFound);
  // A name in an existing folder keeps the not-found errors at 13002. On a drive that is not ready
  // they turn into 13018, as checked at the end.
  const std::string name = sys("x");
  // Each row gives one platform error and the codes expected from opening, deleting and renaming.
  // Errors without a code of their own fall back to 13005, 13008 and 13015, in that order.
  const struct {
    E error;
    unsigned open, del, rename;
  } cases[] = {
      {E::FileNotFound, 13002, 13002, 13002},     {E::PathNotFound, 13002, 13002, 13002},
      {E::AccessDenied, 13003, 13003, 13003},     {E::SharingViolation, 13005, 13003, 13015},
      {E::TooManyOpenFiles, 13004, 13008, 13015}, {E::WriteProtect, 13017, 13017, 13017},
      {E::NotReady, 13018, 13018, 13018},         {E::DiskFull, 13019, 13008, 13015},
      {E::AlreadyExists, 13005, 13008, 13015},    {E::General, 13005, 13008, 13015},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Probe::OpenErrorCode(c.error, name.c_str()), c.open) << static_cast<unsigned>(c.error);
    EXPECT_EQ(Probe::DeleteErrorCode(c.error, name.c_str()), c.del) << static_cast<unsigned>(c.error);
    EXPECT_EQ(Probe::RenameErrorCode(c.error, name.c_str(), name.c_str()), c.rename) << static_cast<unsigned>(c.error);
  }
  setenv("ZO_DRIVE_R", tmp.file("unplugged").c_str(), 1);
  EXPECT_EQ(Probe::OpenErrorCode(E::PathNotFound, "R:\\x"), 13018u);
  EXPECT_EQ(Probe::RenameErrorCode(E::FileNotFound, "R:\\x", name.c_str()), 13018u);
  unsetenv("ZO_DRIVE_R");
}

TEST_F(Files, RenameIntoAMissingDirectoryIsNotAMissingSource) {
  Errors errors;
  put("here.txt", "x");
  NxPath from(sys("here.txt").c_str());
  NxFile f(&from);
  NxPath nowhere(sys("no-such-folder\\moved.txt").c_str());
  // The source exists, so the missing target folder is reported as 13017. The 13002 below is kept
  // for a missing source.
  EXPECT_FALSE(f.Rename(&nowhere));
  EXPECT_EQ(errors.last(), 13017u);
  NxPath gone(sys("gone.txt").c_str());
  NxFile g(&gone);
  NxPath target(sys("moved.txt").c_str());
  EXPECT_FALSE(g.Rename(&target));
  EXPECT_EQ(errors.last(), 13002u);
}

TEST_F(Files, AccessDeniedOnARealFile) {
  // The superuser can open a file whose mode is 0, so Open would succeed there.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  Errors errors;
  put("locked.txt", "x");
  chmod(tmp.file("locked.txt").c_str(), 0);
  expectOpenDenied("locked.txt", errors);
}

TEST_F(Files, CreateReplacesTheFileOnlyWhenClosed) {
  Errors errors;
  put("Save.VEK", "old contents");
  // An unusual mode shows that the file put in place on closing takes over the permissions of the
  // old one.
  chmod(tmp.file("Save.VEK").c_str(), 0640);
  NxPath p(sys("save.vek").c_str());
  {
    NxFile f(&p);
    ASSERT_TRUE(f.Open(NXOPEN_CREATE));
    EXPECT_EQ(f.Write("new", 3), 3u);
    EXPECT_EQ(f.FileLength(), 3u);
    EXPECT_TRUE(f.IsExist());
    // Until it is closed, the file on disk is the old one.
    EXPECT_EQ(get("Save.VEK"), "old contents");
    EXPECT_TRUE(f.Seek(0, 0));
    EXPECT_EQ(readAll(f, 8), "new");
    EXPECT_TRUE(f.Close());
  }
  EXPECT_EQ(get("Save.VEK"), "new");
  // One entry means that no temporary is left and that opening as "save.vek" kept the spelling on
  // disk.
  EXPECT_EQ(entries(), QStringList{"Save.VEK"});
  struct stat st;
  ASSERT_EQ(stat(tmp.file("Save.VEK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The destructor closes as well; an abandoned write leaves no temporary.
  {
    NxFile f(&p);
    ASSERT_TRUE(f.Open(NXOPEN_CREATE));
    f.Write("again", 5);
  }
  EXPECT_EQ(get("Save.VEK"), "again");
  {
    NxPath n(sys("new.vek").c_str());
    NxFile f(&n);
    ASSERT_TRUE(f.Open(NXOPEN_CREATE));
    f.Write("n", 1);
    // Deleting while the new file is still open drops what was written: neither new.vek nor a
    // temporary may remain.
    EXPECT_TRUE(f.Delete());
  }
  EXPECT_EQ(entries(), QStringList{"Save.VEK"});
  EXPECT_TRUE(errors.codes.empty());
}

TEST_F(Files, CopyDeleteAndRename) {
  Errors errors;
  std::string big;
  // Since 7 is odd, the bytes run through all 256 values, among them 0, CR and 0x1A, so a text
  // translation during the copy would show.
  for (int i = 0; i < 100000; ++i) big += static_cast<char>(i * 7);
  put("big.bin", big);
  put("other.txt", "other");
  NxPath src(sys("BIG.bin").c_str()), dst(sys("copy.bin").c_str()), other(sys("other.txt").c_str());
  NxFile f(&src);
  EXPECT_TRUE(f.IsExist());
  EXPECT_EQ(f.FileLength(), 100000u);
  EXPECT_TRUE(f.CopyFileA(&dst));
  EXPECT_EQ(get("copy.bin"), big);
  // An existing target is not overwritten, and both files keep their contents.
  EXPECT_FALSE(f.CopyFileA(&other));
  EXPECT_EQ(errors.last(), 13003u);
  EXPECT_EQ(errors.names.back(), "NxFile::CopyFile");
  EXPECT_EQ(get("other.txt"), "other");
  EXPECT_EQ(get("big.bin"), big);
  put("empty", "");
  NxPath empty(sys("empty").c_str()), emptyCopy(sys("empty2").c_str());
  NxFile e(&empty);
  EXPECT_TRUE(e.CopyFileA(&emptyCopy));
  EXPECT_EQ(get("empty2"), "");

  NxPath renamed(sys("moved.bin").c_str());
  NxFile c(&dst);
  EXPECT_TRUE(c.Rename(&renamed));
  EXPECT_EQ(get("moved.bin"), big);
  // After a rename the object still goes by its old path, so a second rename finds no source.
  EXPECT_FALSE(c.Rename(&renamed));
  EXPECT_EQ(errors.last(), 13002u);
  NxFile m(&renamed);
  EXPECT_FALSE(m.Rename(&other));
  EXPECT_EQ(errors.last(), 13015u);
  EXPECT_EQ(get("other.txt"), "other");
  NxPath upper(sys("MOVED.BIN").c_str());
  // The target differs from the source only in case, so the file found under it is the source
  // itself and must not count as an existing target.
  EXPECT_TRUE(m.Rename(&upper));
  EXPECT_TRUE(entries().contains("MOVED.BIN"));
  EXPECT_FALSE(m.Rename(nullptr));
  EXPECT_EQ(errors.last(), 1u);
  // Names are found without regard to case, so m still names the file.
  EXPECT_TRUE(m.IsExist());
  EXPECT_FALSE(c.CopyFileA(&dst));
  EXPECT_EQ(errors.last(), 13002u);

  NxFile u(&upper);
  EXPECT_TRUE(u.Delete());
  EXPECT_FALSE(u.IsExist());
  EXPECT_FALSE(u.Delete());
  EXPECT_EQ(errors.last(), 13002u);
  mkdir(tmp.file("adir").c_str(), 0777);
  NxPath dir(sys("adir").c_str());
  NxFile d(&dir);
  EXPECT_TRUE(d.IsExist());
  EXPECT_FALSE(d.Delete());
  EXPECT_EQ(errors.last(), 13007u);
  EXPECT_EQ(errors.names.back(), "NxFile::Delete");
  NxFile open(&other);
  ASSERT_TRUE(open.Open());
  // The target was deleted above, so the refusal can only come from the file being open.
  EXPECT_FALSE(open.Rename(&renamed));
  EXPECT_EQ(errors.last(), 13005u);
  EXPECT_FALSE(open.CopyFileA(&renamed));
  EXPECT_EQ(errors.last(), 13005u);
}

}  // namespace
