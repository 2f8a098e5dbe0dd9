// The receiver connection's state machine on a fake line (open, speed,
// detection, silence, line load, lost and retried) with a clock the test
// moves, and its network side against sockets on loopback.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "serial/fakeline.h"
#include "serial/receiverconnection.h"
#include "serial/termioscomm.h"
#include "support/files.h"
#include "support/loopbacklistener.h"
#include "support/ptypair.h"
#include "support/sentencetext.h"
#include "support/tempfolder.h"

namespace zenitrax::serial {
namespace {

using namespace std::chrono_literals;
using testing::FakeLine;
using testsupport::sentence;
using Kind = ConnectionEvent::Kind;

// One second of a receiver: about 330 characters.
const std::string kBurst = sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                           sentence("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45") +
                           sentence("GPGSV,2,2,08,15,58,120,47,18,12,030,38,22,44,250,43,24,05,170,35") +
                           sentence("GPGLL,4916.45,N,12311.12,W,225444,A");

// The connection on a fake line, with a clock that moves only when told.
struct Bench {
  explicit Bench(ReceiverConnection::Options options = {}, std::string device = "/dev/ttyFAKE0")
      : path(std::move(device)), connection(
                                     line, [this](int) { return path; }, std::move(options), [this] { return now; }) {}

  // Poll ticks for this long; the receiver sends burst at the start of every second.
  std::string run(std::chrono::milliseconds span, const std::string &burst = "") {
    std::string delivered;
    for (const auto end = now + span; now < end;) {
      if (!burst.empty() && now >= nextburst) {
        line.send(burst);
        sent += burst;
        nextburst += 1s;
      }
      now += 110ms;
      std::string text;
      if (const std::uint32_t count = connection.readcom(text); count > 0) delivered.append(text, 0, count);
      for (ConnectionEvent &event : connection.takeevents()) events.push_back(std::move(event));
    }
    return delivered;
  }
  std::vector<std::string> told(Kind kind) const {
    std::vector<std::string> texts;
    for (const ConnectionEvent &event : events)
      if (event.kind == kind) texts.push_back(event.text);
    return texts;
  }
  int calls(const std::string &prefix) const {
    return static_cast<int>(std::count_if(line.calls.begin(), line.calls.end(),
                                          [&](const std::string &call) { return call.rfind(prefix, 0) == 0; }));
  }

  FakeLine line;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
  std::chrono::steady_clock::time_point nextburst = now;
  std::string path;
  std::string sent;
  std::vector<ConnectionEvent> events;
  ReceiverConnection connection;
};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

TEST(ReceiverConnection, OpensAtTheSpeedAskedForAndChangesItWhileOpen) {
  for (const std::uint32_t rate : {4800u, 9600u, 115200u, 921600u}) {
    SCOPED_TRACE(rate);
    Bench b;
    b.line.receiverbaud = rate;
    b.connection.setspeed({rate, false});
    ASSERT_TRUE(b.connection.open(1).ok);
    EXPECT_EQ(b.line.linebaud(), rate);
    EXPECT_EQ(b.connection.statewords(), "open, " + std::to_string(rate) + " baud 8N1");
    // The port logic's own steps come first, unchanged: probe, open, row 1.
    const std::vector<std::string> portlogic{"createfile /dev/ttyFAKE0", "closehandle", "createfile /dev/ttyFAKE0",
                                             "getcommstate", "setcommstate 4800"};
    ASSERT_GE(b.line.calls.size(), portlogic.size());
    EXPECT_EQ(std::vector<std::string>(b.line.calls.begin(), b.line.calls.begin() + 5), portlogic);
    EXPECT_EQ(b.calls("setcommstate"), rate == 4800 ? 1 : 2) << "4800 is the port logic's own rate";
    EXPECT_EQ(b.run(1500ms, kBurst).substr(0, kBurst.size()), kBurst);
  }
  Bench b;
  ASSERT_TRUE(b.connection.open(1).ok);
  b.connection.setspeed({38400, false});
  EXPECT_EQ(b.line.linebaud(), 38400u);
  EXPECT_EQ(b.connection.statewords(), "open, 38400 baud 8N1");
}

TEST(ReceiverConnection, APseudoTerminalKeepsEachSpeedItIsSetTo) {
  const std::pair<std::uint32_t, speed_t> codes[] = {
      {1200, B1200},   {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  ASSERT_EQ(std::size(codes), kStandardRates.size());
  for (const auto &[rate, code] : codes) {
    SCOPED_TRACE(rate);
    testsupport::PtyPair pty(testsupport::PtyPair::Line::asopened);
    ASSERT_TRUE(pty.ok());
    TermiosComm comm;
    ReceiverConnection connection(comm, [&](int) { return pty.device(); }, {});
    connection.setspeed({rate, false});
    ASSERT_TRUE(connection.open(1).ok);
    const termios settings = pty.settings();
    EXPECT_EQ(::cfgetispeed(&settings), code);
    EXPECT_EQ(::cfgetospeed(&settings), code);
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8)) << "8N1 kept";
    EXPECT_EQ(connection.statewords(), "open, " + std::to_string(rate) + " baud 8N1");
    connection.close();
  }
}

TEST(ReceiverConnection, DetectionKeepsTheFirstRateWithWholeSentences) {
  for (std::size_t i = 0; i < kDetectionRates.size(); ++i) {
    const std::uint32_t rate = kDetectionRates[i];
    SCOPED_TRACE(rate);
    Bench b;
    b.line.receiverbaud = rate;
    b.connection.setspeed({kDefaultBaud, true});
    ASSERT_TRUE(b.connection.open(1).ok);
    EXPECT_TRUE(b.connection.reading());
    std::string delivered;
    for (int i = 0; i < 200 && b.told(Kind::speedfound).empty(); ++i) delivered += b.run(110ms, kBurst);
    ASSERT_EQ(b.told(Kind::speedfound).size(), 1u);
    EXPECT_TRUE(contains(b.told(Kind::speedfound)[0], "talks at " + std::to_string(rate) + " baud"));
    EXPECT_EQ(b.connection.speed(), (LineSpeed{rate, false}));
    EXPECT_EQ(b.connection.statewords(), "open, " + std::to_string(rate) + " baud 8N1");
    // A few seconds per rate tried before it.
    EXPECT_LE(b.now - (std::chrono::steady_clock::time_point{} + 1h), (i + 1) * ReceiverConnection::kDetectListen + 1s);
    // Nothing heard at a wrong rate reaches the survey: it begins with a whole sentence.
    delivered += b.run(1500ms, kBurst);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered[0], '$');
    EXPECT_TRUE(contains(b.sent, delivered.substr(0, 200)));
    EXPECT_TRUE(std::all_of(delivered.begin(), delivered.end(),
                            [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n'; }));
  }
  // A rate outside the list is not found: the line goes back to the rate asked for.
  Bench b;
  b.line.receiverbaud = 230400;
  b.connection.setspeed({9600, true});
  ASSERT_TRUE(b.connection.open(1).ok);
  const std::string delivered = b.run(20s, kBurst);
  EXPECT_TRUE(delivered.empty() || delivered.find('$') == std::string::npos);
  ASSERT_EQ(b.told(Kind::speednotfound).size(), 1u);
  EXPECT_TRUE(contains(b.told(Kind::speednotfound)[0], "4800, 9600, 38400, 115200, 19200, 57600"));
  EXPECT_EQ(b.line.linebaud(), 9600u);
  EXPECT_EQ(b.connection.statewords(), "open, 9600 baud 8N1");
}

TEST(ReceiverConnection, SilenceIsToldOnceWithItsLikelyCauses) {
  Bench b;
  ASSERT_TRUE(b.connection.open(1).ok);
  b.run(9800ms);
  EXPECT_TRUE(b.events.empty());
  b.run(400ms);
  ASSERT_EQ(b.told(Kind::silent).size(), 1u);
  const std::string first = b.told(Kind::silent)[0];
  EXPECT_TRUE(contains(first, "No whole NMEA sentence from COM 1 (/dev/ttyFAKE0) for 10 s")) << first;
  EXPECT_TRUE(contains(first,
                       "(1) a wrong speed: the line is at 4800 baud; --baud auto tries 9600, 38400, 115200, "
                       "19200, 57600; (2) nothing is connected"))
      << first;
  b.run(60s);
  EXPECT_EQ(b.told(Kind::silent).size(), 1u) << "told once";
  EXPECT_TRUE(b.connection.reading()) << "a silent line stays open";

  // Sentences again, then 30 s without one.
  b.run(1s, kBurst);
  EXPECT_EQ(b.told(Kind::receiving).size(), 1u);
  b.run(28s);
  EXPECT_EQ(b.told(Kind::silent).size(), 1u);
  b.run(2s);
  ASSERT_EQ(b.told(Kind::silent).size(), 2u);
  EXPECT_TRUE(contains(b.told(Kind::silent)[1], "for 30 s"));

  // Noise at a wrong speed is counted in the message.
  Bench noisy;
  noisy.line.receiverbaud = 38400;
  ASSERT_TRUE(noisy.connection.open(1).ok);
  noisy.run(10500ms, kBurst);
  ASSERT_EQ(noisy.told(Kind::silent).size(), 1u);
  EXPECT_TRUE(contains(noisy.told(Kind::silent)[0], "characters came that form no sentence"));
}

TEST(ReceiverConnection, SilenceNamesAProgramThatHoldsTheDeviceFirst) {
  // A /proc of one other process, gpsd, with the device open.
  testsupport::TempFolder folder("holders");
  const std::string device = folder.file("ttyUSB0");
  ASSERT_TRUE(testsupport::writetext(device, ""));
  std::filesystem::create_directories(folder.path() / "proc" / "4242" / "fd");
  std::filesystem::create_symlink(device, folder.path() / "proc" / "4242" / "fd" / "7");
  ASSERT_TRUE(testsupport::writetext(folder.file("proc/4242/comm"), "gpsd\n"));
  ReceiverConnection::Options options;
  options.procroot = folder.file("proc");
  options.detecthint = "\"detect\" in the port speed menu";
  Bench b(options, device);
  ASSERT_TRUE(b.connection.open(1).ok);
  b.run(10500ms);
  ASSERT_EQ(b.told(Kind::silent).size(), 1u);
  const std::string text = b.told(Kind::silent)[0];
  EXPECT_TRUE(contains(text, "(1) another program holds the device and takes the sentences: gpsd (PID 4242)")) << text;
  EXPECT_TRUE(contains(text, "(2) a wrong speed")) << text;
  EXPECT_TRUE(contains(text, "\"detect\" in the port speed menu tries")) << text;
}

TEST(ReceiverConnection, ALostDeviceIsToldAndTriedEveryFiveSeconds) {
  Bench b;
  b.connection.setspeed({19200, false});
  b.line.receiverbaud = 19200;
  ASSERT_TRUE(b.connection.open(1).ok);
  EXPECT_EQ(b.run(1s, kBurst), kBurst);
  b.line.unplug();
  b.run(110ms);
  ASSERT_EQ(b.told(Kind::lost), (std::vector<std::string>{"COM 1 (/dev/ttyFAKE0) stopped answering"}));
  EXPECT_TRUE(b.connection.retrying());
  EXPECT_FALSE(b.connection.reading());
  EXPECT_EQ(b.connection.statewords(), "stopped answering; trying again every 5 seconds");
  const int attempts = b.calls("createfile");
  b.run(4700ms);
  EXPECT_EQ(b.calls("createfile"), attempts) << "not before 5 s";
  b.run(400ms);
  EXPECT_EQ(b.calls("createfile"), attempts + 1);
  b.line.plugin();
  b.run(5s);
  EXPECT_EQ(b.told(Kind::reopened), (std::vector<std::string>{"COM 1 (/dev/ttyFAKE0) reopened"}));
  EXPECT_EQ(b.connection.statewords(), "open, 19200 baud 8N1") << "the speed asked for, again";
  b.nextburst = b.now;
  EXPECT_EQ(b.run(500ms, kBurst), kBurst);
  EXPECT_TRUE(b.told(Kind::silent).empty());
}

TEST(ReceiverConnection, ALineFilledAboveNinetyPercentIsToldOnce) {
  struct Row {
    std::size_t persecond; // characters the receiver sends every second
    bool told;
  };
  // 4800 baud carries 480 characters a second.
  for (const Row row : {Row{460, true}, Row{300, false}, Row{4000, false}}) {
    SCOPED_TRACE(row.persecond);
    std::string second;
    while (second.size() + kBurst.size() <= row.persecond) second += kBurst;
    second += std::string(row.persecond - second.size(), ' ');
    Bench b;
    ASSERT_TRUE(b.connection.open(1).ok);
    b.run(35s, second);
    EXPECT_EQ(b.told(Kind::lineload).size(), row.told ? 1u : 0u);
    if (row.told) {
      const std::string text = b.told(Kind::lineload)[0];
      EXPECT_TRUE(contains(text, "fills 96 % of what 4800 baud carries")) << text;
      EXPECT_TRUE(contains(text, "use a higher speed or fewer messages")) << text;
    }
  }
}

TEST(ReceiverConnection, OpenRefusalsSayWhich) {
  struct Row {
    int error;
    const char *words;
    const char *reason;
  };
  const Row rows[] = {
      {ENOENT, "missing", "the device is missing (is the receiver plugged in?)"},
      {ENOTTY, "not a serial device", "it is not a serial device"},
      {EBUSY, "busy", "busy: another program has it for exclusive use"},
      {EWOULDBLOCK, "busy", "busy: another program has it for exclusive use"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.words);
    Bench b;
    b.line.present = false;
    b.line.refusal = row.error;
    const Result opened = b.connection.open(1);
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message, std::string("cannot open COM 1 (/dev/ttyFAKE0): ") + row.reason);
    EXPECT_EQ(b.connection.statewords(), row.words);
    EXPECT_FALSE(b.connection.reading());
    EXPECT_FALSE(b.connection.retrying()) << "a device that cannot be opened is not tried again";
    EXPECT_EQ(b.connection.probe(1).state, row.words);
  }
  Bench nothing({}, "");
  const Result opened = nothing.connection.open(4);
  EXPECT_EQ(opened.message, "cannot open COM 4 (no device): nothing stands behind it");
  EXPECT_EQ(nothing.connection.statewords(), "no device");
  EXPECT_EQ(nothing.connection.probe(4).state, "no device");
}

using Listener = testsupport::LoopbackListener;

// Ticks with the clock standing still until the condition holds (a network
// connection completes on its own thread), for at most two seconds.
bool settle(Bench &b, const std::function<bool()> &condition) {
  for (int i = 0; i < 200 && !condition(); ++i) {
    std::this_thread::sleep_for(10ms);
    b.run(0ms);
    std::string text;
    (void)b.connection.readcom(text);
  }
  return condition();
}

TEST(ReceiverConnection, ANetworkSourceUnreachableAtTheStartIsTriedAgainWhenAsked) {
  int port = 0;
  { port = Listener().port(); } // nobody listens there now
  const std::string address = "tcp://127.0.0.1:" + std::to_string(port);

  Bench once({}, address);
  const Result refused = once.connection.open(3);
  EXPECT_EQ(refused.message,
            "cannot open COM 3 (" + address + "): the connection was refused (is the server running?)");
  EXPECT_EQ(once.connection.statewords(), "refused");
  EXPECT_FALSE(once.connection.retrying());

  ReceiverConnection::Options options;
  options.retryunreachable = true;
  Bench b(options, address);
  EXPECT_FALSE(b.connection.open(3).ok);
  EXPECT_TRUE(b.connection.retrying());
  EXPECT_EQ(b.connection.statewords(), "refused; trying again every 5 seconds");
  Listener server(port);
  ASSERT_TRUE(server.ok());
  b.run(4800ms);
  EXPECT_TRUE(b.connection.retrying());
  b.run(300ms);
  ASSERT_TRUE(settle(b, [&] { return b.connection.statewords() == "connected"; })) << b.connection.statewords();
  const int peer = server.acceptkept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(::send(peer, kBurst.data(), kBurst.size(), MSG_NOSIGNAL), static_cast<ssize_t>(kBurst.size()));
  std::string delivered;
  for (int i = 0; i < 100 && delivered.size() < kBurst.size(); ++i) {
    std::this_thread::sleep_for(5ms);
    std::string text;
    if (const auto count = b.connection.readcom(text); count > 0) delivered.append(text, 0, count);
  }
  EXPECT_EQ(delivered, kBurst);
  EXPECT_TRUE(b.told(Kind::reopened).empty()) << "it never was open before";
}

TEST(ReceiverConnection, ConnectingToAPeerThatNeverAnswersHoldsNothingUp) {
  // A listener whose queue is full: further handshakes get no answer.
  Listener silent(0, 0);
  ASSERT_TRUE(silent.ok());
  silent.fillqueue();
  ReceiverConnection::Options options;
  options.retryunreachable = true;
  // Long enough that polls held by the handshake could not pass for polls
  // that return at once.
  options.connectwait = 1500ms;
  Bench b(options, silent.address());
  EXPECT_TRUE(b.connection.open(1).ok) << "still connecting";
  EXPECT_EQ(b.connection.statewords(), "connecting");
  EXPECT_TRUE(b.connection.reading());
  // Polls return while the handshake waits; one held by it would return
  // only once it had failed.
  int returnedconnecting = 0;
  const auto started = std::chrono::steady_clock::now();
  while (b.connection.state() == ReceiverConnection::State::connecting &&
         std::chrono::steady_clock::now() - started < 6s) {
    std::string text;
    (void)b.connection.readcom(text);
    if (b.connection.state() == ReceiverConnection::State::connecting) ++returnedconnecting;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(returnedconnecting, 2);
  EXPECT_EQ(b.connection.statewords(), "unreachable; trying again every 5 seconds");
}

TEST(ReceiverConnection, APeerThatFallsSilentIsConnectedAnew) {
  Listener server;
  ASSERT_TRUE(server.ok());
  Bench b({}, server.address());
  ASSERT_TRUE(b.connection.open(2).ok);
  const int first = server.acceptkept();
  ASSERT_GE(first, 0);
  ASSERT_EQ(::send(first, kBurst.data(), kBurst.size(), MSG_NOSIGNAL), static_cast<ssize_t>(kBurst.size()));
  ASSERT_TRUE(settle(b, [&] { return b.connection.sentences() > 0; }));
  // The peer stays connected and says nothing, as one without power does.
  b.run(59s);
  EXPECT_TRUE(b.told(Kind::lost).empty());
  b.run(1100ms);
  ASSERT_EQ(b.told(Kind::lost).size(), 1u);
  EXPECT_TRUE(contains(b.told(Kind::lost)[0], "stopped answering (nothing for 60 s)"));
  b.run(5s);
  ASSERT_TRUE(settle(b, [&] { return b.connection.statewords() == "connected"; }));
  EXPECT_GE(server.acceptkept(), 0) << "a new connection";
  EXPECT_EQ(b.told(Kind::reopened).size(), 1u);
  // Still silent: connected anew each minute, told only the first time.
  b.run(66s);
  ASSERT_TRUE(settle(b, [&] { return b.connection.statewords() == "connected"; }));
  EXPECT_GE(server.acceptkept(), 0);
  EXPECT_EQ(b.told(Kind::lost).size(), 1u);
  EXPECT_EQ(b.told(Kind::reopened).size(), 1u);
}

} // namespace
} // namespace zenitrax::serial
