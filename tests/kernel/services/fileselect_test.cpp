// The kernel's file selection: the name checks that keep the dialog open,
// and the record that the file dialog is shown from.
#include "kernel/services/NxFileSelect.h"
#include "tests/kernel/services/kernel_support.h"
#include "tests/kernel/services/support.h"
#include "wrapper/NxPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(NxFileSelect, CheckInputByNameAndExtension) {
  struct Case {
    const char *name, *filters;
    char dirFixed, nameFixed, extFixed, accepted;
  } cases[] = {
      {"a.vek;b.pcf", "*.vek;*.pcf", 0, 0, 1, 1},
      {"a.txt", "*.vek", 0, 0, 1, 0},
      {"a.txt", "*.vek", 0, 0, 0, 1},            // nothing fixed
      {"dir\\a.vek", "*.vek", 1, 0, 0, 0},       // a directory part with the directory fixed
      {"c:a.vek", "*.vek", 1, 0, 0, 0},
      {"", "*.vek", 1, 1, 1, 1},                 // an empty name is accepted
      {"noext", "*.", 0, 0, 1, 1},
      {"has.ext", "*.", 0, 0, 1, 0},
      {"anything.xyz", "*.*", 0, 0, 1, 1},
      {"toolbox.tbx", "toolbox.*", 0, 1, 0, 1},
      {"other.tbx", "toolbox.*", 0, 1, 0, 0},
      {"A.VEK", "*.vek", 0, 0, 1, 1},            // without regard to case
      {"a.vek;b.txt", "*.vek\n*.pcf", 0, 0, 1, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CheckInput(const_cast<char *>(c.name), const_cast<char *>(c.filters), c.dirFixed, c.nameFixed,
                         c.extFixed),
              c.accepted)
        << c.name << " / " << c.filters;
}

TEST(NxFileSelect, TheRecordCarriesFiltersDirectoryAndTheCheckedInitialName) {
  zotest::KernelFixture k;
  NxFileSelect select;
  char vek[] = "*.vek";
  select.SetName(vek);
  select.SetExtFix(1);
  NxPath dir("C:\\work\\");
  select.SetPath(&dir);
  zotest::FrameCalls::fileChosen.clear();
  char initial[] = "a.txt";
  EXPECT_FALSE(select.Popup(initial));  // cancelled
  tagOPENFILENAME_INFO *r = NxFileSelectRecord();
  EXPECT_STREQ(r->file, "");  // refused by the extension check
  EXPECT_STREQ(r->filter, "Vek Files (*.vek)|*.vek|All Files (*.*)|*.*||");
  EXPECT_EQ(r->filterIndex, 1);
  EXPECT_STREQ(r->directory, "C:\\work");
  char good[] = "b.vek";
  zotest::FrameCalls::fileChosen = "C:\\work\\sub\\chosen.vek";
  ASSERT_TRUE(select.Popup(good));
  EXPECT_STREQ(NxFileSelectRecord()->file, "C:\\work\\sub\\chosen.vek");
  EXPECT_STREQ(select.GetFilename()->GetNamestring(), "C:\\work\\sub\\chosen.vek");
  EXPECT_STREQ(select.GetPath()->GetNamestring(), "C:\\work\\sub\\");
  zotest::FrameCalls::fileChosen.clear();
  // Bitmaps start on their second pair; other names get a search pair, and
  // the all-files pair only when neither name nor extension is fixed.
  char bmp[] = "*.bmp";
  select.SetName(bmp);
  select.Popup(nullptr);
  EXPECT_EQ(NxFileSelectRecord()->filterIndex, 2);
  char other[] = "*.tbx";
  select.SetName(other);
  select.SetInput(other);
  select.Popup(nullptr);
  EXPECT_STREQ(NxFileSelectRecord()->filter, "Search File (*.tbx)|*.tbx||");
  select.SetExtFix(0);
  select.Popup(nullptr);
  EXPECT_STREQ(NxFileSelectRecord()->filter, "Search File (*.tbx)|*.tbx|All Files (*.*)|*.*||");
}

}  // namespace
