#pragma once
// Which other programs hold a device open, as /proc shows them: gpsd or a
// terminal program that reads the receiver takes the sentences away from us,
// often without any lock that would make our open fail.

#include <string>
#include <vector>

namespace zenitrax::serial {

struct DeviceHolder {
  int pid = 0;
  std::string program; // the process's command name, as /proc/PID/comm gives it
};

// The other processes with device open (every process for root, this user's
// otherwise; this process never). A process that holds the master side of a
// pseudo-terminal is its other end, the stand-in of the receiver, and is not
// counted for that terminal. Sorted by process number.
std::vector<DeviceHolder> deviceholders(const std::string &device, const std::string &procroot = "/proc");

// "gpsd (PID 812)"; several joined by ", "; "" for none.
std::string describeholders(const std::vector<DeviceHolder> &holders);

} // namespace zenitrax::serial
