/*
 * Overlays the choices kept by TForm1::remember on the start settings, one key at a time, so a
 * missing or unusable entry leaves that setting as it was.
 */
#include "app/windowmemory.h"

#include <QSettings>

#include "serial/porttable.h"

namespace zenitrax::app {

void recallchoices(WindowSettings &settings, const GivenOnCommandLine &given) {
  if (settings.memory.empty()) return;
  const QSettings memory(QString::fromStdString(settings.memory), QSettings::IniFormat);
  bool ok = false;
  // Kept counting from 1: box index 2 was stored as 3. A missing key leaves ok false.
  if (const int port = memory.value("port").toInt(&ok); ok && port >= 1 && port <= serial::kPortCount)
    settings.port = port;
  if (!given.speed) {
    // Choosing detection stores nothing itself; the rate it finds is what gets kept.
    if (const auto speed = serial::parselinespeed(memory.value("speed").toString().toStdString()); speed)
      settings.speed = *speed;
  }
  for (int number = 1; number <= serial::kPortCount; ++number) {
    const QString address = memory.value(QString("address%1").arg(number)).toString();
    if (!address.isEmpty() && settings.commap.count(number) == 0) settings.commap[number] = address.toStdString();
  }
  if (const QString folder = memory.value("surveydir").toString(); !given.surveydir && !folder.isEmpty())
    settings.surveydir = folder.toStdString();
}

} // namespace zenitrax::app
