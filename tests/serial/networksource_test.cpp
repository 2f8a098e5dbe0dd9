#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "serial/gpsdfilter.h"
#include "serial/networksource.h"
#include "serial/sourceaddress.h"
#include "support/loopbacklistener.h"

namespace zenitrax::serial {
namespace {

TEST(SourceAddress, ParsesTheThreeKinds) {
  struct Row {
    const char *text;
    bool ok;
    SourceAddress::Kind kind;
    const char *host, *port, *device;
  };
  using K = SourceAddress::Kind;
  const Row rows[] = {
      {"/dev/ttyUSB0", true, K::serialdevice, "", "", ""},
      {"tcp://127.0.0.1:10110", true, K::tcp, "127.0.0.1", "10110", ""},
      {"tcp://[::1]:2000", true, K::tcp, "::1", "2000", ""},
      {"gpsd://localhost", true, K::gpsd, "localhost", "2947", ""},
      {"gpsd://base.local:3000/dev/ttyACM0", true, K::gpsd, "base.local", "3000", "/dev/ttyACM0"},
      {"gpsd://[fe80::1]/dev/gps0", true, K::gpsd, "fe80::1", "2947", "/dev/gps0"},
      {"tcp://host", false, K::tcp, "", "", ""},
      {"tcp://:10110", false, K::tcp, "", "", ""},
      {"tcp://host:0", false, K::tcp, "", "", ""},
      {"tcp://host:70000", false, K::tcp, "", "", ""},
      {"tcp://host:12ab", false, K::tcp, "", "", ""},
      {"gpsd://", false, K::gpsd, "", "", ""},
      {"tcp://::1:2000", false, K::tcp, "", "", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    const ValueResult<SourceAddress> address = parsesourceaddress(row.text);
    ASSERT_EQ(address.ok, row.ok) << address.message;
    if (!row.ok) {
      EXPECT_NE(address.message.find(row.text), std::string::npos) << address.message;
      continue;
    }
    EXPECT_EQ(address.value.kind, row.kind);
    EXPECT_EQ(address.value.host, row.host);
    EXPECT_EQ(address.value.port, row.port);
    EXPECT_EQ(address.value.device, row.device);
  }
}

TEST(GpsdFilter, DropsReportsWhereverTheyAreCut) {
  const std::string stream =
      "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n"
      "$GPGSV,1,1,01,05,40,083,46*7F\r\n"
      "{\"class\":\"DEVICES\",\"devices\":[{\"path\":\"/dev/pts/3\"}]}\r\n"
      "{\"class\":\"WATCH\",\"enable\":true}\r\n"
      "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n"
      "\x01\x02 binary { not a report\n";
  const std::string expected =
      "$GPGSV,1,1,01,05,40,083,46*7F\r\n$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n\x01\x02 binary { not a report\n";
  for (std::size_t cut = 1; cut <= 7; ++cut) {
    SCOPED_TRACE(cut);
    GpsdFilter filter;
    std::string out;
    for (std::size_t at = 0; at < stream.size(); at += cut) filter.take(std::string_view(stream).substr(at, cut), out);
    EXPECT_EQ(out, expected);
  }
  // An endless report is dropped as it streams: nothing of it is kept.
  GpsdFilter filter;
  std::string out;
  filter.take("{", out);
  for (int i = 0; i < 1000; ++i) filter.take(std::string(4096, 'x'), out);
  EXPECT_TRUE(out.empty());
  filter.take("}\n$GP", out);
  EXPECT_EQ(out, "$GP");
}

TEST(GpsdFilter, TheWatchCommandKeepsTheDeviceAString) {
  EXPECT_EQ(NetworkSource::watchcommand(""), "?WATCH={\"enable\":true,\"nmea\":true};\n");
  EXPECT_EQ(NetworkSource::watchcommand("/dev/ttyACM0"),
            "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/ttyACM0\"};\n");
  EXPECT_EQ(NetworkSource::watchcommand("/dev/x\",\"raw\":2\n"),
            "?WATCH={\"enable\":true,\"nmea\":true,\"device\":\"/dev/x\\\",\\\"raw\\\":2\\u000a\"};\n");
}

// A one-connection server on loopback, scripted by the test.
class Server {
public:
  ~Server() { hangup(); }
  std::string address(const char *scheme = "tcp") const { return listener_.address(scheme); }
  void accept() { peer_ = listener_.accept(); }
  void send(const std::string &bytes) {
    ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  std::string receive() {
    char buffer[512];
    const ssize_t got = ::recv(peer_, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
  }
  void hangup() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }
  int port() const { return listener_.port(); }

private:
  testsupport::LoopbackListener listener_;
  int peer_ = -1;
};

// Reads until count characters arrived or two seconds passed.
std::string readsome(NetworkSource &source, std::size_t count) {
  std::string all;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (all.size() < count && std::chrono::steady_clock::now() < until && !source.lost()) {
    std::string text;
    if (source.readcom(text) > 0) all += text;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return all;
}

NetworkSource sourcefor(const std::string &text) { return NetworkSource(parsesourceaddress(text).value); }

TEST(NetworkSource, TcpIsTakenByteForByteAndADropDeliversWhatCameFirst) {
  Server server;
  NetworkSource source = sourcefor(server.address());
  Result opened = source.open();
  ASSERT_TRUE(opened.ok) << opened.message;
  server.accept();
  std::string text = "kept";
  EXPECT_EQ(source.readcom(text), 0u) << "nothing yet, and no waiting for it";
  EXPECT_EQ(text, "kept");

  const std::string binary("$GPGSV\0\xff\x80,1\r\n", 13);
  server.send(binary);
  EXPECT_EQ(readsome(source, binary.size()), binary);
  server.send("$GPGLL,49");
  server.hangup();
  EXPECT_EQ(readsome(source, 100), "$GPGLL,49");
  EXPECT_TRUE(source.lost());
  EXPECT_FALSE(source.isopen());
  EXPECT_EQ(source.readcom(text), 0u);

  // Reconnected, the next connection's bytes follow.
  opened = source.open();
  ASSERT_TRUE(opened.ok) << opened.message;
  EXPECT_FALSE(source.lost());
  server.accept();
  server.send("$GPGSA");
  EXPECT_EQ(readsome(source, 6), "$GPGSA");
}

TEST(NetworkSource, GpsdIsAskedForSentencesAndItsReportsNeverArrive) {
  Server server;
  NetworkSource source = sourcefor(server.address("gpsd") + "/dev/ttyUSB1");
  const Result opened = source.open();
  ASSERT_TRUE(opened.ok) << opened.message;
  server.accept();
  EXPECT_EQ(server.receive(), NetworkSource::watchcommand("/dev/ttyUSB1"));
  server.send("{\"class\":\"VERSION\"}\r\n$GPGSV,1,1,00*79\r\n{\"class\":\"WATCH\"}\r\n$GP");
  const std::string sentences = "$GPGSV,1,1,00*79\r\n$GP";
  EXPECT_EQ(readsome(source, sentences.size()), sentences);
}

TEST(NetworkSource, RefusedAndUnknownAddressesSayWhy) {
  int port = 0;
  {
    Server closed;
    port = closed.port();
  } // nobody listens there any more
  NetworkSource refused = sourcefor("tcp://127.0.0.1:" + std::to_string(port));
  const Result refusal = refused.open();
  EXPECT_FALSE(refusal.ok);
  EXPECT_NE(refusal.message.find("refused"), std::string::npos) << refusal.message;
  EXPECT_FALSE(NetworkSource::reachable(parsesourceaddress("tcp://127.0.0.1:" + std::to_string(port)).value).ok);

  NetworkSource unknown = sourcefor("tcp://no-such-host.invalid:10110");
  const Result unknownhost = unknown.open();
  EXPECT_FALSE(unknownhost.ok);
  EXPECT_NE(unknownhost.message.find("no-such-host.invalid"), std::string::npos) << unknownhost.message;
}

} // namespace
} // namespace zenitrax::serial
