#pragma once
// The serial port as a byte source: the port logic (probe, open with row 1,
// error-mask reads, close) exactly as it is, behind the common interface.

#include "serial/bytesource.h"
#include "serial/serialport.h"

namespace zenitrax::serial {

class SerialSource final : public ByteSource {
public:
  explicit SerialSource(SerialPort &port) : port_(port) {}

  Result open() override;
  void close() override;
  bool isopen() const override { return port_.portopen; }
  bool lost() const override { return port_.portlost(); }
  std::uint32_t readcom(std::string &text) override { return port_.readcom(text); }

private:
  SerialPort &port_;
};

} // namespace zenitrax::serial
