#pragma once
// SIGTERM, SIGHUP and SIGINT (a shutdown, a logout, the terminal closed,
// Ctrl-C) close the window as its own close button does, so that the log
// reaches its file and the close-time save is made.

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace zenitrax::app {

class CloseOnSignals : public QObject {
  Q_OBJECT
public:
  // False from installed() when the handlers could not be set up.
  explicit CloseOnSignals(QWidget *window);
  ~CloseOnSignals() override;
  bool installed() const { return notifier_ != nullptr; }

private:
  QWidget *window_;
  QSocketNotifier *notifier_ = nullptr;
};

} // namespace zenitrax::app
