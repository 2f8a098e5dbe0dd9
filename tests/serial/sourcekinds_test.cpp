// The table of source kinds (which source an address stands for, told by
// what the source does, never by asking its kind) and the file source that
// replays read, whose ticks must be cut exactly at the chunk size.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serial/fakeline.h"
#include "serial/filesource.h"
#include "serial/sourcekinds.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax::serial {
namespace {

TEST(SourceKinds, AnAddressChoosesItsSourceByHowItBegins) {
  struct Row {
    const char *address;
    bool wellformed;
    bool line;        // a serial line with a speed
    int quietlimit;   // [s] a peer that may vanish without a word
    const char *open; // the words while open
  };
  const Row rows[] = {
      {"/dev/ttyUSB0", true, true, 0, "open, 4800 baud 8N1"},
      {"", true, true, 0, "open, 4800 baud 8N1"},
      {"gpsd://localhost", true, false, 60, "connected"},
      {"tcp://127.0.0.1:10110", true, false, 60, "connected"},
      {"tcp://host", false, false, 0, ""},
      {"gpsd://", false, false, 0, ""},
  };
  testing::FakeLine line;
  SerialPort port(line, [](int) { return std::string("/dev/ttyFAKE0"); });
  EXPECT_EQ(sourcekinds().back().scheme, "") << "the device path takes what no other row does";
  for (const Row &row : rows) {
    SCOPED_TRACE(row.address);
    const ValueResult<std::unique_ptr<ByteSource>> made = makesource(row.address, {port, 1, "/proc"});
    ASSERT_EQ(made.ok, row.wellformed) << made.message;
    EXPECT_EQ(checksourceaddress(row.address).ok, row.wellformed);
    if (!row.wellformed) {
      EXPECT_NE(made.message.find(row.address), std::string::npos) << made.message;
      continue;
    }
    EXPECT_EQ(made.value->linespeed() != nullptr, row.line);
    EXPECT_EQ(made.value->quietlimit().count(), row.quietlimit);
    EXPECT_EQ(made.value->openwords(), row.open);
    EXPECT_FALSE(made.value->isopen()) << "made, not opened";
  }
}

// Reads the source to its end, tick by tick.
std::vector<std::string> ticks(FileSource &source) {
  std::vector<std::string> read;
  std::string text;
  while (!source.ended()) {
    const std::uint32_t count = source.readcom(text);
    if (count == 0) break;
    read.emplace_back(text, 0, count);
  }
  return read;
}

TEST(FileSource, CutsSeveralInputsIntoTicksOfExactlyTheChunkSize) {
  testsupport::TempFolder folder("filesource");
  ASSERT_TRUE(testsupport::writetext(folder.file("a.nmea"), "$GPGLL,1*00\r\n$GP"));
  ASSERT_TRUE(testsupport::writetext(folder.file("empty.nmea"), ""));
  ASSERT_TRUE(testsupport::writetext(folder.file("b.nmea"), "GSV,2*11\r\n"));
  const std::string whole = "$GPGLL,1*00\r\n$GPGSV,2*11\r\n";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{16}, std::size_t{4096}}) {
    SCOPED_TRACE(chunk);
    FileSource source({folder.file("a.nmea"), folder.file("empty.nmea"), folder.file("b.nmea")}, chunk);
    ASSERT_TRUE(source.open().ok);
    const std::vector<std::string> read = ticks(source);
    std::string joined;
    for (std::size_t i = 0; i < read.size(); ++i) {
      // Every tick but the last is whole, across the files' joins.
      EXPECT_EQ(read[i].size(), i + 1 < read.size() ? chunk : (whole.size() - 1) % chunk + 1);
      joined += read[i];
    }
    EXPECT_EQ(joined, whole);
    EXPECT_TRUE(source.ended());
    EXPECT_FALSE(source.lost());
  }
}

TEST(FileSource, AnInputThatCannotBeReadIsNamed) {
  testsupport::TempFolder folder("filesource");
  ASSERT_TRUE(testsupport::writetext(folder.file("a.nmea"), "$GP"));
  FileSource missing({folder.file("a.nmea"), folder.file("missing.nmea")});
  const Result opened = missing.open();
  EXPECT_FALSE(opened.ok);
  EXPECT_NE(opened.message.find("missing.nmea"), std::string::npos) << opened.message;
  EXPECT_EQ(missing.probe().state, "cannot be opened");
  FileSource folderinput({folder.path().string()});
  EXPECT_FALSE(folderinput.open().ok) << "a folder is no input";
}

} // namespace
} // namespace zenitrax::serial
