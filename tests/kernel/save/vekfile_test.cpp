// Telling a vek file's format and integer width.
#include "tests/kernel/save/save_support.h"
#include "tests/support/test_util.h"
#include "wrapper/NxPath.h"

#include <fstream>

using namespace zotest;

namespace {

// The check must give both a format code and the integer width it leaves set in ZoSave. The native
// rows begin with a length that counts the closing NUL, nine for "V41 L10S" and eight for "V00
// L20", stored in four or two bytes to match the expected width.
TEST(ZoVekFileCheck, FormatsAndWidthsAsATable) {
  TempDir dir;
  const std::string pad(40, '\0');
  struct Case {
    const char *what;
    std::string bytes;
    int result;
    int width;
  } cases[] = {
      {"current native", le32(9) + std::string("V41 L10S\0", 9) + le32(1) + pad, 1, 4},
      {"16-bit native", le16(9) + std::string("V10 L11S\0", 9) + le16(1) + pad, 1, 2},
      {"16-bit seven-character version", le16(8) + std::string("V00 L20\0", 8) + pad, 1, 2},
      {"common format, whatever follows", "\"Vekmosaicworks CommonFormat!!" + pad, 2, 4},
      {"wrong magic", le32(12) + "NOT A VEK FILE" + pad, 255, 4},
      {"random bytes", std::string("\x13\x37\xde\xad\xbe\xef", 6) + pad, 255, 4},
      {"shorter than the magic", le32(9) + "V41", 255, 4},
      {"empty", "", 255, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.file("f.vek");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the check opens the file.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << c.bytes;
    NxPath path(sysName(name).c_str());
    ZoSave::SetIntegerWidth(c.width == 2 ? 4 : 2);  // the check sets it either way
    // A signed char of -1 would not compare equal to 255; the cast makes it so.
    EXPECT_EQ(static_cast<unsigned char>(check_save_file_mode(&path, 0)), c.result);
    EXPECT_EQ(ZoSave::GetIntegerWidth(), c.width);
  }
  // The width outlives the test, so it is put back to four bytes.
  ZoSave::SetIntegerWidth(4);
  NxPath missing(sysName(dir.file("missing.vek")).c_str());
  EXPECT_EQ(check_save_file_mode(&missing, 0), 0);
  EXPECT_EQ(static_cast<unsigned char>(check_save_file_mode(nullptr, 0)), 255);
}

TEST(ZoVekFileCheck, RuntimeFileType) {
  char *x = runtime_file_type("snp");
  EXPECT_STREQ(x, "xnp");
  FreeString(&x);
  EXPECT_EQ(runtime_file_type(nullptr), nullptr);
}

}  // namespace
