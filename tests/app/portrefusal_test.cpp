// A receiver's device that the user may not open: the window tells why and
// the fix, in the port box's tooltip and once in its status note, without a
// box. The test acts as the user nobody for the files the window opens.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <optional>
#include <vector>

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/formlayout.h"
#include "windowfixture.h"

namespace zenitrax::app::windowtests {
namespace {

// Only the effective ids change, so that root comes back for the clean-up.
class AsNobody {
public:
  AsNobody() {
    const passwd *nobody = ::getpwnam("nobody");
    const group *nogroup = ::getgrnam("nogroup");
    const int count = ::getgroups(0, nullptr);
    if (nobody == nullptr || nogroup == nullptr || count < 0) return;
    groups_.resize(static_cast<std::size_t>(count));
    if (::getgroups(count, groups_.data()) != count) return;
    gid_ = ::getegid();
    active_ = ::setgroups(0, nullptr) == 0 && ::setegid(nogroup->gr_gid) == 0 && ::seteuid(nobody->pw_uid) == 0;
  }
  ~AsNobody() {
    EXPECT_EQ(::seteuid(0), 0);
    EXPECT_EQ(::setegid(gid_), 0);
    EXPECT_EQ(::setgroups(groups_.size(), groups_.data()), 0);
    // A changed id makes the process undumpable; the leak checker needs it back.
    ::prctl(PR_SET_DUMPABLE, 1);
  }
  AsNobody(const AsNobody &) = delete;
  AsNobody &operator=(const AsNobody &) = delete;
  bool active() const { return active_; }

private:
  std::vector<gid_t> groups_;
  gid_t gid_ = 0;
  bool active_ = false;
};

TEST(PortRefusal, ToldInTheTooltipAndOnceInTheStatusNote) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the device to another group";
  const group *dialout = ::getgrnam("dialout");
  if (dialout == nullptr) GTEST_SKIP() << "no group dialout";
  TempFolder survey;
  PtyPair receiver;
  ASSERT_TRUE(receiver.ok());
  const std::string device = receiver.device();
  ASSERT_EQ(::chown(device.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(::chmod(device.c_str(), 0660), 0);
  WindowSettings settings;
  settings.surveydir = survey.path().string();
  settings.commap[1] = device;

  std::optional<AsNobody> nobody(std::in_place);
  ASSERT_TRUE(nobody->active());
  ::testing::internal::CaptureStderr();
  WindowUnderTest w(settings);
  auto *ports = w.control<QComboBox>("ComboBox1");
  auto *status = w.control<QLabel>("Label7");
  EXPECT_FALSE(w.control<QTimer>("Timer1")->isActive());
  const QString tip = ports->toolTip();
  EXPECT_TRUE(tip.startsWith(QString::fromStdString("COM 1: " + device + " (no permission)\n"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains("sudo usermod -aG dialout $USER")) << tip.toStdString();
  const std::string note = w.caption("Label7").toStdString();
  EXPECT_EQ(note.rfind("COM 1 (" + device + "): no permission: the device belongs to group dialout", 0), 0u) << note;
  EXPECT_NE(note.find("add yourself with \"sudo usermod -aG dialout $USER\", then log out and in again"),
            std::string::npos)
      << note;
  // The note wraps in the free column under the left panels.
  EXPECT_GT(status->height(), 2 * status->fontMetrics().height());
  EXPECT_LE(status->geometry().right(), 8 + 265);
  EXPECT_LE(status->geometry().bottom(), kClientHeight);
  // No box, and a second try at the same port tells nothing new.
  emit ports->activated(0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(w.form->findChild<QMessageBox *>(), nullptr);
  const std::string told = ::testing::internal::GetCapturedStderr();
  std::size_t times = 0;
  for (std::size_t at = told.find("no permission"); at != std::string::npos; at = told.find("no permission", at + 1))
    ++times;
  EXPECT_EQ(times, 1u) << told;

  // Given access, the port opens on the next pick and the note goes.
  nobody.reset();
  ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
  nobody.emplace();
  ASSERT_TRUE(nobody->active());
  emit ports->activated(0);
  EXPECT_TRUE(w.control<QTimer>("Timer1")->isActive());
  EXPECT_TRUE(w.caption("Label7").isEmpty());
  EXPECT_TRUE(ports->toolTip().endsWith("(open, 4800 baud 8N1)")) << ports->toolTip().toStdString();
}

} // namespace
} // namespace zenitrax::app::windowtests
