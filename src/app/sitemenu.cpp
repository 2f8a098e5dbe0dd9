#include "app/sitemenu.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include "core/completeness/siteposition.h"
#include "core/horizon/horizonestimate.h"
#include "core/siteview/horizontarget.h"

namespace zenitrax::app {
namespace {

// A dialog filter without a pattern would be read as file names to match.
QString dialogfilter(std::string_view filter) {
  const QString text = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
  return text.contains('(') ? text : text + " (*)";
}

HorizonSite surveysite(const SkyState &sky) {
  return {latitudefromtext(sky.latitudetext), longitudefromtext(sky.longitudetext)};
}

} // namespace

SiteMenu::SiteMenu(QWidget *window, SiteSources sources, std::function<QString(const char *)> proposedfile)
    : QObject(window), window_(window), sources_(sources), proposedfile_(std::move(proposedfile)) {
  SiteDialog1 = new QFileDialog(window);
  SiteDialog1->setObjectName("SiteDialog1");
  SiteDialog1->setOption(QFileDialog::DontUseNativeDialog);
}

void SiteMenu::addto(QMenuBar *bar, QAction *before) {
  Site1 = new QMenu("Site", bar);
  Site1->setObjectName("Site1");
  bar->insertMenu(before, Site1);
  const auto item = [this](const char *name, const char *text, void (SiteMenu::*handler)()) {
    QAction *action = Site1->addAction(QString::fromLatin1(text));
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
  };
  item("siteview1", "site view", &SiteMenu::siteview1Click);
  item("savehorizon1", "save horizon", &SiteMenu::savehorizon1Click);
}

void SiteMenu::closeview() {
  if (siteview != nullptr) siteview->close();
}

void SiteMenu::siteview1Click() {
  if (siteview == nullptr) siteview = new SiteView(sources_, window_);
  siteview->show();
  siteview->raise();
  siteview->activateWindow();
}

void SiteMenu::savehorizon1Click() {
  QStringList filters;
  for (const HorizonFormatInfo &info : horizonformats()) filters << dialogfilter(info.filter);
  SiteDialog1->setAcceptMode(QFileDialog::AcceptSave);
  SiteDialog1->setFileMode(QFileDialog::AnyFile);
  SiteDialog1->setDefaultSuffix(QString());
  // The last format chosen is offered again.
  const QString chosen = SiteDialog1->nameFilters() == filters ? SiteDialog1->selectedNameFilter() : filters.front();
  SiteDialog1->setNameFilters(filters);
  SiteDialog1->selectNameFilter(chosen);
  SiteDialog1->selectFile(proposedfile_("horizon"));
  if (SiteDialog1->exec() != QDialog::Accepted) return;

  const auto filter =
      static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(SiteDialog1->selectedNameFilter())));
  const HorizonTarget target =
      horizontarget(SiteDialog1->selectedFiles().value(0).toStdString(), horizonformats()[filter].format);
  const HorizonSite site = surveysite(*sources_.sky);
  if (const std::string refusal = horizonrefusal(target.format, site); !refusal.empty()) {
    showerror(QString::fromStdString(refusal));
    return;
  }
  const Result written = writehorizon(estimatehorizon(*sources_.sky), target.path, target.format, site);
  if (!written.ok) showerror(QString::fromStdString(written.message));
}

void SiteMenu::showerror(const QString &text) {
  QMessageBox box(QMessageBox::Warning, "Zenitrax", text, QMessageBox::Ok, window_);
  box.setObjectName("errorbox");
  box.exec();
}

} // namespace zenitrax::app
