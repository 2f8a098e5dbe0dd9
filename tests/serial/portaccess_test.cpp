#include <cerrno>
#include <string>
#include <vector>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/portaccess.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax::serial {
namespace {

TEST(PortAccess, AdviceNamesTheFixThatApplies) {
  struct Row {
    const char *name;
    DeviceAccess access;
    std::vector<std::string> says;
    std::vector<std::string> never;
  };
  const std::vector<Row> rows = {
      {"outside the device's group",
       {"root", "dialout", 0660, false, false, false},
       {"no permission", "group dialout", "sudo usermod -aG dialout $USER", "log out and in again"},
       {"administrator"}},
      {"added to the group after logging in",
       {"root", "dialout", 0660, false, true, false},
       {"no permission yet", "added to group dialout", "log out and in again"},
       {"usermod"}},
      {"a group that has no access",
       {"root", "dialout", 0600, false, false, false},
       {"owner root, group dialout, mode 0600", "administrator"},
       {"usermod"}},
      {"root's group is no fix",
       {"root", "root", 0660, true, false, false},
       {"owner root, group root, mode 0660", "administrator"},
       {"usermod"}},
      {"in the group and still refused",
       {"root", "uucp", 0660, false, true, true},
       {"group uucp, mode 0660", "administrator"},
       {"usermod", "log out"}},
      {"a device that cannot be looked at", {}, {"no permission", "administrator"}, {"usermod", "mode"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const std::string advice = permissionadvice(row.access);
    for (const std::string &part : row.says) EXPECT_NE(advice.find(part), std::string::npos) << advice;
    for (const std::string &part : row.never) EXPECT_EQ(advice.find(part), std::string::npos) << advice;
  }
}

TEST(PortAccess, ReadsOwnerGroupAndModeOfTheDevice) {
  const testsupport::TempFolder folder("portaccess");
  const std::string file = folder.file("device");
  ASSERT_TRUE(testsupport::writetext(file, "x"));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const DeviceAccess access = deviceaccess(file);
  EXPECT_EQ(access.mode, 0640u);
  // A new file takes this process's group, which it holds.
  const group *own = ::getgrgid(::getegid());
  EXPECT_EQ(access.group, own != nullptr ? std::string(own->gr_name) : std::to_string(::getegid()));
  EXPECT_TRUE(access.ingroup);
  EXPECT_FALSE(access.owner.empty());
  EXPECT_TRUE(deviceaccess("/nonexistent/tty").owner.empty());
}

TEST(PortAccess, OnlyARefusalGetsThePermissionAdvice) {
  EXPECT_TRUE(permissiondenied(EACCES));
  EXPECT_TRUE(permissiondenied(EPERM));
  EXPECT_FALSE(permissiondenied(EBUSY));
  EXPECT_EQ(openfailure("/dev/ttyUSB0", ENOENT), "the device is missing (is the receiver plugged in?)");
  EXPECT_EQ(openfailure("/dev/ttyUSB0", EWOULDBLOCK), "busy: another program has it for exclusive use");
  EXPECT_EQ(openfailure("/nonexistent/tty", EACCES).rfind("no permission", 0), 0u);
}

} // namespace
} // namespace zenitrax::serial
