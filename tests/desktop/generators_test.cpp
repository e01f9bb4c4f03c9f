// Child programs of the desktop: started with an argument vector, in their
// own directory and environment, and their exit codes.
#include "desktop/Generators.h"
#include "tests/support/test_util.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

// Runs CZOProcess on small shell programs and judges it by the text a program writes to the file
// named in OUT and by its exit code. A test has writeReporter make the script, starts it, and lets
// waitForExit poll until the child has ended. Only then may the output be read, since before that
// it can be missing or half written.
std::string readAll(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A program that writes what it was given and ends with the code it is told.
std::string writeReporter(const zotest::TempDir &dir) {
  const std::string path = dir.file("report.sh");
  std::ofstream(path) << "#!/bin/sh\n"
                         "{ printf 'argc=%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;\n"
                         "  printf 'cwd=%s\\n' \"$(pwd)\"; printf 'MARK=%s\\n' \"${MARK-unset}\";\n"
                         "  printf 'HOME=%s\\n' \"${HOME-unset}\"; } > \"$OUT\"\n"
                         "exit ${CODE-0}\n";
  ::chmod(path.c_str(), 0755);
  return path;
}

// An ASSERT cannot be used in a function that returns a value, so a timeout is only recorded as a
// failure and the caller still gets whatever code the process has by then.
int waitForExit(CZOProcess &p) {
  EXPECT_TRUE(zotest::waitUntil([&] { return !p.IsRunning(); }, 10000));
  return p.GetExitCode();
}

TEST(CZOProcess, ArgumentsArriveWholeInTheGivenDirectoryAndEnvironment) {
  zotest::TempDir dir;
  const std::string program = writeReporter(dir);
  const std::string out = dir.file("out.txt");
  // Blanks, quotes and shell characters are no concern of an argument vector.
  const std::string awkward = dir.file("my vek \"one\" 'two' $(x) ;.vek");
  // The first element is the program's own name, which the shell leaves out of $#, so the report
  // says argc=2: the awkward path and the empty string, which must not be dropped.
  CZOProcess p(program, {program, awkward, ""});
  p.SetDirectory(dir.path());
  EXPECT_TRUE(p.AddEnvironment("OUT=" + out));
  EXPECT_TRUE(p.AddEnvironment("MARK=a b"));
  // An entry needs a name before its '='. A refused one does not spoil the process, which still
  // starts with the other three.
  EXPECT_FALSE(p.AddEnvironment("no value"));
  EXPECT_FALSE(p.AddEnvironment("=x"));
  EXPECT_TRUE(p.AddEnvironment("CODE=3"));
  ASSERT_NE(p.Start(), 0);
  EXPECT_EQ(p.GetLastError(), 0);
  EXPECT_EQ(waitForExit(p), 3);
  // Adding variables replaces the inherited environment instead of extending it, hence HOME=unset.
  EXPECT_EQ(readAll(out), "argc=2\n[" + awkward + "]\n[]\ncwd=" + QFile::encodeName(QString::fromStdString(dir.path())).toStdString() +
                              "\nMARK=a b\nHOME=unset\n");
  // The code stays once read.
  EXPECT_EQ(p.GetExitCode(), 3);
}

TEST(CZOProcess, WithoutItsOwnEnvironmentTheProgramHasTheCallers) {
  zotest::TempDir dir;
  const std::string program = writeReporter(dir);
  zotest::EnvScope out("OUT", dir.file("out.txt").c_str());
  zotest::EnvScope mark("MARK", "inherited");
  CZOProcess p(program, {program});
  ASSERT_NE(p.Start(), 0);
  // The script ends with ${CODE-0}, so this 0 relies on CODE being absent from the test's own
  // environment.
  EXPECT_EQ(waitForExit(p), 0);
  EXPECT_NE(readAll(dir.file("out.txt")).find("MARK=inherited\n"), std::string::npos);
}

TEST(CZOProcess, RefusesASecondStartWhileRunningAnEmptyCommandAndAMissingProgram) {
  zotest::TempDir dir;
  const std::string stop = dir.file("stop");
  // After -c and its script the shell takes the next argument as $0, here the path of the stop
  // file. The child loops until that file exists, so the checks below cannot race with its end.
  CZOProcess running("/bin/sh", {"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.01; done; exit 7", stop});
  ASSERT_NE(running.Start(), 0);
  EXPECT_TRUE(running.IsRunning());
  EXPECT_EQ(running.GetExitCode(), CZOProcess::kStillActive);
  EXPECT_EQ(running.Start(), 0);
  EXPECT_EQ(running.GetLastError(), CZOProcess::kStillRunning);
  std::ofstream(stop) << "";
  EXPECT_EQ(waitForExit(running), 7);

  CZOProcess empty("", {});
  EXPECT_EQ(empty.Start(), 0);
  EXPECT_EQ(empty.GetLastError(), CZOProcess::kNoCommand);

  CZOProcess missing(dir.file("nothing"), {"nothing"});
  EXPECT_EQ(missing.Start(), 0);
  // A program that cannot be executed is reported by Start itself as an errno value, not later
  // through an exit code.
  EXPECT_EQ(missing.GetLastError(), ENOENT);
  EXPECT_FALSE(missing.IsRunning());
  EXPECT_EQ(missing.GetExitCode(), -1);
}

}  // namespace
