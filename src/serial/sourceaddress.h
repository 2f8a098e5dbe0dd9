#pragma once
// Where the receiver's characters come from: a serial device path, or a
// network address ("tcp://HOST:PORT", "gpsd://HOST[:PORT][/DEVICE]").

#include <string>

#include "core/io/result.h"

namespace zenitrax::serial {

struct SourceAddress {
  enum class Kind { serialdevice, tcp, gpsd };
  Kind kind = Kind::serialdevice;
  std::string host;   // network kinds; without the brackets of an IPv6 address
  std::string port;   // network kinds: a number
  std::string device; // gpsd: the device to watch; empty for all of them
  std::string text;   // the address as given
};

inline constexpr const char *kGpsdDefaultPort = "2947";

// Any text that is not a network address is a serial device path (which
// source an address stands for is the table's to say: sourcekinds.h). A network
// address that is not well formed fails, and the message says why.
ValueResult<SourceAddress> parsesourceaddress(const std::string &text);

} // namespace zenitrax::serial
