#include "cli/stationfiles.h"

#include <cerrno>
#include <cmath>

#include <unistd.h>

#include "core/io/systemerror.h"
#include "core/station/gnsstime.h"

namespace zenitrax::cli {
namespace {

std::string isotime(double gpstime) {
  // Whole milliseconds, so that a time a hair below the minute reads as the minute.
  const long long milliseconds = std::llround(utcfromgps(gpstime) * 1000.0);
  const long long days = (milliseconds >= 0 ? milliseconds : milliseconds - 86399999) / 86400000;
  const long long ofday = milliseconds - days * 86400000;
  const CalendarTime date = calendarfromseconds(static_cast<double>(days) * 86400.0);
  const int hour = static_cast<int>(ofday / 3600000);
  const int minute = static_cast<int>(ofday / 60000 % 60);
  const int second = static_cast<int>(ofday / 1000 % 60);
  const int fraction = static_cast<int>(ofday % 1000);
  char text[48];
  if (fraction == 0)
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day, hour, minute,
                  second);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month, date.day, hour,
                  minute, second, fraction);
  return text;
}

char systemletter(GnssSystem system) {
  const SystemRow *row = systemrow(system);
  return row != nullptr ? row->letter : '?';
}

} // namespace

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
