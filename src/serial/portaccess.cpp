#include "serial/portaccess.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "serial/deviceholders.h"

namespace zenitrax::serial {
namespace {

// The reentrant look-ups, with a buffer grown until the entry fits.
template <typename Entry, typename Key, typename Lookup>
bool lookup(Lookup call, Key key, Entry &entry, std::vector<char> &buffer) {
  buffer.resize(1024);
  for (;;) {
    Entry *found = nullptr;
    const int error = call(key, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr;
  }
}

bool holdsgroup(gid_t gid) {
  if (::getegid() == gid) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

} // namespace

bool permissiondenied(int error) { return error == EACCES || error == EPERM; }

DeviceAccess deviceaccess(const std::string &device) {
  DeviceAccess access;
  struct stat info {};
  if (::stat(device.c_str(), &info) != 0) return access;
  access.mode = info.st_mode & 07777;
  access.groupisroot = info.st_gid == 0;
  access.owner = std::to_string(info.st_uid);
  access.group = std::to_string(info.st_gid);
  std::vector<char> buffer;
  passwd owner{};
  if (lookup(::getpwuid_r, info.st_uid, owner, buffer)) access.owner = owner.pw_name;
  passwd me{};
  std::string myname;
  if (lookup(::getpwuid_r, ::geteuid(), me, buffer)) {
    myname = me.pw_name;
    access.joined = me.pw_gid == info.st_gid;
  }
  group devicegroup{};
  if (lookup(::getgrgid_r, info.st_gid, devicegroup, buffer)) {
    access.group = devicegroup.gr_name;
    for (char **member = devicegroup.gr_mem; member != nullptr && *member != nullptr; ++member)
      if (!myname.empty() && myname == *member) access.joined = true;
  }
  access.ingroup = holdsgroup(info.st_gid);
  return access;
}

std::string permissionadvice(const DeviceAccess &access) {
  if (access.owner.empty()) return "no permission; ask the administrator for read and write access to it";
  const bool groupmayopen = (access.mode & 060) == 060;
  if (groupmayopen && !access.groupisroot && !access.ingroup) {
    // Group membership is read at login: a user added since must log in again.
    if (access.joined)
      return "no permission yet: you were added to group " + access.group +
             " after this login began; log out and in again";
    return "no permission: the device belongs to group " + access.group + "; add yourself with \"sudo usermod -aG " +
           access.group + " $USER\", then log out and in again";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", access.mode);
  return "no permission: the device has owner " + access.owner + ", group " + access.group + ", mode " + mode +
         "; ask the administrator for read and write access to it";
}

OpenRefusal refusalof(const std::string &device, int error, const std::string &procroot) {
  if (permissiondenied(error)) {
    std::string advice = permissionadvice(deviceaccess(device));
    return {"no permission", advice, advice};
  }
  switch (error) {
  case ENOENT:
  case ENODEV:
  case ENXIO: return {"missing", "the device is missing (is the receiver plugged in?)", ""};
  case ENOTTY: return {"not a serial device", "it is not a serial device", ""};
  case EBUSY:
  case EWOULDBLOCK: {
    // Exclusive use: our lock or the terminal's exclusive mode, taken by another program.
    const std::string holders = describeholders(deviceholders(device, procroot));
    if (holders.empty()) return {"busy", "busy: another program has it for exclusive use", ""};
    return {"in use by " + holders, "busy: in use by " + holders, ""};
  }
  default: return {std::strerror(error), std::strerror(error), ""};
  }
}

std::string openfailure(const std::string &device, int error) { return refusalof(device, error).reason; }

} // namespace zenitrax::serial
