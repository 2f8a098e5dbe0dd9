/*
 * Feeds navigation data from a plain file, a gzipped file or a string to a NavigationReader. The
 * input goes chunk by chunk through a LineSplitter; the splitter is finished before the reader, so
 * that what it still holds arrives in time.
 */
#include "navigationfiles.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/orbits/navigationreader.h"
#include "core/station/linesink.h"

namespace zenitrax::testsupport {

std::string rinexsample(const std::string &name) { return std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/" + name; }

bool rinexsamplesthere() { return std::filesystem::is_directory(ZENITRAX_RINEX_SAMPLES_DIR); }

bool readnavigationfile(const std::string &path, Navigation &navigation, std::size_t chunk) {
  // popen succeeds even for a missing file, since it only starts a shell, so the path is checked
  // first.
  if (!std::filesystem::is_regular_file(path)) return false;
  const bool gzipped = path.ends_with(".gz");
  // The samples' names hold no quote, so the shell reads the path whole.
  FILE *file = gzipped ? popen(("gzip -dc '" + path + "'").c_str(), "r") : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  NavigationReader reader(navigation);
  LineSplitter splitter;
  std::vector<char> buffer(chunk);
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) splitter.take({buffer.data(), got}, reader);
  splitter.finish(reader);
  reader.finish();
  // pclose gives gzip's exit status: a damaged archive returns false, though records read before
  // stay in navigation.
  const int closed = gzipped ? pclose(file) : std::fclose(file);
  return closed == 0;
}

void readnavigationtext(const std::string &text, Navigation &navigation, std::size_t chunk) {
  NavigationReader reader(navigation);
  LineSplitter splitter;
  for (std::size_t at = 0; at < text.size(); at += chunk)
    splitter.take(std::string_view(text).substr(at, chunk), reader);
  splitter.finish(reader);
  reader.finish();
}

} // namespace zenitrax::testsupport
