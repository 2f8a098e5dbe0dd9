#include "serial/sourceaddress.h"

#include <charconv>

namespace zenitrax::serial {
namespace {

constexpr std::string_view kTcp = "tcp://";
constexpr std::string_view kGpsd = "gpsd://";

bool validport(const std::string &port) {
  int value = 0;
  const auto [end, problem] = std::from_chars(port.data(), port.data() + port.size(), value);
  return problem == std::errc{} && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

// HOST or [IPv6] then optionally ":PORT"; sets host and port (empty when absent).
bool splithostport(std::string_view text, std::string &host, std::string &port) {
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return true;
    if (!rest.starts_with(':')) return false;
    port = std::string(rest.substr(1));
    return true;
  }
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    host = std::string(text);
  } else {
    host = std::string(text.substr(0, colon));
    port = std::string(text.substr(colon + 1));
  }
  return !host.empty() && host.find(':') == std::string::npos;
}

// True for the network kinds, whether well formed or not.
bool isnetworkaddress(const std::string &text) { return text.starts_with(kTcp) || text.starts_with(kGpsd); }

} // namespace

ValueResult<SourceAddress> parsesourceaddress(const std::string &text) {
  ValueResult<SourceAddress> parsed;
  SourceAddress &address = parsed.value;
  address.text = text;
  if (!isnetworkaddress(text)) return parsed;
  const bool gpsd = text.starts_with(kGpsd);
  address.kind = gpsd ? SourceAddress::Kind::gpsd : SourceAddress::Kind::tcp;
  std::string_view rest = std::string_view(text).substr(gpsd ? kGpsd.size() : kTcp.size());
  if (gpsd) {
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
      address.device = std::string(rest.substr(slash)); // the device keeps its leading "/"
      rest = rest.substr(0, slash);
    }
  }
  if (!splithostport(rest, address.host, address.port)) {
    return {Result::failure("\"" + text + "\" has no host (" +
                            (gpsd ? "gpsd://HOST[:PORT][/DEVICE]" : "tcp://HOST:PORT") + ")")};
  }
  if (address.port.empty() && gpsd) address.port = kGpsdDefaultPort;
  if (!validport(address.port)) {
    return {
        Result::failure("\"" + text + "\" needs a port number from 1 to 65535" + (gpsd ? "" : " (tcp://HOST:PORT)"))};
  }
  return parsed;
}

} // namespace zenitrax::serial
