// The widget tests run the real window on Qt's offscreen platform, with
// settings and data folders of their own so that nothing a test remembers
// or saves reaches the user's.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/appidentity.h"

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath("config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", QDir(home.path()).filePath("data").toLocal8Bit());
  QApplication application(argc, argv);
  zenitrax::app::setappidentity();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
