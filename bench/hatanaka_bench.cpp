// Compact RINEX decoding of a real day (Ny-Alesund, 24 hours at 30 s, GPS,
// GLONASS, Galileo, BeiDou): the goal is at least 300 MB/s of plain RINEX on
// one core. The day arrives gzipped; it is inflated once to a temporary file
// and read from there, so that the figure is the decoder's alone. The whole
// way from the gzipped file is measured beside it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "core/station/hatanaka.h"
#include "core/station/plainstation.h"

namespace {

constexpr std::size_t kPiece = 1 << 20; // as decompress reads

const std::string kDay = std::string(ZENITRAX_RINEX_SAMPLES_DIR) + "/NYA100NOR_S_20241270000_01D_30S_MO.crx.gz";

std::string readfile(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Counted final : zenitrax::LineSink, zenitrax::ByteSink {
  std::size_t size = 0;
  void line(std::string_view text) override { size += text.size() + 1; }
  void bytes(std::string_view chunk) override { size += chunk.size(); }
};

// The day's Compact RINEX, through a temporary file.
const std::string &compactday() {
  static const std::string compact = [] {
    const std::string gzipped = readfile(kDay);
    if (gzipped.empty()) return std::string();
    zenitrax::GzipInflater inflater;
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zenitrax-hatanaka-bench.crx";
    struct ToFile final : zenitrax::ByteSink {
      std::ofstream out;
      void bytes(std::string_view chunk) override {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      }
    } file;
    file.out.open(path, std::ios::binary);
    inflater.take(gzipped, file);
    inflater.finish();
    file.out.close();
    std::string text = inflater.failed() ? std::string() : readfile(path.string());
    std::filesystem::remove(path);
    return text;
  }();
  return compact;
}

void BM_HatanakaDecodeDay(benchmark::State &state) {
  const std::string &compact = compactday();
  if (compact.empty()) {
    state.SkipWithError("the station samples are absent");
    return;
  }
  std::size_t plain = 0;
  for (auto _ : state) {
    zenitrax::HatanakaStream stream;
    Counted out;
    for (std::size_t at = 0; at < compact.size(); at += kPiece)
      stream.take(std::string_view(compact).substr(at, kPiece), out);
    stream.finish();
    if (stream.decoder().failed()) state.SkipWithError(stream.decoder().result().message.c_str());
    plain = out.size;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain));
  state.counters["plain_MB"] = static_cast<double>(plain) / 1e6;
}
BENCHMARK(BM_HatanakaDecodeDay)->Unit(benchmark::kMillisecond);

// From the gzipped file's bytes to plain bytes, as decompress and the
// readers take a station file.
void BM_GzippedDayToPlain(benchmark::State &state) {
  static const std::string gzipped = readfile(kDay);
  if (gzipped.empty()) {
    state.SkipWithError("the station samples are absent");
    return;
  }
  std::size_t plain = 0;
  for (auto _ : state) {
    zenitrax::PlainStationBytes bytes;
    Counted out;
    for (std::size_t at = 0; at < gzipped.size(); at += kPiece)
      bytes.take(std::string_view(gzipped).substr(at, kPiece), out);
    bytes.finish(out);
    if (bytes.failed()) state.SkipWithError(bytes.result().message.c_str());
    plain = out.size;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain));
}
BENCHMARK(BM_GzippedDayToPlain)->Unit(benchmark::kMillisecond);

} // namespace
