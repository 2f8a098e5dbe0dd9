#pragma once
// The communications calls that the port logic relies on, in the form it
// expects them: a handle per open device, line settings, read time-outs, an
// error mask with the count of waiting characters, reads of what is waiting.

#include <cstdint>
#include <string>

namespace zenitrax::serial {

using CommHandle = std::intptr_t;
inline constexpr CommHandle kInvalidHandle = -1;

// Line settings. Only these four are ever changed; everything else the
// device reports stays as it was.
struct Dcb {
  std::uint32_t BaudRate = 0;
  std::uint8_t ByteSize = 0;
  std::uint8_t Parity = 0;   // NOPARITY 0, ODDPARITY 1, EVENPARITY 2, MARKPARITY 3, SPACEPARITY 4
  std::uint8_t StopBits = 0; // ONESTOPBIT 0, ONE5STOPBITS 1, TWOSTOPBITS 2
};

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;
inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

struct CommTimeouts { // [ms]
  std::uint32_t ReadIntervalTimeout = 0;
  std::uint32_t ReadTotalTimeoutMultiplier = 0;
  std::uint32_t ReadTotalTimeoutConstant = 0;
  std::uint32_t WriteTotalTimeoutMultiplier = 0;
  std::uint32_t WriteTotalTimeoutConstant = 0;
};

// Error mask bits.
inline constexpr std::uint32_t CE_RXOVER = 0x0001;
inline constexpr std::uint32_t CE_OVERRUN = 0x0002;
inline constexpr std::uint32_t CE_RXPARITY = 0x0004;
inline constexpr std::uint32_t CE_FRAME = 0x0008;
inline constexpr std::uint32_t CE_BREAK = 0x0010;
inline constexpr std::uint32_t CE_TXFULL = 0x0100;
inline constexpr std::uint32_t CE_PTO = 0x0200;
inline constexpr std::uint32_t CE_IOE = 0x0400;
inline constexpr std::uint32_t CE_DNS = 0x0800;
inline constexpr std::uint32_t CE_OOP = 0x1000;
inline constexpr std::uint32_t CE_MODE = 0x8000;

inline constexpr std::uint32_t PURGE_TXABORT = 0x0001;
inline constexpr std::uint32_t PURGE_RXABORT = 0x0002;
inline constexpr std::uint32_t PURGE_TXCLEAR = 0x0004;
inline constexpr std::uint32_t PURGE_RXCLEAR = 0x0008;

struct ComStat {
  std::uint32_t cbInQue = 0; // characters waiting
};

class CommApi {
public:
  virtual ~CommApi() = default;
  // Opens the device exclusively for reading and writing; kInvalidHandle
  // when it is missing, in use or not ours to open.
  virtual CommHandle createfile(const std::string &device) = 0;
  // Why the last createfile failed, as an errno value (EACCES: no
  // permission); 0 after one that succeeded, or where the layer cannot tell.
  virtual int getlasterror() const { return 0; }
  virtual bool closehandle(CommHandle handle) = 0;
  // The stand-in of the overlapped-read event: created per open, released
  // when no longer needed.
  virtual CommHandle createevent() = 0;
  virtual void closeevent(CommHandle event) = 0;
  virtual bool getcommstate(CommHandle handle, Dcb &dcb) = 0;
  virtual bool setcommstate(CommHandle handle, const Dcb &dcb) = 0;
  virtual bool getcommtimeouts(CommHandle handle, CommTimeouts &timeouts) = 0;
  virtual bool setcommtimeouts(CommHandle handle, const CommTimeouts &timeouts) = 0;
  // Errors since the last call (and their reset) and the waiting count.
  virtual bool clearcommerror(CommHandle handle, std::uint32_t &errors, ComStat &stat) = 0;
  // Reads up to count characters that are already waiting. False when
  // nothing could be delivered at once (a pending or failed read).
  virtual bool readfile(CommHandle handle, char *buffer, std::uint32_t count, std::uint32_t &read) = 0;
  virtual bool purgecomm(CommHandle handle, std::uint32_t flags) = 0;
  virtual bool setcommmask(CommHandle handle, std::uint32_t mask) = 0;
};

} // namespace zenitrax::serial
