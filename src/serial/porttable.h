#pragma once
// Which device each of "COM 1" to "COM 8" stands for on this machine.

#include <array>
#include <map>
#include <string>

namespace zenitrax::serial {

inline constexpr int kPortCount = 8;

class PortTable {
public:
  // Numbers given explicitly come first; the others take, in order, the
  // devices under devroot/serial/by-id, then devroot/ttyACM*, ttyUSB*, ttyS*
  // (a device reached by two names is listed once).
  static PortTable discover(const std::map<int, std::string> &given, const std::string &devroot = "/dev");

  // "" when nothing stands behind the number.
  const std::string &path(int port) const;
  static std::string name(int port) { return "COM " + std::to_string(port); }

private:
  std::array<std::string, kPortCount + 1> paths_{}; // index 0 unused
};

} // namespace zenitrax::serial
