#pragma once
// NMEA over the network: a plain TCP stream taken byte for byte, or gpsd
// asked to pass on the raw sentences of its receivers. No line settings, no
// error mask: each tick takes what has arrived, without blocking. It
// connects in the background for the receiver connection, and a peer that
// stays silent for a minute is taken as gone and connected anew.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "core/io/result.h"
#include "serial/bytesource.h"
#include "serial/gpsdfilter.h"
#include "serial/sourceaddress.h"
#include "serial/tcpconnect.h"

namespace zenitrax::serial {

class NetworkSource final : public ByteSource {
public:
  // A tick takes at most this much; a flood waits in the socket for the next.
  static constexpr std::size_t kMaxPerTick = 4u << 20;
  static constexpr std::chrono::milliseconds kConnectTimeout{3000};
  // A network peer that vanished without a word (no power, out of radio
  // range) sends nothing while its connection looks open: after this long
  // without a byte the connection is made anew. Keepalive probes notice the
  // same within about 40 s where the peer's host is gone altogether.
  static constexpr std::chrono::seconds kSilence{60};

  explicit NetworkSource(SourceAddress address);
  ~NetworkSource() override;
  NetworkSource(const NetworkSource &) = delete;
  NetworkSource &operator=(const NetworkSource &) = delete;

  Result open() override;
  // Takes over a socket that connectnow or a BackgroundConnect made for the
  // address: watches the peer's health and asks gpsd for its sentences.
  Result attach(int fd);
  void close() override;
  bool isopen() const override { return fd_ >= 0; }
  bool lost() const override { return lost_; }
  std::uint32_t readcom(std::string &text) override;

  // Connects on a thread of its own; the poll's calls of opening() take the
  // connection up once it is made.
  Result startopen(std::chrono::milliseconds wait) override;
  bool opening() override;
  Refusal refusal() const override { return refusal_; }
  bool mayanswerlater() const override { return true; }
  std::chrono::seconds quietlimit() const override { return kSilence; }
  std::string openwords() const override { return "connected"; }
  std::vector<std::string> silencecauses(const SilenceFacts &facts) const override;
  PortProbe probe() override;

  // Whether the address answers now: connects and hangs up at once.
  static Result reachable(const SourceAddress &address);

  // The command that asks gpsd for raw sentences (of one device when given).
  static std::string watchcommand(const std::string &device);

private:
  // Takes the background connection's outcome.
  Result settle();
  Result refuse(std::string words, std::string reason);

  SourceAddress address_;
  bool watches_; // gpsd: asked for its receivers' sentences, its own reports dropped
  int fd_ = -1;
  bool lost_ = false;
  GpsdFilter filter_;
  std::string received_;
  std::unique_ptr<BackgroundConnect> connecting_;
  Refusal refusal_;
};

} // namespace zenitrax::serial
