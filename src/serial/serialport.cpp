#include "serial/serialport.h"

namespace zenitrax::serial {
namespace {

constexpr std::uint32_t kErrorValues[] = {CE_RXOVER, CE_OVERRUN, CE_RXPARITY, CE_FRAME, CE_BREAK, CE_TXFULL,
                                          CE_PTO,    CE_IOE,     CE_DNS,      CE_OOP,   CE_MODE};

} // namespace

bool singleerror(std::uint32_t mask) {
  for (const std::uint32_t value : kErrorValues)
    if (mask == value) return true;
  return false;
}

SerialPort::~SerialPort() {
  if (readoverlapped.hEvent != 0) api_.closeevent(readoverlapped.hEvent);
}

bool SerialPort::ComAvailable(std::uint8_t port) {
  const CommHandle probe = api_.createfile(devicepath_(port));
  // The handle read as a signed 32-bit number: positive means opened.
  if (static_cast<std::int32_t>(probe) > 0) {
    openerror_ = 0;
    api_.closehandle(probe);
    return true;
  }
  openerror_ = api_.getlasterror();
  return false;
}

bool SerialPort::OpenCOM(std::uint8_t port) {
  comhandle = api_.createfile(devicepath_(port));
  if (comhandle == kInvalidHandle) {
    openerror_ = api_.getlasterror();
    return false;
  }
  openerror_ = 0;
  InitOverlapped(readoverlapped);
  CommTimeouts timeouts;
  (void)api_.getcommtimeouts(comhandle, timeouts);
  timeouts.ReadIntervalTimeout = 2000;
  timeouts.ReadTotalTimeoutMultiplier = 20;
  timeouts.ReadTotalTimeoutConstant = 2000;
  (void)api_.setcommtimeouts(comhandle, timeouts);
  lost_ = false;
  return true;
}

bool SerialPort::SetBaudRate(std::uint8_t row) {
  if (row < 1 || row > linesettings.size()) return false;
  (void)api_.getcommstate(comhandle, comdcb);
  const LineSettingsRow &settings = linesettings[row - 1u];
  comdcb.BaudRate = baudtable[static_cast<std::size_t>(settings.baud - 1)];
  comdcb.ByteSize = bytesizetable[static_cast<std::size_t>(settings.bytesize - 1)];
  comdcb.Parity = paritytable[static_cast<std::size_t>(settings.parity - 1)];
  comdcb.StopBits = stopbitstable[static_cast<std::size_t>(settings.stopbits - 1)];
  return api_.setcommstate(comhandle, comdcb);
}

bool SerialPort::SetLineSpeed(std::uint32_t baud) {
  if (!api_.getcommstate(comhandle, comdcb)) return false;
  comdcb.BaudRate = baud;
  const bool applied = api_.setcommstate(comhandle, comdcb);
  (void)api_.purgecomm(comhandle, PURGE_RXABORT | PURGE_RXCLEAR);
  return applied;
}

void SerialPort::InitOverlapped(Overlapped &record) {
  // Each open makes a new event; the one of the earlier open is released.
  if (record.hEvent != 0 && record.hEvent != kInvalidHandle) api_.closeevent(record.hEvent);
  record = Overlapped{};
  record.hEvent = api_.createevent();
}

void SerialPort::closecom() {
  (void)api_.purgecomm(comhandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  (void)api_.setcommmask(comhandle, 0);
  (void)api_.closehandle(comhandle);
  comhandle = 0;
}

std::uint32_t SerialPort::readcom(std::string &text) {
  std::uint32_t count = 0;
  if (portopen && comhandle != kInvalidHandle) {
    std::uint32_t errors = 0;
    ComStat stat;
    if (!api_.clearcommerror(comhandle, errors, stat)) {
      // Its outputs are not valid (the device went away): read nothing.
      lost_ = true;
      return 0;
    }
    if (singleerror(errors)) return 0; // the characters stay queued for the next tick
    if (stat.cbInQue > 0) {
      buffer_.resize(stat.cbInQue);
      std::uint32_t read = 0;
      count = api_.readfile(comhandle, buffer_.data(), stat.cbInQue, read) ? read : 0;
    }
  }
  if (count > 0) text.assign(buffer_.data(), count);
  return count;
}

bool SerialPort::portisopen() { return api_.getcommstate(comhandle, comdcb); }

bool SerialPort::openselected() {
  if (!ComAvailable(comport)) return false;
  (void)OpenCOM(comport);
  (void)SetBaudRate(1);
  portopen = true;
  return true;
}

bool SerialPort::ComboBox1Change(int itemindex) {
  selectport(itemindex);
  return openselected();
}

void SerialPort::selectport(int itemindex) {
  portopen = false;
  comport = static_cast<std::uint8_t>(itemindex + 1);
  if (portisopen()) closecom();
  lost_ = false;
}

} // namespace zenitrax::serial
