#pragma once
// The port logic: probing, opening with a row of line settings, reading what
// has arrived under the error-mask rule, closing, and the port selection.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/nmea/polldriver.h"
#include "serial/commapi.h"

namespace zenitrax::serial {

// Value tables and the ten rows of line settings (1-based indices into them).
inline constexpr std::array<std::uint32_t, 6> baudtable{1200, 2400, 4800, 9600, 19200, 38400};
inline constexpr std::array<std::uint8_t, 2> bytesizetable{7, 8};
inline constexpr std::array<std::uint8_t, 4> paritytable{EVENPARITY, MARKPARITY, NOPARITY, ODDPARITY};
inline constexpr std::array<std::uint8_t, 3> stopbitstable{ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS};

struct LineSettingsRow {
  int baud;
  int bytesize;
  int parity;
  int stopbits;
};
inline constexpr std::array<LineSettingsRow, 10> linesettings{{
    {3, 2, 3, 1}, // 4800 8N1, the NMEA 0183 settings
    {4, 2, 3, 1},
    {5, 2, 3, 1},
    {1, 1, 1, 1},
    {2, 1, 1, 1},
    {3, 1, 1, 1},
    {4, 1, 1, 1},
    {5, 1, 1, 1},
    {6, 2, 3, 1},
    {6, 1, 1, 1},
}};

// The overlapped-read record the reads are made with; its event is a
// stand-in that nothing waits on.
struct Overlapped {
  std::uint64_t Internal = 0;
  std::uint64_t InternalHigh = 0;
  std::uint32_t Offset = 0;
  std::uint32_t OffsetHigh = 0;
  CommHandle hEvent = 0;
};

// True when the mask is exactly one of the eleven error values: such a tick
// reads nothing. No bit or several bits do not stop the read.
bool singleerror(std::uint32_t mask);

class SerialPort : public CharacterSource {
public:
  using DevicePath = std::function<std::string(int port)>;

  SerialPort(CommApi &api, DevicePath devicepath) : api_(api), devicepath_(std::move(devicepath)) {}
  ~SerialPort() override;
  SerialPort(const SerialPort &) = delete;
  SerialPort &operator=(const SerialPort &) = delete;

  bool ComAvailable(std::uint8_t port);
  bool OpenCOM(std::uint8_t port);
  bool SetBaudRate(std::uint8_t row); // row 1..10 of linesettings
  // Another speed [bit/s] for the open port, the other line settings kept;
  // what arrived at the old speed is dropped. Whether the device took it.
  bool SetLineSpeed(std::uint32_t baud);
  void InitOverlapped(Overlapped &record);
  void closecom();
  std::uint32_t readcom(std::string &text) override;
  // The open-port test: the line settings of comhandle can be read.
  bool portisopen();

  // Opens comport with row 1 as start-up does. Returns whether the poll timer runs.
  bool openselected();
  // A pick in the port box (0-based item). Returns whether the poll timer runs.
  bool ComboBox1Change(int itemindex);
  // Its first steps, whatever stands behind the new number: the open port
  // closes and the number is selected.
  void selectport(int itemindex);

  // Set when the open port stopped answering (unplugged): the survey keeps
  // what it has, and the front end reports it instead of showing "Open".
  bool portlost() const { return lost_; }
  // Why the last probe or open failed, as an errno value (see
  // CommApi::getlasterror); 0 after one that succeeded.
  int openerror() const { return openerror_; }
  // The device behind comport.
  std::string device() const { return devicepath_(comport); }

  std::uint8_t comport = 1;
  CommHandle comhandle = 0;
  bool portopen = false;
  Dcb comdcb;
  Overlapped readoverlapped;

private:
  CommApi &api_;
  DevicePath devicepath_;
  std::string buffer_; // stays valid for a read the platform leaves pending
  bool lost_ = false;
  int openerror_ = 0;
};

} // namespace zenitrax::serial
