#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/optiontable.h"
#include "core/nmea/polldriver.h"
#include "serial/porttable.h"
#include "serial/receiverconnection.h"
#include "serial/termioscomm.h"

namespace zenitrax::cli {
namespace {

// How long a device is listened to at one given speed: receivers talk every second.
constexpr auto kListen = std::chrono::milliseconds(2500);

// Listens to an available device at the speed asked for: what it hears, in words.
std::string listen(serial::CommApi &comm, const serial::PortTable &table, int port, const serial::LineSpeed &speed) {
  serial::ReceiverConnection receiver(comm, [&table](int number) { return table.path(number); }, {});
  receiver.setspeed(speed);
  if (!receiver.open(port).ok) return "cannot be listened to";
  std::string heard;
  const auto until = std::chrono::steady_clock::now() + kListen;
  // Detection ends with its own verdict; a given speed after the time.
  while (heard.empty() && (speed.detect || std::chrono::steady_clock::now() < until) && receiver.sentences() == 0) {
    std::string text;
    (void)receiver.readcom(text);
    for (const serial::ConnectionEvent &event : receiver.takeevents())
      if (event.kind == serial::ConnectionEvent::Kind::speednotfound)
        heard = "no NMEA at " + serial::detectionratestext() + " baud";
    std::this_thread::sleep_for(PollDriver::kInterval);
  }
  if (heard.empty())
    heard = receiver.sentences() > 0 ? "NMEA at " + std::to_string(receiver.speed().baud) + " baud"
                                     : "no NMEA at " + std::to_string(speed.baud) + " baud";
  receiver.close();
  return heard;
}

} // namespace

int portscommand(int argc, char **argv, int first) {
  std::map<int, std::string> mapped;
  int selected = 0;
  serial::LineSpeed speed;
  bool listening = false;
  const Option options[] = {comoption(selected, mapped),
                            {"--baud", serial::speedoption(speed).takes, [&](std::string_view value) {
                               listening = true;
                               return serial::speedoption(speed).set(value);
                             }}};
  if (const Reading read = readoptions("ports", options, argc, argv, first); !read.go) return read.status;
  const serial::PortTable table = serial::PortTable::discover(mapped);
  serial::TermiosComm comm;
  serial::ReceiverConnection receiver(comm, [&table](int port) { return table.path(port); }, {});
  // The fix for each refused device, told once for all the ports it concerns.
  std::map<std::string, std::string> refused;
  for (int port = 1; port <= serial::kPortCount; ++port) {
    const std::string &path = table.path(port);
    serial::PortProbe probe = receiver.probe(port);
    if (!probe.advice.empty()) {
      std::string &ports = refused[probe.advice];
      ports += (ports.empty() ? "" : ", ") + serial::PortTable::name(port);
    }
    if (listening && probe.state == "available") probe.state += ", " + listen(comm, table, port, speed);
    std::printf("%s\t%s\t%s\n", serial::PortTable::name(port).c_str(), path.empty() ? "-" : path.c_str(),
                probe.state.c_str());
    std::fflush(stdout);
  }
  const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  for (const auto &[advice, ports] : refused) complain(ports + ": " + advice);
  return written ? kExitOk : kExitFailure;
}

} // namespace zenitrax::cli
