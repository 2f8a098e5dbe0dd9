#pragma once
// The Site menu of the main window and its commands: the site view, and the
// site products saved through a dialog of their own (the main window's
// shared save dialog keeps the filters its own commands expect).

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/sitereportdialog.h"
#include "app/siteview.h"
#include "app/stationopener.h"

class QFileDialog;
class QMenu;
class QMenuBar;
class QAction;
class QWidget;

namespace zenitrax::app {

class SiteMenu : public QObject {
  Q_OBJECT
public:
  // proposedfile: the full path the dialogs propose for a file name;
  // loaded: told after a survey file replaced the survey.
  SiteMenu(QWidget *window, SkyState &sky, SignalSurvey &signalsurvey, const SkyTracker &tracker,
           std::function<QString(const char *)> proposedfile, std::function<void()> loaded);

  // Adds "Site" to the bar, before `before` (the About menu).
  void addto(QMenuBar *bar, QAction *before);
  // Closes the site view with the main window.
  void closeview();
  // Another survey or grids: an open site view answers for them at once.
  void refreshview();

public slots:
  void siteview1Click();
  void savehorizon1Click();
  void savereport1Click();
  void savesurvey1Click();
  void loadsurvey1Click();
  void openstationfiles1Click();

private:
  enum class Asking { save, load };
  // A file through SiteDialog1, one filter, proposed by name: its path, or
  // nothing when the person cancelled.
  std::optional<std::string> askfile(Asking asking, const QString &filter, const char *suffix, const char *proposed);
  void showerror(const QString &text);
  // The station files the site view and the report show the figures of.
  void setstation(const StationIntake *station);

  QWidget *window_;
  SkyState &sky_;
  SignalSurvey &signals_;
  SiteSources sources_;
  std::function<QString(const char *)> proposedfile_;
  std::function<void()> loaded_;

  QMenu *Site1 = nullptr;                        // the menu itself
  QFileDialog *SiteDialog1 = nullptr;            // saves and loads of the site products
  SiteReportDialog *SiteReportDialog1 = nullptr; // the texts of a site report
  SiteView *siteview = nullptr;                  // made at its first showing, then reused
  StationOpener *stationopener = nullptr;        // reads station files in the background
  std::unique_ptr<Survey> stationsurvey_;        // the last station files read: their quality figures
};

} // namespace zenitrax::app
