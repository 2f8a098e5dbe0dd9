#pragma once
// The names under which the windows keep what they remember between starts
// (QSettings: ~/.config/zenitrax/zenitrax.conf) and where the survey is
// saved by default (the user's data folder).

#include <QCoreApplication>
#include <QGuiApplication>

namespace zenitrax::app {

inline void setappidentity() {
  QCoreApplication::setOrganizationName("zenitrax");
  QCoreApplication::setApplicationName("zenitrax");
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName("zenitrax");
}

} // namespace zenitrax::app
