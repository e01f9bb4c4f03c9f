/*
 * Runs the kernel environment's option analysis on chosen words, settings and registered
 * directories, then checks the paths, switches and notices that come out. A test builds a
 * KernelFixture, fills FrameCalls, and then calls setUp, which puts -ZODIR with the fixture's home
 * before the words unless told not to. That order matters, because the fixture's constructor
 * clears the settings and the install directory. Notices reach the fixture's observer, so a
 * refused word can be checked by its text.
 */
#include "tests/kernel/services/kernel_support.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using zotest::FrameCalls;
using zotest::KernelFixture;
using zotest::names;

TEST(ZoEnvironment, CommandLineWinsOverTheSettingsWhichWinOverTheDefaults) {
  struct Case {
    const char *option;  // null: not given
    const char *setting;  // null: not set
    const char *expected;  // relative to the home; "*" for the default list
  };
  const Case cases[] = {
      {"cmd", "ini", "cmd"},
      {nullptr, "ini", "ini"},
      {nullptr, nullptr, "*"},
      {"cmd", nullptr, "cmd"},
  };
  for (const Case &c : cases) {
    // A new fixture for each case, so that a setting written for one case cannot decide the next.
    KernelFixture k;
    QDir(QString::fromStdString(k.home.path())).mkpath("usr/saveveks");
    // Both directories must exist before setUp, since a default whose sub-directory is missing
    // falls back to the home.
    QDir(QString::fromStdString(k.home.path())).mkpath("system/veklib");
    const std::string home = k.homeDir();
    if (c.setting) FrameCalls::ini["Vekmosaicworks/ZOLOADPATH"] = home + c.setting;
    std::vector<std::string> words;
    if (c.option) words = {"-ZOLOADPATH", home + c.option};
    ASSERT_TRUE(k.setUp(words));
    const std::vector<std::string> got = names(k.env()->GetZOLOADPATH());
    if (std::string(c.expected) == "*") {
      // The default: the sub-directory alone, which exists; every default
      // names it with the system's separator.
      EXPECT_EQ(got, (std::vector<std::string>{home + "usr\\saveveks\\"}));
      EXPECT_EQ(names(k.env()->GetZOVEKLIBPATH()), std::vector<std::string>{home + "system\\veklib\\"});
      // A default whose sub-directory is missing is the home alone.
      EXPECT_EQ(names(k.env()->GetZOICONPATH()), std::vector<std::string>{home});
    } else {
      // Neither "cmd" nor "ini" was created on the disk: a path given explicitly is kept even so,
      // and gains a closing separator.
      EXPECT_EQ(got, std::vector<std::string>{home + c.expected + "\\"}) << c.expected;
    }
  }
}

TEST(ZoEnvironment, InstallDirectoryFromOptionThenRegistrationElseRefused) {
  {
    KernelFixture k;
    FrameCalls::installDirectory = zotest::systemPath(k.home.path());
    ASSERT_TRUE(k.setUp({}, false));
    EXPECT_EQ(std::string(k.env()->GetZODIR()), k.homeDir());
  }
  {
    KernelFixture k;
    zotest::TempDir other;
    FrameCalls::installDirectory = zotest::systemPath(other.path());
    // Both sources are present here, and -ZODIR wins over the registered directory.
    ASSERT_TRUE(k.setUp({}));
    EXPECT_EQ(std::string(k.env()->GetZODIR()), k.homeDir());
  }
  {
    // A directory named in POSIX form exists on the disk but is no system
    // path: refused as the path lists would refuse it.
    KernelFixture k;
    EXPECT_FALSE(k.setUp({"-ZODIR", k.home.path()}, false));
    // Stops the test before texts[0] is read from an empty list.
    ASSERT_EQ(k.notices.texts.size(), 1u);
    EXPECT_EQ(k.notices.texts[0],
              "Could not find an environment variable for ZO :" + k.home.path() + "\\. \n\nExiting ZO");
  }
  {
    // Nothing known: the text "ZODIR", which is no directory.
    KernelFixture k;
    EXPECT_FALSE(k.setUp({}, false));
    ASSERT_EQ(k.notices.texts.size(), 1u);
    EXPECT_EQ(k.notices.texts[0], "Could not find an environment variable for ZO :ZODIR. \n\nExiting ZO");
    // After the refusal no load path list has been built.
    EXPECT_EQ(k.env()->GetZOLOADPATH(), nullptr);
  }
}

TEST(ZoEnvironment, SwitchesAndTheirNotices) {
  KernelFixture k;
  FrameCalls::ini["Vekmosaicworks/selectmode"] = "3";
  FrameCalls::ini["Vekmosaicworks/Version"] = "4.1";
  // "-ZOLOADPATH" is followed by another option, so "-runtime" is not taken as its value. ".snp"
  // is an extension without a name, the title is one character over the limit of 64, and
  // "-buffersize" is the last word. None of these makes setUp fail.
  ASSERT_TRUE(k.setUp({"-ZOLOADPATH", "-runtime", "-nobackup", "-rejectcode", "-checkcode", "-selectmode", "2",
                       "-v2save", "demo.SNP", ".snp", "-titlebar", std::string(65, 'x'), "-buffersize"}));
  EXPECT_TRUE(k.env()->IsRunTime());  // still analysed after the option that lacked its value
  EXPECT_TRUE(k.env()->IsNoBackup());
  EXPECT_FALSE(k.env()->IsCheckCode());  // the reject mark keeps it off
  EXPECT_EQ(k.env()->GetSelectMode(), '3');  // the setting replaces the option
  EXPECT_TRUE(k.env()->GetVersionSave("2.0"));
  EXPECT_EQ(std::string(k.env()->GetVersion()), "4.1\\");
  EXPECT_EQ(std::string(k.env()->GetSnapshot()), "demo.SNP");
  // Comparing the whole list also fixes the order, which is that of the words, and shows that the
  // other words raise no notice.
  EXPECT_EQ(k.notices.texts, (std::vector<std::string>{"Parameter -ZOLOADPATH has no argument assigned.",
                                                       "Illegal parameter .snp is specified.",
                                                       "Title must not exceed 64 characters.",
                                                       "Parameter -buffersize has no argument assigned."}));
}

TEST(ZoEnvironment, DesktopColourTexts) {
  struct Case {
    const char *text;
    bool valid;
  };
  // Three numbers up to 255, parted by dots; a leading blank and a plus sign are allowed. 256 is
  // one too many, and a fourth part, a closing dot or a stray letter spoils the text.
  const Case cases[] = {{"255.0.0", true}, {" +1.2.3", true}, {"256.0.0", false}, {"1.2", false},
                        {"1.2.3.4", false}, {"1.2.3.", false}, {"1.x.3", false}, {"1.2.3x", false}};
  for (const Case &c : cases) {
    KernelFixture k;
    // An illegal colour is reported but does not stop the set-up.
    ASSERT_TRUE(k.setUp({"-dtcolor", c.text}));
    if (c.valid)
      EXPECT_TRUE(k.notices.texts.empty()) << c.text;
    else
      EXPECT_EQ(k.notices.texts,
                std::vector<std::string>{"Illegal assignment of parameter -dtcolor as argument " + std::string(c.text) +
                                         " ."})
          << c.text;
  }
}

TEST(ZoEnvironment, TitleOfSixtyFourCharactersAndSnapshotWords) {
  KernelFixture k;
  ASSERT_TRUE(k.setUp({"-titlebar", std::string(64, 't'), "a.snp", "b.xnp"}));
  EXPECT_TRUE(k.notices.texts.empty());
  EXPECT_EQ(std::string(k.env()->GetSnapshot()), "b.xnp");  // a later word replaces an earlier one
}

TEST(ZoEnvironment, LaterCallWithOptionsOverridesWhatTheSettingsGave) {
  KernelFixture k;
  zotest::TempDir registered;
  FrameCalls::installDirectory = zotest::systemPath(registered.path());
  ASSERT_TRUE(k.setUp({}, false));
  EXPECT_EQ(std::string(k.env()->GetZODIR()), zotest::systemPath(registered.path()) + "\\");
  // The second call works on the same environment object, now with -ZODIR among the words.
  ASSERT_TRUE(k.setUp({}));
  EXPECT_EQ(std::string(k.env()->GetZODIR()), k.homeDir());
  // The path lists must follow the new directory too, not stay with the registered one.
  EXPECT_EQ(names(k.env()->GetZOMESSAGEPATH()).front(), k.homeDir());
}

}  // namespace
