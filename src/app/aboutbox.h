#pragma once
// The About box: one instance, shown without being modal.

#include <QDialog>

class QLabel;
class QPushButton;

namespace zenitrax::app {

class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget *parent = nullptr);

public slots:
  void OKButtonClick();

private:
  QLabel *ProgramIcon;
  QLabel *ProductName;
  QLabel *Version;
  QLabel *Comments;
  QPushButton *OKButton;
};

} // namespace zenitrax::app
