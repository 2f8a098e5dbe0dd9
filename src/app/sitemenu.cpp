/*
 * Runs the Site menu's commands on the window's own sky and signal survey, which are held by
 * reference and overwritten in place when another survey is read. The horizon and the report are
 * made from a settled copy, while saving a survey writes the live one. One file dialog serves the
 * file commands, so each sets it up in full before showing it. stationsurvey_ owns the station
 * figures that sources_ and the site view point to; whatever replaces it must call setstation()
 * next, then loaded_ and refreshview().
 */
#include "app/sitemenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <memory>

#include "app/sitereportfile.h"
#include "core/signals/signalreading.h"
#include "core/siteview/horizontarget.h"
#include "core/survey/sitefacts.h"
#include "products/surveyfile/surveyfile.h"

namespace zenitrax::app {
namespace {

// A dialog filter without a pattern would be read as file names to match.
QString dialogfilter(std::string_view filter) {
  const QString text = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
  // "Text" becomes "Text (*)"; a filter that has a bracket passes unchanged.
  return text.contains('(') ? text : text + " (*)";
}

const QString kSurveyFilter = "Survey files (*.zsv)";
const QString kReportFilter = "Site reports (*.html)";

} // namespace

// sources_ keeps the addresses of sky, signalsurvey and tracker, so all three must outlive this
// menu and the site view. The dialogs are children of the window, which deletes them.
SiteMenu::SiteMenu(QWidget *window, SkyState &sky, SignalSurvey &signalsurvey, const SkyTracker &tracker,
                   std::function<QString(const char *)> proposedfile, std::function<void()> loaded)
    : QObject(window), window_(window), sky_(sky), signals_(signalsurvey), sources_{&sky, &signalsurvey, &tracker},
      proposedfile_(std::move(proposedfile)), loaded_(std::move(loaded)) {
  SiteDialog1 = new QFileDialog(window);
  SiteDialog1->setObjectName("SiteDialog1");
  SiteDialog1->setOption(QFileDialog::DontUseNativeDialog);
  SiteReportDialog1 = new SiteReportDialog(window);
}

void SiteMenu::addto(QMenuBar *bar, QAction *before) {
  Site1 = new QMenu("Site", bar);
  Site1->setObjectName("Site1");
  bar->insertMenu(before, Site1);
  // The handlers take no argument, so the checked flag that triggered carries is dropped.
  const auto item = [this](const char *name, const char *text, void (SiteMenu::*handler)()) {
    QAction *action = Site1->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
  };
  item("siteview1", "site view", &SiteMenu::siteview1Click);
  item("savehorizon1", "save horizon", &SiteMenu::savehorizon1Click);
  item("savereport1", "save site report", &SiteMenu::savereport1Click);
  item("savesurvey1", "save survey", &SiteMenu::savesurvey1Click);
  item("loadsurvey1", "load survey", &SiteMenu::loadsurvey1Click);
  item("openstationfiles1", "open station files...", &SiteMenu::openstationfiles1Click);
}

void SiteMenu::closeview() {
  if (siteview != nullptr) siteview->close();
}

// A hidden view can be skipped, since its showEvent() computes everything again.
void SiteMenu::refreshview() {
  if (siteview != nullptr && siteview->isVisible()) siteview->refresh();
}

// The view was built from a copy of sources_, so the pointer has to be changed in both places; a
// view made later copies the new one. Null means there are no station figures.
void SiteMenu::setstation(const StationIntake *station) {
  sources_.station = station;
  if (siteview != nullptr) siteview->setstation(station);
}

void SiteMenu::siteview1Click() {
  if (siteview == nullptr) siteview = new SiteView(sources_, window_);
  siteview->show();
  // show() does nothing for a view that is already open, perhaps behind other windows; these two
  // calls bring it forward.
  siteview->raise();
  siteview->activateWindow();
}

void SiteMenu::savehorizon1Click() {
  QStringList filters;
  // The filters stand in the order of horizonformats(), which lets the index of the chosen one
  // find its format below.
  for (const HorizonFormatInfo &info : horizonformats()) filters << dialogfilter(info.filter);
  SiteDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SiteDialog1->setFileMode(QFileDialog::AnyFile);
  // A suffix left from an earlier command, such as "html", would otherwise be added to the name.
  SiteDialog1->setDefaultSuffix(QString());
  // The last format chosen is offered again.
  const QString chosen = SiteDialog1->nameFilters() == filters ? SiteDialog1->selectedNameFilter() : filters.front();
  // The choice had to be read before this call replaces the list. Once another command has set its
  // own filters, the lists differ and the first format is offered.
  SiteDialog1->setNameFilters(filters);
  SiteDialog1->selectNameFilter(chosen);
  SiteDialog1->selectFile(proposedfile_("horizon"));
  if (SiteDialog1->exec() != QDialog::Accepted) return;

  // The third filter gives index 2 and so the third format; a filter that is not found gives -1,
  // which is raised to the first.
  const auto filter =
      static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(SiteDialog1->selectedNameFilter())));
  const HorizonTarget target =
      horizontarget(SiteDialog1->selectedFiles().value(0).toStdString(), horizonformats()[filter].format);
  // The horizon every site product shows, from the survey as it stands.
  const auto settled = std::make_unique<SignalSurvey>(settledsurvey(signals_));
  const SurveyView survey{sky_, settled.get()};
  HorizonSite site = sitelocation(survey);
  site.writer = kWindowProgram;
  // Checked before the horizon is worked out, so a site the format cannot take ends the command
  // with nothing written.
  if (const Result usable = checkhorizonsite(target.format, site); !usable.ok) {
    showerror(QString::fromStdString(usable.message));
    return;
  }
  const HorizonAnswer answer = sitehorizonanswer(survey);
  if (!answer.refusal.empty()) {
    showerror(QString::fromStdString("Horizon not written to \"" + target.path + "\": " + answer.refusal + "."));
    return;
  }
  const Result written = writehorizon(answer.horizon, target.path, target.format, site);
  if (!written.ok) showerror(QString::fromStdString(written.message));
}

void SiteMenu::savereport1Click() {
  // Brings back the remembered texts, so edits from a cancelled dialog do not linger.
  SiteReportDialog1->recall();
  if (SiteReportDialog1->exec() != QDialog::Accepted) return;
  // Stored before the file is asked for: cancelling the file dialog does not lose the texts just
  // typed.
  SiteReportDialog1->remember();
  const std::optional<std::string> path = askfile(Asking::save, kReportFilter, "html", "report.html");
  if (!path) return;

  const auto settled = std::make_unique<SignalSurvey>(settledsurvey(signals_));
  const ReportTexts texts = SiteReportDialog1->texts();
  const Result written = writewindowreport(sky_, *settled,
                                           {texts.sitename.toStdString(), texts.operatorname.toStdString(),
                                            texts.antenna.toStdString(), texts.notes.toStdString()},
                                           *path, sources_.station);
  if (!written.ok) showerror(QString::fromStdString(written.message));
}

void SiteMenu::savesurvey1Click() {
  const std::optional<std::string> path = askfile(Asking::save, kSurveyFilter, "zsv", "survey.zsv");
  if (!path) return;
  // Opening first tells the file what it holds, so the save writes only
  // what differs; a file that is no survey file is refused untouched.
  auto held = std::make_unique<SkyState>();
  auto heldsignals = std::make_unique<SignalSurvey>();
  SurveyFile file;
  // held and heldsignals only receive the file's present content and are then dropped; the
  // window's survey is not touched. If opening fails the save is skipped, and the message shown is
  // that of the step that failed.
  Result result = file.open(*path, *held, *heldsignals);
  // The station files' figures go with the survey they were read into.
  if (result.ok) result = file.save(sky_, signals_, stationsurvey_ ? &stationsurvey_->station() : nullptr);
  if (!result.ok) showerror(QString::fromStdString(result.message));
}

void SiteMenu::openstationfiles1Click() {
  if (stationopener == nullptr)
    stationopener = new StationOpener(window_, [this](StationReading &reading) {
      // The station files' survey replaces the window's, as a loaded survey file does.
      Survey &read = *reading.survey;
      // Must come before the two copies below, which take over the state it leaves.
      read.settle();
      sky_ = read.sky();
      signals_ = read.signalsurvey();
      // The survey held before is destroyed here, so setstation() has to follow at once to replace
      // the pointers into it.
      stationsurvey_ = std::move(reading.survey);
      setstation(&stationsurvey_->station());
      if (loaded_) loaded_();
      refreshview();
    });
  // While files are still being read, another click does nothing.
  if (stationopener->busy()) return;
  SiteDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  SiteDialog1->setFileMode(QFileDialog::ExistingFiles);
  SiteDialog1->setDefaultSuffix(QString());
  SiteDialog1->setNameFilters(
      {"Station files (*.rnx *.crx *.gz *.??o *.??d *.??n *.??g *.??l *.RNX *.CRX)", "All files (*)"});
  // Clears the file name an earlier command proposed in the shared dialog.
  SiteDialog1->selectFile(QString());
  if (SiteDialog1->exec() != QDialog::Accepted) return;
  std::vector<std::string> files;
  for (const QString &file : SiteDialog1->selectedFiles()) files.push_back(file.toStdString());
  stationopener->open(files);
}

// Reads into fresh objects and hands them over only on success, so a file that fails to load
// leaves the window's survey and station figures as they were.
void SiteMenu::loadsurvey1Click() {
  const std::optional<std::string> path = askfile(Asking::load, kSurveyFilter, "zsv", "survey.zsv");
  if (!path) return;
  auto sky = std::make_unique<SkyState>();
  auto survey = std::make_unique<SignalSurvey>();
  StationIntake station;
  const Result loaded = loadsurveyfile(*path, *sky, *survey, &station);
  if (!loaded.ok) {
    showerror(QString::fromStdString(loaded.message));
    return;
  }
  sky_ = *sky;
  signals_ = std::move(*survey);
  // The quality figures are the loaded survey's, if it has any.
  stationsurvey_.reset();
  // Follows the reset directly: until this call sources_ and the view still point into the survey
  // just destroyed.
  setstation(nullptr);
  if (station.header) {
    // This Survey only carries the station figures; the window's sky and signals are the ones
    // assigned above.
    stationsurvey_ = std::make_unique<Survey>(SignalIntake::none);
    stationsurvey_->restorestation(station);
    setstation(&stationsurvey_->station());
  }
  if (loaded_) loaded_();
  refreshview();
}

// Sets mode, filter, suffix and name each time, as the commands share the dialog. The suffix
// completes a name typed without one: "monday" becomes "monday.zsv".
std::optional<std::string> SiteMenu::askfile(Asking asking, const QString &filter, const char *suffix,
                                             const char *proposed) {
  const bool save = asking == Asking::save;
  SiteDialog1->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  SiteDialog1->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  SiteDialog1->setNameFilters({filter});
  SiteDialog1->setDefaultSuffix(suffix);
  SiteDialog1->selectFile(proposedfile_(proposed));
  if (SiteDialog1->exec() != QDialog::Accepted) return std::nullopt;
  // value(0) yields an empty path for an empty list, where indexing would be out of range.
  return SiteDialog1->selectedFiles().value(0).toStdString();
}

void SiteMenu::showerror(const QString &text) {
  QMessageBox box(QMessageBox::Warning, "Zenitrax", text, QMessageBox::Ok, window_);
  box.setObjectName("errorbox");
  box.exec();
}

} // namespace zenitrax::app
