#pragma once
// Asks for the texts of a site report: site name, operator, antenna and
// notes. The answers are remembered for the next report.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace zenitrax::app {

struct ReportTexts {
  QString sitename;
  QString operatorname;
  QString antenna;
  QString notes;
};

class SiteReportDialog : public QDialog {
  Q_OBJECT
public:
  explicit SiteReportDialog(QWidget *parent);

  // Fills the fields with the answers of the last report.
  void recall();
  // The answers as given; remember() keeps them for the next report.
  ReportTexts texts() const;
  void remember() const;

private:
  QLineEdit *sitename = nullptr;     // the site's name, as the client knows it
  QLineEdit *operatorname = nullptr; // who surveyed
  QLineEdit *antenna = nullptr;      // the antenna and its mount
  QPlainTextEdit *notes = nullptr;   // anything else for the client
};

} // namespace zenitrax::app
