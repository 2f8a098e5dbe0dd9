#pragma once
// A receiver on a serial line, without a device: what the receiver sends
// arrives intact only while the port is set to the receiver's speed; at any
// other speed the line delivers noise, as a UART does. The device can be
// missing, refused, unplugged and plugged in again; every call is recorded.

#include <cerrno>
#include <string>
#include <vector>

#include "serial/commapi.h"

namespace zenitrax::serial::testing {

class FakeLine : public CommApi {
public:
  static constexpr CommHandle kHandle = 5;

  std::uint32_t receiverbaud = 4800;
  bool present = true;
  int refusal = ENOENT; // why a missing device cannot be opened
  std::vector<std::string> calls;

  // The receiver sends bytes now, at its speed, into the port's queue.
  void send(const std::string &bytes) {
    if (!open_) return;
    if (linebaud_ == receiverbaud) {
      queue_ += bytes;
      return;
    }
    // Bits sampled at the wrong rate: each character turns into another.
    for (const char c : bytes) queue_ += static_cast<char>((static_cast<unsigned char>(c) * 7 + 13) & 0xFF);
  }
  void unplug() {
    present = false;
    unplugged_ = true;
  }
  void plugin() { present = true; }
  std::uint32_t linebaud() const { return linebaud_; }
  int opens() const { return opens_; }

  CommHandle createfile(const std::string &device) override {
    calls.push_back("createfile " + device);
    if (!present || device.empty()) return kInvalidHandle;
    ++opens_;
    open_ = true;
    unplugged_ = false;
    linebaud_ = 9600; // whatever the device was left at
    queue_.clear();
    return kHandle;
  }
  int getlasterror() const override { return open_ ? 0 : present ? ENOENT : refusal; }
  bool closehandle(CommHandle) override {
    calls.emplace_back("closehandle");
    open_ = false;
    return true;
  }
  CommHandle createevent() override { return 40; }
  void closeevent(CommHandle) override {}
  bool getcommstate(CommHandle handle, Dcb &dcb) override {
    calls.emplace_back("getcommstate");
    if (handle != kHandle || !open_) return false;
    dcb.BaudRate = linebaud_;
    dcb.ByteSize = 8;
    return true;
  }
  bool setcommstate(CommHandle, const Dcb &dcb) override {
    calls.push_back("setcommstate " + std::to_string(dcb.BaudRate));
    linebaud_ = dcb.BaudRate;
    return open_;
  }
  bool getcommtimeouts(CommHandle, CommTimeouts &) override { return open_; }
  bool setcommtimeouts(CommHandle, const CommTimeouts &) override { return open_; }
  bool clearcommerror(CommHandle, std::uint32_t &errors, ComStat &stat) override {
    if (!open_ || unplugged_) return false;
    errors = 0;
    stat.cbInQue = static_cast<std::uint32_t>(queue_.size());
    return true;
  }
  bool readfile(CommHandle, char *buffer, std::uint32_t count, std::uint32_t &read) override {
    read = static_cast<std::uint32_t>(std::min<std::size_t>(count, queue_.size()));
    queue_.copy(buffer, read);
    queue_.erase(0, read);
    return true;
  }
  bool purgecomm(CommHandle, std::uint32_t flags) override {
    calls.push_back("purgecomm " + std::to_string(flags));
    queue_.clear();
    return open_;
  }
  bool setcommmask(CommHandle, std::uint32_t) override { return true; }

private:
  bool open_ = false;
  bool unplugged_ = false;
  std::uint32_t linebaud_ = 0;
  int opens_ = 0;
  std::string queue_;
};

} // namespace zenitrax::serial::testing
