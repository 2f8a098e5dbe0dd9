#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "serial/porttable.h"
#include "serial/serialport.h"
#include "serial/termioscomm.h"
#include "support/ptypair.h"
#include "support/tempfolder.h"

namespace zenitrax::serial {
namespace {

// A pseudo-terminal pair as the kernel makes it: the test writes as the
// receiver on the master side, and the port's own open sets the line up.
struct Pty : testsupport::PtyPair {
  Pty() : PtyPair(Line::asopened) {}
  const std::string &path() const { return device(); }
};

// The port of these tests: its selected device is a fresh pseudo-terminal,
// reached through the comm layer given.
template <typename Comm>
struct PortOnPty {
  Pty pty;
  Comm comm;
  SerialPort port{comm, [this](int) { return pty.path(); }};
};

// Reads until count characters have arrived or a second has passed: the
// line discipline hands written bytes on asynchronously.
std::string readsome(SerialPort &port, std::size_t count) {
  std::string all;
  for (int i = 0; i < 100 && all.size() < count; ++i) {
    std::string text;
    if (port.readcom(text) > 0) all += text;
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return all;
}

TEST(SerialPort, OpenAppliesRowOneRawAndTheReadTimeouts) {
  PortOnPty<TermiosComm> line;
  auto &[pty, comm, port] = line;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(port.openselected());
  EXPECT_TRUE(port.portopen);
  EXPECT_TRUE(port.portisopen());

  const termios t = pty.settings();
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_cc[VTIME], 20); // 2000 ms between characters, as far as termios holds it

  CommTimeouts timeouts;
  ASSERT_TRUE(comm.getcommtimeouts(port.comhandle, timeouts));
  EXPECT_EQ(timeouts.ReadIntervalTimeout, 2000u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 20u);
  EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 2000u);

  Dcb dcb;
  ASSERT_TRUE(comm.getcommstate(port.comhandle, dcb));
  EXPECT_EQ(dcb.BaudRate, 4800u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, NOPARITY);
  EXPECT_EQ(dcb.StopBits, ONESTOPBIT);

  // Other rows apply as far as the device takes them: a pseudo-terminal
  // keeps 8 data bits without parity, and the result says so.
  EXPECT_TRUE(port.SetBaudRate(9));
  ASSERT_TRUE(comm.getcommstate(port.comhandle, dcb));
  EXPECT_EQ(dcb.BaudRate, 38400u);
  EXPECT_FALSE(port.SetBaudRate(6)); // 4800 7E1
  EXPECT_FALSE(port.SetBaudRate(0));
  EXPECT_FALSE(port.SetBaudRate(11));
}

TEST(SerialPort, OpenIsExclusive) {
  PortOnPty<TermiosComm> line;
  auto &[pty, comm, port] = line;
  ASSERT_TRUE(pty.ok());
  EXPECT_TRUE(port.ComAvailable(1)); // the probe closes again
  ASSERT_TRUE(port.openselected());
  EXPECT_FALSE(port.ComAvailable(1));
  EXPECT_EQ(port.openerror(), EWOULDBLOCK); // in use, not refused
  TermiosComm other;
  EXPECT_EQ(other.createfile(pty.path()), kInvalidHandle);
  EXPECT_EQ(other.getlasterror(), EWOULDBLOCK);
  port.closecom();
  EXPECT_EQ(port.comhandle, 0);
  EXPECT_TRUE(port.ComAvailable(1));
  EXPECT_EQ(port.openerror(), 0);
  EXPECT_EQ(comm.createfile("/nonexistent/tty"), kInvalidHandle);
  EXPECT_EQ(comm.getlasterror(), ENOENT);
  EXPECT_EQ(comm.createfile("/dev/null"), kInvalidHandle);
  EXPECT_EQ(comm.getlasterror(), ENOTTY);
}

TEST(SerialPort, ReadsChunksAsTheyArriveByteForByte) {
  PortOnPty<TermiosComm> line;
  auto &[pty, comm, port] = line;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(port.openselected());
  std::string untouched = "left alone";
  EXPECT_EQ(port.readcom(untouched), 0u);
  EXPECT_EQ(untouched, "left alone");
  const std::string first = "$GPGSV,1,1,01,07,40,083,46*7B\r\n";
  ASSERT_TRUE(pty.write(first));
  EXPECT_EQ(readsome(port, first.size()), first);
  std::string binary(256, '\0');
  for (int i = 0; i < 256; ++i) binary[static_cast<std::size_t>(i)] = static_cast<char>(i);
  ASSERT_TRUE(pty.write(binary));
  EXPECT_EQ(readsome(port, binary.size()), binary); // raw: nothing translated or swallowed
}

TEST(SerialPort, PortSelectionClosesTheOldAndOpensTheNew) {
  Pty first;
  Pty second;
  ASSERT_TRUE(first.ok() && second.ok());
  TermiosComm comm;
  SerialPort port(comm, [&](int number) {
    return number == 1 ? first.path() : number == 2 ? second.path() : std::string("/nonexistent/tty");
  });
  ASSERT_TRUE(port.openselected());
  EXPECT_TRUE(port.ComboBox1Change(1)); // "COM 2"
  EXPECT_EQ(port.comport, 2);
  EXPECT_TRUE(port.portopen);
  EXPECT_TRUE(port.ComAvailable(1));    // the old one was closed
  EXPECT_TRUE(port.ComboBox1Change(1)); // the same port again: closed and reopened
  EXPECT_TRUE(port.portisopen());
  EXPECT_FALSE(port.ComboBox1Change(4)); // no device behind "COM 5"
  EXPECT_FALSE(port.portopen);
  EXPECT_FALSE(port.portisopen());
  EXPECT_TRUE(port.ComAvailable(2));
  std::string text;
  EXPECT_EQ(port.readcom(text), 0u);
}

TEST(SerialPort, VanishedDeviceIsReportedAndReadsNothing) {
  PortOnPty<TermiosComm> line;
  auto &[pty, comm, port] = line;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(port.openselected());
  ASSERT_TRUE(pty.write("$GPGGA"));
  EXPECT_EQ(readsome(port, 6), "$GPGGA");
  EXPECT_FALSE(port.portlost());
  pty.closemaster();
  std::string text = "kept";
  EXPECT_EQ(port.readcom(text), 0u);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(port.portlost());
}

// The termios layer with an error source the test controls.
class ScriptedErrors : public TermiosComm {
public:
  LineErrorCounts counts;

protected:
  bool readerrorcounts(int, LineErrorCounts &out) override {
    out = counts;
    return true;
  }
};

// Waits until the line holds count characters (the pseudo-terminal hands
// written bytes on asynchronously).
void waitforqueue(CommApi &comm, CommHandle handle, std::uint32_t count) {
  for (int i = 0; i < 200; ++i) {
    std::uint32_t errors = 0;
    ComStat stat;
    if (comm.clearcommerror(handle, errors, stat) && stat.cbInQue >= count) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  FAIL() << "the characters never arrived";
}

TEST(SerialPort, SingleErrorBitCostsOneTick) {
  PortOnPty<ScriptedErrors> line;
  auto &[pty, comm, port] = line;
  ASSERT_TRUE(pty.ok());
  ASSERT_TRUE(port.openselected());
  std::string text;
  EXPECT_EQ(port.readcom(text), 0u); // first look at the counters: no error
  ASSERT_TRUE(pty.write("$GPGLL"));
  waitforqueue(comm, port.comhandle, 6);
  comm.counts.frame = 1; // exactly CE_FRAME
  EXPECT_EQ(port.readcom(text), 0u);
  EXPECT_EQ(readsome(port, 6), "$GPGLL"); // read on the next tick
  ASSERT_TRUE(pty.write("$GPGGA"));
  waitforqueue(comm, port.comhandle, 6);
  comm.counts.frame = 2; // CE_FRAME together with CE_OVERRUN: read at once
  comm.counts.overrun = 1;
  EXPECT_EQ(port.readcom(text), 6u);
  EXPECT_EQ(text, "$GPGGA");
}

TEST(SerialPort, ErrorMaskRule) {
  for (const std::uint32_t bit :
       {CE_RXOVER, CE_OVERRUN, CE_RXPARITY, CE_FRAME, CE_BREAK, CE_TXFULL, CE_PTO, CE_IOE, CE_DNS, CE_OOP, CE_MODE})
    EXPECT_TRUE(singleerror(bit)) << bit;
  for (const std::uint32_t mask : {0u, CE_FRAME | CE_OVERRUN, 0x0020u, 0x4000u, 0xFFFFu})
    EXPECT_FALSE(singleerror(mask)) << mask;
}

// A fake layer that records the calls, for the order of the port logic.
class RecordingComm : public CommApi {
public:
  std::vector<std::string> calls;
  bool available = true;
  int refusal = ENOENT; // the cause a refused open gives
  CommHandle createfile(const std::string &device) override {
    calls.push_back("createfile " + device);
    return available ? 7 : kInvalidHandle;
  }
  int getlasterror() const override { return available ? 0 : refusal; }
  bool closehandle(CommHandle) override { return note("closehandle"); }
  CommHandle createevent() override {
    calls.push_back("createevent");
    return 40 + static_cast<CommHandle>(events++);
  }
  void closeevent(CommHandle event) override { calls.push_back("closeevent " + std::to_string(event)); }
  bool getcommstate(CommHandle handle, Dcb &) override { return note("getcommstate") && handle == 7; }
  bool setcommstate(CommHandle, const Dcb &dcb) override {
    calls.push_back("setcommstate " + std::to_string(dcb.BaudRate) + " " + std::to_string(dcb.ByteSize) + " " +
                    std::to_string(dcb.Parity) + " " + std::to_string(dcb.StopBits));
    return true;
  }
  bool getcommtimeouts(CommHandle, CommTimeouts &) override { return note("getcommtimeouts"); }
  bool setcommtimeouts(CommHandle, const CommTimeouts &t) override {
    calls.push_back("setcommtimeouts " + std::to_string(t.ReadIntervalTimeout) + " " +
                    std::to_string(t.ReadTotalTimeoutMultiplier) + " " + std::to_string(t.ReadTotalTimeoutConstant));
    return true;
  }
  bool clearcommerror(CommHandle, std::uint32_t &errors, ComStat &stat) override {
    errors = 0;
    stat.cbInQue = 0;
    return note("clearcommerror");
  }
  bool readfile(CommHandle, char *, std::uint32_t, std::uint32_t &read) override {
    read = 0;
    return note("readfile");
  }
  bool purgecomm(CommHandle, std::uint32_t flags) override {
    calls.push_back("purgecomm " + std::to_string(flags));
    return true;
  }
  bool setcommmask(CommHandle, std::uint32_t mask) override {
    calls.push_back("setcommmask " + std::to_string(mask));
    return true;
  }

private:
  bool note(const char *call) {
    calls.emplace_back(call);
    return true;
  }
  int events = 0;
};

TEST(SerialPort, OpenAndCloseFollowTheirOrder) {
  RecordingComm comm;
  SerialPort port(comm, [](int number) { return "/dev/port" + std::to_string(number); });
  port.comport = 3;
  ASSERT_TRUE(port.openselected());
  port.closecom();
  ASSERT_TRUE(port.openselected());
  const std::vector<std::string> expected = {"createfile /dev/port3", "closehandle", // the probe
                                             "createfile /dev/port3", "createevent",
                                             "getcommtimeouts",       "setcommtimeouts 2000 20 2000",
                                             "getcommstate",          "setcommstate 4800 8 0 0",
                                             "purgecomm 15",          "setcommmask 0",
                                             "closehandle",           "createfile /dev/port3",
                                             "closehandle",           "createfile /dev/port3",
                                             "closeevent 40",         "createevent",
                                             "getcommtimeouts",       "setcommtimeouts 2000 20 2000",
                                             "getcommstate",          "setcommstate 4800 8 0 0"};
  EXPECT_EQ(comm.calls, expected);
  EXPECT_EQ(port.comhandle, 7);
  // A missing port is only probed.
  comm.calls.clear();
  comm.available = false;
  EXPECT_FALSE(port.ComboBox1Change(5));
  EXPECT_EQ(comm.calls, (std::vector<std::string>{"getcommstate", "purgecomm 15", "setcommmask 0", "closehandle",
                                                  "createfile /dev/port6"}));
  EXPECT_EQ(port.openerror(), ENOENT);
  // The cause of a refusal is only read: the calls stay those of a missing port.
  comm.calls.clear();
  comm.refusal = EACCES;
  EXPECT_FALSE(port.ComboBox1Change(5));
  EXPECT_EQ(comm.calls, (std::vector<std::string>{"getcommstate", "createfile /dev/port6"}));
  EXPECT_EQ(port.openerror(), EACCES);
  comm.available = true;
  EXPECT_TRUE(port.ComboBox1Change(5));
  EXPECT_EQ(port.openerror(), 0);
}

TEST(PortTable, ExplicitNumbersFirstThenDevicesInOrder) {
  namespace fs = std::filesystem;
  const testsupport::TempFolder folder("porttable");
  const fs::path &root = folder.path();
  fs::create_directories(root / "serial" / "by-id");
  for (const char *name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM0", "ttyUSB1", "ttyprintk"})
    std::ofstream(root / name).put('x');
  fs::create_symlink("../../ttyUSB1", root / "serial" / "by-id" / "usb-GNSS_receiver-if00");
  const PortTable table = PortTable::discover({{2, "/dev/ttyAMA0"}, {9, "/dev/ignored"}}, root.string());
  EXPECT_EQ(table.path(1), (root / "serial" / "by-id" / "usb-GNSS_receiver-if00").string());
  EXPECT_EQ(table.path(2), "/dev/ttyAMA0");
  EXPECT_EQ(table.path(3), (root / "ttyACM0").string());
  EXPECT_EQ(table.path(4), (root / "ttyUSB0").string()); // ttyUSB1 is already COM 1
  EXPECT_EQ(table.path(5), (root / "ttyS2").string());
  EXPECT_EQ(table.path(6), (root / "ttyS10").string());
  EXPECT_EQ(table.path(7), "");
  EXPECT_EQ(table.path(0), "");
  EXPECT_EQ(PortTable::name(3), "COM 3");
}

} // namespace
} // namespace zenitrax::serial
