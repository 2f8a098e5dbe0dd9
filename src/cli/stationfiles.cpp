#include "cli/stationfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/options.h"
#include "core/gzip/gzipinflater.h"
#include "core/io/systemerror.h"
#include "core/orbits/navigation.h"
#include "core/orbits/navigationreader.h"
#include "core/station/gnsstime.h"
#include "core/station/hatanaka.h"
#include "core/station/linesink.h"
#include "core/station/observationreader.h"
#include "core/station/stationfilenames.h"

namespace zenitrax::cli {
namespace {

constexpr std::size_t kReadBlock = 1 << 20;
constexpr std::size_t kHeadBytes = 4096;

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// Reads a whole file in blocks, handing each to take; stops early when take
// says so.
template <typename Take>
Result readblocks(const std::string &path, Take take) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return systemfailure("cannot open", path, errno);
  std::vector<char> block(kReadBlock);
  for (;;) {
    const ssize_t got = ::read(fd.get(), block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return systemfailure("cannot read", path, errno);
    }
    if (got == 0) return {};
    if (!take(std::string_view(block.data(), static_cast<std::size_t>(got)))) return {};
  }
}

// The first bytes of a file as plain text.
std::string plainhead(const std::string &path) {
  std::string head;
  std::string raw;
  (void)readblocks(path, [&](std::string_view bytes) {
    raw.append(bytes.substr(0, std::min(bytes.size(), kHeadBytes - raw.size())));
    return raw.size() < kHeadBytes;
  });
  if (!looksgzip(raw)) return raw;
  GzipInflater inflater;
  (void)inflater.take(raw, [&](std::string_view inflated) {
    if (head.size() < kHeadBytes) head.append(inflated.substr(0, kHeadBytes - head.size()));
  });
  return head;
}

std::string basename(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderof(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string isotime(double gpstime) {
  const CalendarTime utc = calendarfromseconds(utcfromgps(gpstime));
  const double whole = std::floor(utc.second + 1e-6);
  const double fraction = utc.second - whole;
  char text[48];
  if (std::fabs(fraction) < 1e-6)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.year, utc.month, utc.day, utc.hour,
                  utc.minute, static_cast<int>(whole));
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", utc.year, utc.month, utc.day, utc.hour,
                  utc.minute, utc.second);
  return text;
}

char systemletter(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  return row != nullptr ? row->letter : '?';
}

} // namespace

InputKind inputkind(const std::string &path) {
  if (path == "-") return InputKind::nmea;
  const std::string head = plainhead(path);
  if (looksobservation(head) || lookshatanaka(head)) return InputKind::observations;
  if (looksnavigation(head)) return InputKind::navigation;
  return InputKind::nmea;
}

Result readlines(const std::string &path, LineSink &sink) {
  LineSplitter lines;
  std::string head;
  bool decided = false;
  bool gzip = false;
  GzipInflater inflater;
  Result failed;
  const auto inflated = [&](std::string_view bytes) { lines.take(bytes, sink); };
  Result read = readblocks(path, [&](std::string_view bytes) {
    if (!decided) {
      decided = true;
      gzip = looksgzip(bytes);
    }
    if (!gzip) {
      lines.take(bytes, sink);
      return true;
    }
    if (!inflater.take(bytes, inflated)) {
      failed = Result::failure("\"" + path + "\": " + inflater.error());
      return false;
    }
    return true;
  });
  if (!read.ok) return read;
  if (!failed.ok) return failed;
  if (gzip && !inflater.finish()) return Result::failure("\"" + path + "\": " + inflater.error());
  lines.finish(sink);
  return {};
}

std::vector<std::string> navigationbeside(const std::string &observation) {
  const std::string folder = folderof(observation);
  const std::string name = basename(observation);
  std::vector<std::pair<int, std::string>> found;
  if (DIR *dir = ::opendir(folder.c_str())) {
    while (const dirent *entry = ::readdir(dir)) {
      const std::string candidate = entry->d_name;
      if (navigationfor(name, candidate))
        found.emplace_back(navigationrank(name, candidate), folder == "." && observation.find('/') == std::string::npos
                                                                ? candidate
                                                                : folder + "/" + candidate);
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> files;
  for (auto &[rank, path] : found) files.push_back(std::move(path));
  return files;
}

Result loadnavigation(const std::vector<std::string> &files, Navigation &navigation) {
  for (const std::string &file : files) {
    NavigationReader reader(navigation);
    if (const Result read = readlines(file, reader); !read.ok) return read;
    reader.finish();
  }
  return {};
}

ObservationCsv::~ObservationCsv() { (void)close(false); }

Result ObservationCsv::open(const std::string &path) {
  path_ = path;
  partial_ = path + ".partial";
  file_ = std::fopen(partial_.c_str(), "w");
  if (file_ == nullptr) return systemfailure("cannot write", path, errno);
  std::fputs("time,system,satellite,signal,azimuth,elevation,cn0\n", file_);
  return {};
}

void ObservationCsv::row(const ObservationRow &row) {
  if (file_ == nullptr) return;
  char cn0[32];
  // dB-Hz as the file writes them, without trailing zeros.
  std::snprintf(cn0, sizeof cn0, "%.3f", row.cn0);
  std::string_view cn0text(cn0);
  while (cn0text.ends_with('0')) cn0text.remove_suffix(1);
  if (cn0text.ends_with('.')) cn0text.remove_suffix(1);
  if (std::fprintf(file_, "%s,%c,%02d,%.3s,%.2f,%.2f,%.*s\n", isotime(row.gpstime).c_str(), systemletter(row.system),
                   row.number, row.code.text.data(), row.angles.azimuth, row.angles.elevation,
                   static_cast<int>(cn0text.size()), cn0text.data()) < 0)
    failed_ = true;
  ++rows_;
}

Result ObservationCsv::close(bool complete) {
  if (file_ == nullptr) return {};
  const bool flushed = std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0;
  const int error = errno;
  std::fclose(file_);
  file_ = nullptr;
  if (!complete || !flushed || failed_) {
    std::remove(partial_.c_str());
    if (!complete) return {};
    return systemfailure("cannot write", path_, failed_ ? EIO : error);
  }
  if (std::rename(partial_.c_str(), path_.c_str()) != 0) {
    const int renameerror = errno;
    std::remove(partial_.c_str());
    return systemfailure("cannot write", path_, renameerror);
  }
  return {};
}

} // namespace zenitrax::cli
