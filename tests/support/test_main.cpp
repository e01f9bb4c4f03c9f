// Shared main of the test executables: a Qt application on the offscreen
// platform, numbers in the C locale, and registry stores and user data in a temporary folder.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("ZO_LANGUAGE")) setenv("ZO_LANGUAGE", "enu", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTemporaryDir registryDir;
  const QByteArray base = registryDir.path().toUtf8();
  setenv("ZO_MACHINE_REGISTRY", (base + "/machine.reg").constData(), 1);
  setenv("ZO_USER_REGISTRY", (base + "/user.reg").constData(), 1);
  // What the product keeps for the user goes to this process's own folder.
  setenv("ZO_USER_DATA", (base + "/userdata").constData(), 1);
  return RUN_ALL_TESTS();
}
