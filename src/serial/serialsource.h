#pragma once
// A serial device as a byte source: the port logic (probe, open with row 1,
// error-mask reads, close) exactly as it is, behind the common interface,
// with the line speed and the device's own reasons for a refusal or a
// silence (permission, another program holding it, a wrong speed).

#include <cstdint>
#include <string>

#include "serial/bytesource.h"
#include "serial/linespeed.h"
#include "serial/serialport.h"

namespace zenitrax::serial {

class SerialSource final : public ByteSource, public LineSpeedControl {
public:
  // The device behind port number `number` of the port logic `port`, which
  // the connection keeps: its selection (the port box) outlives each source.
  SerialSource(SerialPort &port, int number, std::string device, std::string procroot = "/proc")
      : port_(port), number_(number), device_(std::move(device)), procroot_(std::move(procroot)) {}

  Result open() override;
  void close() override;
  bool isopen() const override { return port_.portopen; }
  bool lost() const override { return port_.portlost(); }
  std::uint32_t readcom(std::string &text) override { return port_.readcom(text); }

  Refusal refusal() const override;
  std::string openwords() const override;
  std::vector<std::string> silencecauses(const SilenceFacts &facts) const override;
  PortProbe probe() override;
  LineSpeedControl *linespeed() override { return this; }

  std::uint32_t baud() const override { return baud_; }
  void setbaud(std::uint32_t baud) override;

private:
  SerialPort &port_;
  int number_;
  std::string device_;
  std::string procroot_;
  bool opened_ = false;               // the port logic opened the device for this source
  std::uint32_t baud_ = kDefaultBaud; // [bit/s] applied to the line
};

} // namespace zenitrax::serial
