/*
 * Takes a file log through its life of create, write, flush and close, and checks after each step
 * what the file holds or which message comes back. The failures are provoked with real system
 * objects: a path another sink has open, a FIFO without a reader, and a device that is always
 * full. A failed write shows first as a false flush and then as the message that close returns.
 */
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/nmea/nmealog.h"
#include "support/files.h"
#include "support/tempfolder.h"

namespace zenitrax {
namespace {

using testsupport::readtext;

TEST(NmeaLog, ALogInUseIsRefusedUntouched) {
  const testsupport::TempFolder folder("nmealog");
  const std::string path = folder.file("log.txt");
  FileLogSink running;
  ASSERT_TRUE(running.create(path).ok);
  running.writeline("$GPGLL,1*00");
  ASSERT_TRUE(running.flush());

  // Both sinks live in one process, so the refusal has to work between two sinks of the same
  // program too.
  FileLogSink second;
  const std::string refused = second.create(path).message;
  EXPECT_NE(refused.find("another run"), std::string::npos) << refused;
  EXPECT_FALSE(second.isopen());
  EXPECT_EQ(readtext(path), "$GPGLL,1*00\r\n"); // not emptied

  ASSERT_TRUE(running.close().ok);
  EXPECT_TRUE(second.create(path).ok); // free again once closed: replaced
  ASSERT_TRUE(second.close().ok);
  EXPECT_EQ(readtext(path), "");
}

TEST(NmeaLog, FlushHandsTheLinesToTheFileAtOnce) {
  const testsupport::TempFolder folder("nmealog");
  const std::string path = folder.file("log.txt");
  FileLogSink log;
  ASSERT_TRUE(log.create(path).ok);
  log.writeline("$GPGSV,1,1,00*79");
  EXPECT_EQ(readtext(path), ""); // buffered
  ASSERT_TRUE(log.flush(true));
  EXPECT_EQ(readtext(path), "$GPGSV,1,1,00*79\r\n");
  ASSERT_TRUE(log.close().ok);
}

TEST(NmeaLog, AFifoNobodyReadsIsRefusedAtOnceWhenAskedAndABrokenPipeIsAWriteError) {
  const testsupport::TempFolder folder("nmealog");
  const std::string path = folder.file("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  FileLogSink log;
  const Result refused = log.create(path, false); // a plain open would wait here for ever
  EXPECT_EQ(refused.message,
            "cannot create log \"" + path + "\": it is a FIFO that no program reads (start its reader first)");
  EXPECT_FALSE(log.isopen());

  // With a reader that goes away: the write fails like any other, once.
  ::signal(SIGPIPE, SIG_IGN);
  // O_NONBLOCK lets the read end open at once although no writer exists yet; a blocking open would
  // stop the test here.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(log.create(path, false).ok);
  log.writeline("$GPGLL,1*00");
  // The line fits into the pipe's buffer, so the flush succeeds though nobody reads it.
  ASSERT_TRUE(log.flush());
  ::close(reader);
  log.writeline("$GPGLL,2*00");
  EXPECT_FALSE(log.flush());
  EXPECT_EQ(log.close().message, "cannot write log \"" + path + "\": " + std::string(std::strerror(EPIPE)));
  ::signal(SIGPIPE, SIG_DFL);
}

TEST(NmeaLog, AWriteErrorIsToldByFlushAndStopsTheLog) {
  FileLogSink log;
  // /dev/full opens like a file and answers each write with ENOSPC, so the error appears at the
  // flush and not at create.
  ASSERT_TRUE(log.create("/dev/full").ok);
  log.writeline("$GPGLL,1*00");
  EXPECT_FALSE(log.flush());
  EXPECT_NE(log.error().find("/dev/full"), std::string::npos) << log.error();
  log.writeline("$GPGLL,2*00"); // dropped, no crash, same first error
  EXPECT_FALSE(log.flush());
  EXPECT_EQ(log.close().message, "cannot write log \"/dev/full\": " + std::string(std::strerror(ENOSPC)));
}

} // namespace
} // namespace zenitrax
