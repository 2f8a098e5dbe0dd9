#pragma once
// NMEA over the network: a plain TCP stream taken byte for byte, or gpsd
// asked to pass on the raw sentences of its receivers. No line settings, no
// error mask: each tick takes what has arrived, without blocking.

#include <chrono>
#include <cstdint>
#include <string>

#include "core/io/result.h"
#include "serial/bytesource.h"
#include "serial/gpsdfilter.h"
#include "serial/sourceaddress.h"

namespace zenitrax::serial {

class NetworkSource final : public ByteSource {
public:
  // A tick takes at most this much; a flood waits in the socket for the next.
  static constexpr std::size_t kMaxPerTick = 4u << 20;
  static constexpr std::chrono::milliseconds kConnectTimeout{3000};

  explicit NetworkSource(SourceAddress address) : address_(std::move(address)) {}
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

  // Whether the address answers now: connects and hangs up at once.
  static Result reachable(const SourceAddress &address);

  // The command that asks gpsd for raw sentences (of one device when given).
  static std::string watchcommand(const std::string &device);

private:
  SourceAddress address_;
  int fd_ = -1;
  bool lost_ = false;
  GpsdFilter filter_;
  std::string received_;
};

} // namespace zenitrax::serial
