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

// The first bytes of a file as plain text.
std::string plainhead(const std::string &path) {
  std::string raw;
  (void)readfileblocks(path, [&](std::string_view bytes) {
    raw.append(bytes.substr(0, std::min(bytes.size(), kHeadBytes - raw.size())));
    return raw.size() < kHeadBytes;
  });
  if (!looksgzip(raw)) return raw;
  std::string head;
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

} // namespace

StationFileKind stationfilekind(const std::string &path) {
  if (path == "-") return StationFileKind::other;
  const std::string head = plainhead(path);
  if (looksobservation(head) || lookshatanaka(head)) return StationFileKind::observations;
  if (looksnavigation(head)) return StationFileKind::navigation;
  return StationFileKind::other;
}

Result readlines(const std::string &path, LineSink &sink) {
  LineSplitter lines;
  bool decided = false;
  bool gzip = false;
  GzipInflater inflater;
  Result failed;
  const auto inflated = [&](std::string_view bytes) { lines.take(bytes, sink); };
  const Result read = readfileblocks(path, [&](std::string_view bytes) {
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
  const std::size_t slash = observation.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : observation.substr(0, slash));
  const std::string prefix = slash == std::string::npos ? "" : observation.substr(0, slash + 1);
  const std::string name = basename(observation);
  std::vector<std::pair<int, std::string>> found;
  for (const std::string &candidate : foldernames(folder))
    if (navigationfor(name, candidate)) found.emplace_back(navigationrank(name, candidate), prefix + candidate);
  std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> files;
  files.reserve(found.size());
  for (auto &entry : found) files.push_back(std::move(entry.second));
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

} // namespace zenitrax
