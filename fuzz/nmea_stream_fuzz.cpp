// The NMEA stream, any bytes: no crash, no undefined behaviour, and the same
// survey, counters and log however the stream is cut into ticks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/nmea/dispatch.h"
#include "core/nmea/framing.h"
#include "core/nmea/nmealog.h"
#include "core/sky/skystate.h"
#include "overlongsentence.h"

namespace {

using namespace zenitrax;

struct Lines final : LogSink {
  std::vector<std::string> lines;
  void writeline(std::string_view sentence) override { lines.emplace_back(sentence); }
};

// Ticks of fixed size, or (fixed 0) of sizes drawn from a small generator
// seeded by the input, so that each input is also cut in its own way.
struct Outcome {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  Lines log;
  StreamCounters counters;
};

// Runs reuse their states: fresh megabytes per run would make page faults,
// not the parser, the cost of each input.
void replay(Outcome &outcome, const SkyState &fresh, std::string_view stream, std::size_t fixed, std::uint32_t seed) {
  *outcome.sky = fresh;
  outcome.log.lines.clear();
  SentenceStream framing(&outcome.log);
  std::size_t at = 0;
  while (at < stream.size()) {
    std::size_t size = fixed;
    if (size == 0) {
      seed = seed * 1664525u + 1013904223u;
      size = 1 + (seed >> 24) % 97;
    }
    const std::string_view tick = stream.substr(at, size);
    framing.tick(*outcome.sky, tick);
    at += tick.size();
  }
  framing.finish(*outcome.sky);
  outcome.counters = framing.counters();
}

// The stream cut at every "$" by hand and each piece handed to parsestring,
// which finds the "*" and the checksum on its own: what the single pass of
// the framing must agree with.
void replaybysentence(Outcome &outcome, const SkyState &fresh, std::string_view stream) {
  *outcome.sky = fresh;
  outcome.log.lines.clear();
  outcome.counters = {};
  std::size_t start = stream.find('$');
  while (start != std::string_view::npos) {
    const std::size_t next = stream.find('$', start + 1);
    parsestring(*outcome.sky, stream.substr(start, next - start), &outcome.log, outcome.counters);
    start = next;
  }
}

bool same(const SatEntry &a, const SatEntry &b) {
  return a.prn == b.prn && a.elevation == b.elevation && a.azimuth == b.azimuth && a.snr == b.snr &&
         a.positionknown == b.positionknown;
}

void expectsame(const Outcome &a, const Outcome &b) {
  bool equal = a.sky->coveragearray == b.sky->coveragearray && a.sky->SNRarray == b.sky->SNRarray &&
               a.sky->lowestSNR == b.sky->lowestSNR && a.sky->highestSNR == b.sky->highestSNR &&
               a.sky->maxcoverage == b.sky->maxcoverage && a.sky->satsinview == b.sky->satsinview &&
               a.sky->msgsatcount == b.sky->msgsatcount && a.sky->latitudetext == b.sky->latitudetext &&
               a.sky->longitudetext == b.sky->longitudetext && a.sky->positionoutofrange == b.sky->positionoutofrange &&
               a.log.lines == b.log.lines && a.counters.sentences == b.counters.sentences &&
               a.counters.checksum_failures == b.counters.checksum_failures &&
               a.counters.gsv_sentences == b.counters.gsv_sentences &&
               a.counters.reports_accumulated == b.counters.reports_accumulated;
  for (int entry = 1; entry <= kSatListEntries && equal; ++entry) equal = same(a.sky->sat(entry), b.sky->sat(entry));
  if (!equal) std::abort(); // the survey depends on where the ticks were cut
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char *>(data), size);
  std::uint32_t seed = 0;
  std::memcpy(&seed, data, std::min(size, sizeof seed));
  static const auto fresh = std::make_unique<SkyState>();
  static Outcome whole, bytes, drawn, bysentence;
  replay(whole, *fresh, stream, stream.size() + 1, 0);
  replay(bytes, *fresh, stream, 1, 0);
  replay(drawn, *fresh, stream, 0, seed);
  replaybysentence(bysentence, *fresh, stream);
  if (!hasoverlongsentence(stream)) {
    expectsame(whole, bytes);
    expectsame(whole, drawn);
    expectsame(whole, bysentence);
  }
  return 0;
}
