#pragma once
// The receiver connection: the one object a front end asks for the
// receiver's characters, whatever stands behind the port number (a serial
// device with its port logic, gpsd or a TCP stream: any ByteSource, made by
// the table of source kinds and never asked which). It opens with a reason
// when it cannot, hands the poll tick what has arrived, notices a source that
// stopped answering and tries it again every 5 seconds, sets and finds the
// line's speed, tells when nothing usable arrives, and says how it stands.
//
// Everything happens inside the calls the front end makes (open, the poll's
// read, retry, close); what the front end should tell the user is queued as
// events and taken after the tick, so that the characters of a tick are
// surveyed before the news about them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/result.h"
#include "core/nmea/polldriver.h"
#include "serial/bytesource.h"
#include "serial/commapi.h"
#include "serial/linespeed.h"
#include "serial/sentencewatch.h"
#include "serial/serialport.h"

namespace zenitrax::serial {

struct ConnectionEvent {
  enum class Kind {
    lost,          // stopped answering: closed, and tried again every 5 seconds
    reopened,      // back after a loss
    silent,        // open, but no whole sentence arrives; the text gives the likely causes
    receiving,     // whole sentences arrive again after a silence was told
    lineload,      // the stream fills more than 90 % of what the line carries
    speedfound,    // detection found the receiver's speed
    speednotfound, // detection found no speed; the line keeps the rate it fell back to
  };
  Kind kind;
  std::string text; // a whole sentence for the user, naming the source
};

class ReceiverConnection final : public CharacterSource {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using DevicePath = std::function<std::string(int port)>;

  static constexpr std::chrono::seconds kRetryInterval{5};
  static constexpr std::chrono::seconds kFirstSilence{10}; // after opening
  static constexpr std::chrono::seconds kLaterSilence{30}; // after the last sentence
  static constexpr std::chrono::milliseconds kConnectTimeout{3000};
  // Detection listens this long at each rate at most, and moves on early
  // once this many characters came without a whole sentence.
  static constexpr std::chrono::milliseconds kDetectListen{2500};
  static constexpr std::uint64_t kDetectNoise = 2000;
  static constexpr std::chrono::seconds kLoadWindow{10};

  struct Options {
    // Names read "COM 1 (/dev/ttyUSB0)"; false: the device or address alone.
    bool numbered = true;
    // A source that may come by itself (a network server) and cannot be
    // reached when opened is tried again every 5 seconds, as a lost one is;
    // false: the open fails for good.
    bool retryunreachable = false;
    // How long open waits for a source that connects in the background (a
    // network source) before it goes on (the poll's reads then complete it).
    std::chrono::milliseconds connectwait = kConnectTimeout;
    // How the user asks for speed detection, for the silence message.
    std::string detecthint = "--baud auto";
    std::string procroot = "/proc";
  };

  enum class State { closed, failed, connecting, detecting, open, retrying };

  ReceiverConnection(CommApi &comm, DevicePath devicepath, Options options);
  ReceiverConnection(CommApi &comm, DevicePath devicepath, Options options, Clock clock);
  ~ReceiverConnection() override;
  ReceiverConnection(const ReceiverConnection &) = delete;
  ReceiverConnection &operator=(const ReceiverConnection &) = delete;

  // The opening steps for port number port (1 to 8): the source the address
  // behind it stands for opens (a device by the port logic, then the line
  // speed; a network address by connecting). The message says why it cannot
  // open; a source that goes on connecting in the background counts as opened.
  Result open(int port);
  // A pick in the port box (0-based item): the port logic's own selection
  // (whatever is open closes first), then as open.
  Result choose(int itemindex);
  void close();
  // The poll's read. Also completes a background connection, takes the
  // detection a step further, retries a lost source when it is due, and
  // applies the silence and line-load rules.
  std::uint32_t readcom(std::string &text) override;
  // Tries a lost or unreachable source again now.
  void retry();

  // The line speed for sources on a serial line: applied at once to an open
  // one, and to every later open. Detection starts at once on an open line.
  void setspeed(LineSpeed speed);
  // What was asked for; after a detection, the rate found (or kept).
  LineSpeed speed() const { return speed_; }

  State state() const { return state_; }
  // Whether the poll should run: a source open, being connected or being
  // listened to for its speed.
  bool reading() const;
  bool retrying() const { return state_ == State::retrying; }
  // How it stands, in words for a tooltip or a list: "open, 4800 baud 8N1",
  // "connected", "missing", "stopped answering; trying again every 5 seconds".
  std::string statewords() const;
  // The fix for the last refusal when the user can mend it (permission), else "".
  const std::string &advice() const { return advice_; }
  // "COM 1 (/dev/ttyUSB0)", or the device alone.
  std::string name() const;
  int port() const { return port_.comport; }
  // Whether whole sentences came since the front end began (all opens
  // together): the number of ticks that brought any.
  std::uint64_t sentences() const { return totalsentences_; }

  // The silence message for now: how long nothing came, and the likely causes.
  std::string silencemessage() const;

  // What happened since the last call, in order.
  std::vector<ConnectionEvent> takeevents();

  // Whether port's device or address could be opened now, as `ports` lists
  // it. Nothing is kept open.
  PortProbe probe(int port);

  // The port logic (the port box's selection), for the program's checks.
  const SerialPort &serialport() const { return port_; }

private:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Makes the source behind the selected number and opens it.
  Result opensource();
  // Opens the source held; initial: the first attempt of this open.
  Result startsource(bool initial);
  // The outcome of an open that is over.
  Result settle(bool initial);
  void sourceopened(TimePoint now);
  Result refuse(const Refusal &refusal);
  void opened(TimePoint now);
  void startdetection(LineSpeedControl &line, TimePoint now);
  void listenat(LineSpeedControl &line, std::uint32_t rate, TimePoint now);
  std::uint32_t detectstep(LineSpeedControl &line, std::string &text, std::uint32_t count, TimePoint now);
  void observe(std::string_view chunk, TimePoint now);
  void checksilence(TimePoint now);
  void checkload(const LineSpeedControl &line, TimePoint now);
  void lose(TimePoint now, const std::string &why, bool silently);
  LineSpeedControl *line() const { return source_ ? source_->linespeed() : nullptr; }
  std::string silencemessage(std::chrono::seconds quiet) const;
  std::string device() const { return devicepath_(port_.comport); }
  void tell(ConnectionEvent::Kind kind, std::string text) { events_.push_back({kind, std::move(text)}); }

  CommApi &comm_;
  DevicePath devicepath_;
  Options options_;
  Clock clock_;
  SerialPort port_;

  // What stands behind the selected number, from the last open or pick on.
  std::unique_ptr<ByteSource> source_;
  bool initialconnect_ = false; // the connection under way is the first of this open

  State state_ = State::closed;
  std::string words_;  // why it failed or is being retried, in a word or two
  std::string advice_; // see advice()
  bool lost_ = false;  // retrying a source that was open, not one that never opened
  bool losttold_ = false;
  bool silentloss_ = false; // the last loss was a peer's silence, and nothing came since
  TimePoint lastattempt_{};

  LineSpeed speed_;

  // Detection.
  std::size_t rateindex_ = 0;
  TimePoint rateuntil_{};
  SentenceWatch ratewatch_;
  std::string held_; // what arrived at the rate being tried

  // The silence and line-load rules.
  SentenceWatch watch_;
  std::uint64_t totalsentences_ = 0;
  bool sentencesinceopen_ = false;
  TimePoint openedat_{};
  TimePoint lastsentence_{};
  TimePoint lastdata_{};
  std::uint64_t noise_ = 0; // characters since the last whole sentence
  bool silencetold_ = false;
  TimePoint loadfrom_{};
  std::uint64_t loadbytes_ = 0;
  bool loadtold_ = false;

  std::vector<ConnectionEvent> events_;
};

} // namespace zenitrax::serial
