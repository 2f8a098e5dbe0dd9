#pragma once
// Why a serial device could not be opened, told so that the user can fix it:
// receivers appear as devices of a group (dialout on Debian) that a new user
// is not in, and "missing or in use" would send them looking elsewhere.

#include <string>

namespace zenitrax::serial {

// Whether a failed open (an errno value) was refused for lack of permission.
bool permissiondenied(int error);

// Who may open a device, and where this user stands.
struct DeviceAccess {
  std::string owner;        // user name, or the number when the database has none
  std::string group;        // group name, or the number
  unsigned mode = 0;        // permission bits, 0660 for a usual serial device
  bool groupisroot = false; // joining it is no fix
  bool joined = false;      // the group database lists this user in the group
  bool ingroup = false;     // this process holds the group already
};

// Reads the device's owner, group and mode and this user's groups; all empty
// when the device cannot be looked at.
DeviceAccess deviceaccess(const std::string &device);

// The reason and its fix for a device that exists but may not be opened,
// starting "no permission": the group to join and the command that joins it,
// or a new login, or whom to ask.
std::string permissionadvice(const DeviceAccess &access);

// Why a device could not be opened, in the user's terms.
struct OpenRefusal {
  std::string words;  // for a list of ports: "missing", "no permission", "busy",
                      // "in use by gpsd (PID 812)", "not a serial device"
  std::string reason; // for a message after "cannot open DEVICE: "
  std::string advice; // the permission advice when that was the cause, else ""
};

// The refusal after a failed open with the given errno value. A busy device
// names the programs that hold it, where procroot shows them.
OpenRefusal refusalof(const std::string &device, int error, const std::string &procroot = "/proc");

// The reason alone.
std::string openfailure(const std::string &device, int error);

} // namespace zenitrax::serial
