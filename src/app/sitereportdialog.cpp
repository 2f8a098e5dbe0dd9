/*
 * Asks for four texts and keeps them in QSettings under one key each. The caller sets the order:
 * recall() before exec(), then remember() and texts() once the dialog is accepted. Accepting
 * stores nothing by itself, and cancelled edits stay in the fields until the next recall().
 */
#include "app/sitereportdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>

namespace zenitrax::app {
namespace {

// Texts are found again only under these keys; renaming one loses what users have stored.
const char *const kSiteNameKey = "sitereport/sitename";
const char *const kOperatorKey = "sitereport/operator";
const char *const kAntennaKey = "sitereport/antenna";
const char *const kNotesKey = "sitereport/notes";

} // namespace

SiteReportDialog::SiteReportDialog(QWidget *parent) : QDialog(parent) {
  setObjectName("SiteReportDialog1");
  setWindowTitle("Site report");
  sitename = new QLineEdit(this);
  sitename->setObjectName("sitename");
  operatorname = new QLineEdit(this);
  operatorname->setObjectName("operatorname");
  antenna = new QLineEdit(this);
  antenna->setObjectName("antenna");
  notes = new QPlainTextEdit(this);
  notes->setObjectName("notes");
  // Tab moves on to the next field instead of typing a tab into the notes.
  notes->setTabChangesFocus(true);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName("buttons");
  auto *form = new QFormLayout(this);
  form->addRow("Site name", sitename);
  form->addRow("Operator", operatorname);
  form->addRow("Antenna", antenna);
  form->addRow("Notes", notes);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SiteReportDialog::recall() {
  // Uses the application and organization names set for the program. A key never stored gives an
  // empty field.
  const QSettings settings;
  sitename->setText(settings.value(kSiteNameKey).toString());
  operatorname->setText(settings.value(kOperatorKey).toString());
  antenna->setText(settings.value(kAntennaKey).toString());
  notes->setPlainText(settings.value(kNotesKey).toString());
}

ReportTexts SiteReportDialog::texts() const {
  return {sitename->text(), operatorname->text(), antenna->text(), notes->toPlainText()};
}

void SiteReportDialog::remember() const {
  QSettings settings;
  // Read through texts(), so what is stored is what the report gets.
  const ReportTexts given = texts();
  settings.setValue(kSiteNameKey, given.sitename);
  settings.setValue(kOperatorKey, given.operatorname);
  settings.setValue(kAntennaKey, given.antenna);
  settings.setValue(kNotesKey, given.notes);
}

} // namespace zenitrax::app
