/*
 * Feeds gzip and plain station files through the same line splitter, the gzip ones by way of an
 * inflater, so that a line sink sees no difference. What a file holds is judged by its first
 * bytes, while the navigation files beside an observation file are found by name alone. Loading
 * navigation gives each file its own reader, and all of them fill the same Navigation.
 */
#include "core/station/stationfiles.h"

#include <algorithm>

#include "core/gzip/gzipinflater.h"
#include "core/io/fileblocks.h"
#include "core/orbits/navigation.h"
#include "core/orbits/navigationreader.h"
#include "core/station/hatanaka.h"
#include "core/station/linesink.h"
#include "core/station/observationreader.h"
#include "core/station/stationfilenames.h"

namespace zenitrax {
namespace {

constexpr std::size_t kHeadBytes = 4096;

// Gathers what a stage hands on, up to a limit.
struct HeadSink final : ByteSink {
  std::string text;
  void bytes(std::string_view chunk) override {
    // A few packed kilobytes can inflate to far more than the limit; the excess is dropped here.
    if (text.size() < kHeadBytes) text.append(chunk.substr(0, kHeadBytes - text.size()));
  }
};

// The first bytes of a file as plain text.
std::string plainhead(const std::string &path) {
  // A failed read is not reported: the kind is judged from whatever bytes arrived, possibly none.
  std::string raw;
  (void)readfileblocks(path, [&](std::string_view bytes) {
    // raw never grows past kHeadBytes, so the subtraction cannot wrap below zero.
    raw.append(bytes.substr(0, std::min(bytes.size(), kHeadBytes - raw.size())));
    return raw.size() < kHeadBytes;
  });
  if (!looksgzip(raw)) return raw;
  HeadSink head;
  GzipInflater inflater;
  // The packed bytes usually stop in the middle of the stream, so finish() is not called and only
  // the text inflated so far counts.
  inflater.take(raw, head);
  return head.text;
}

// Inflated bytes, cut into lines.
struct InflatedLines final : ByteSink {
  LineSplitter lines;
  // Not owned, and to be set before the first chunk arrives, as bytes() dereferences it unchecked.
  LineSink *sink = nullptr;
  void bytes(std::string_view chunk) override { lines.take(chunk, *sink); }
};

std::string basename(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

StationFileKind stationfilekind(const std::string &path) {
  if (path == "-") return StationFileKind::other;
  const std::string head = plainhead(path);
  if (looksobservation(head) || lookshatanaka(head)) return StationFileKind::observations;
  if (looksnavigation(head)) return StationFileKind::navigation;
  return StationFileKind::other;
}

Result readlines(const std::string &path, LineSink &sink) {
  InflatedLines lines;
  lines.sink = &sink;
  bool decided = false;
  bool gzip = false;
  GzipInflater inflater;
  const Result read = readfileblocks(path, [&](std::string_view bytes) {
    // The first block settles the format for the whole file; later blocks may begin with any
    // bytes.
    if (!decided) {
      decided = true;
      gzip = looksgzip(bytes);
    }
    if (!gzip) {
      lines.lines.take(bytes, sink);
      return true;
    }
    inflater.take(bytes, lines);
    return !inflater.failed();
  });
  if (!read.ok) return read;
  // finish() comes before the check below so that a failure found only at the end of the stream is
  // reported too.
  if (gzip) inflater.finish();
  if (inflater.failed()) return Result::failure("\"" + path + "\": " + inflater.result().message);
  // Reached only without a failure, though by then a damaged file may already have handed its
  // earlier lines to the sink.
  lines.lines.finish(sink);
  return {};
}

std::vector<std::string> navigationbeside(const std::string &observation) {
  const std::size_t slash = observation.rfind('/');
  // "a.21o" searches "." with an empty prefix, "/a.21o" searches "/" with prefix "/", and
  // "/data/a.21o" searches "/data" with prefix "/data/".
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : observation.substr(0, slash));
  const std::string prefix = slash == std::string::npos ? "" : observation.substr(0, slash + 1);
  const std::string name = basename(observation);
  std::vector<std::pair<int, std::string>> found;
  for (const std::string &candidate : foldernames(folder))
    if (navigationfor(name, candidate)) found.emplace_back(navigationrank(name, candidate), prefix + candidate);
  // Sorting by rank alone, and stably, keeps the folder's order among files of equal rank.
  std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> files;
  files.reserve(found.size());
  for (auto &entry : found) files.push_back(std::move(entry.second));
  return files;
}

std::vector<std::string> navigationbeside(const std::vector<std::string> &observations) {
  std::vector<std::string> files;
  // Observation files of one day in one folder find the same navigation files; paths are compared
  // as written and the first finding keeps its place.
  for (const std::string &observation : observations)
    for (std::string &found : navigationbeside(observation))
      if (std::find(files.begin(), files.end(), found) == files.end()) files.push_back(std::move(found));
  return files;
}

Result loadnavigation(const std::vector<std::string> &files, Navigation &navigation) {
  for (const std::string &file : files) {
    // A fresh reader for each file carries no parsing state over. The first file that fails ends
    // the loading, and the files after it are not read.
    NavigationReader reader(navigation);
    if (const Result read = readlines(file, reader); !read.ok) return read;
    reader.finish();
  }
  return {};
}

} // namespace zenitrax
