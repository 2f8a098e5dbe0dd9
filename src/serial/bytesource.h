#pragma once
// A source of the receiver's characters under the poll tick: a serial device,
// a TCP stream, gpsd, a file or standard input. Each tick takes what is
// waiting, without blocking. The receiver connection holds any of them
// through this interface and never asks which: what only some kinds do (a
// line speed, a connection made in the background, a peer that may fall
// silent) each source says for itself through the calls below, whose
// defaults fit a source that has no such thing.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io/result.h"
#include "core/nmea/polldriver.h"

namespace zenitrax::serial {

// Why a source could not be opened, in the user's terms.
struct Refusal {
  std::string words;  // for a list of ports: "missing", "no permission", "refused", ...
  std::string reason; // for a message after "cannot open NAME: "
  std::string advice; // the fix when the user can make it (permission), else ""
};

// How an address reads in a list of sources, and why it cannot be opened.
struct PortProbe {
  std::string state;  // "available", "in use by gpsd (PID 812)", "no permission", "missing", "reachable", ...
  std::string advice; // the fix for a refusal the user can mend (permission), else ""
};

// What the receiver connection has seen when nothing usable arrives, for a
// source's likely causes.
struct SilenceFacts {
  std::uint64_t noise = 0; // characters since the last whole sentence
  std::string detecthint;  // how the user asks for speed detection: "--baud auto"
};

// A serial line's speed, the one setting a receiver's line needs from us.
class LineSpeedControl {
public:
  virtual ~LineSpeedControl() = default;
  // The speed the line is at [bit/s].
  virtual std::uint32_t baud() const = 0;
  // Sets another speed, the other line settings kept; what arrived at the
  // old speed is dropped. baud() then says what the device took.
  virtual void setbaud(std::uint32_t baud) = 0;
};

class ByteSource : public CharacterSource {
public:
  // Opens or connects; the message says why it cannot.
  virtual Result open() = 0;
  virtual void close() = 0;
  virtual bool isopen() const = 0;
  // The source stopped answering since it was opened (an unplugged
  // adapter, a dropped connection); what arrived before has been delivered.
  virtual bool lost() const = 0;
  // Nothing more will ever come (the end of a file); a receiver never ends.
  virtual bool ended() const { return false; }

  // Opens, waiting at most this long for a source that connects in the
  // background; one still connecting then is no failure (see opening()).
  virtual Result startopen(std::chrono::milliseconds /*wait*/) { return open(); }
  // Whether an open is still under way. Looks in on it: once it is over the
  // source is open, or refusal() says why not.
  virtual bool opening() { return false; }
  // Why the last open failed.
  virtual Refusal refusal() const = 0;
  // Whether a source that cannot be opened at the start may come by itself
  // (a server not up yet), so that trying it again is worth it.
  virtual bool mayanswerlater() const { return false; }
  // After this long without a byte the source counts as lost and is opened
  // anew (a network peer that vanished without a word); zero: never.
  virtual std::chrono::seconds quietlimit() const { return std::chrono::seconds(0); }
  // How it stands while open: "open, 4800 baud 8N1", "connected".
  virtual std::string openwords() const { return "open"; }
  // The likely causes, most likely first, when no whole sentence arrives.
  virtual std::vector<std::string> silencecauses(const SilenceFacts &facts) const = 0;
  // Whether it could be opened now, as a list of ports shows it; nothing is
  // kept open.
  virtual PortProbe probe() = 0;
  // The line's speed, for a source on a serial line; nullptr for the others.
  virtual LineSpeedControl *linespeed() { return nullptr; }
};

} // namespace zenitrax::serial
