#pragma once
// A source of the receiver's characters under the poll tick: a serial port,
// a TCP stream or gpsd. Each tick takes what is waiting, without blocking.

#include "core/io/result.h"
#include "core/nmea/polldriver.h"

namespace zenitrax::serial {

class ByteSource : public CharacterSource {
public:
  // Opens or connects; the message says why it cannot.
  virtual Result open() = 0;
  virtual void close() = 0;
  virtual bool isopen() const = 0;
  // The source stopped answering since it was opened (an unplugged
  // adapter, a dropped connection); what arrived before has been delivered.
  virtual bool lost() const = 0;
};

} // namespace zenitrax::serial
