// The signal-aware reading of an NMEA stream, any bytes: no crash, no
// undefined behaviour, and the same signal-aware survey however the stream is
// cut into ticks, whether it is taken at once or on a thread of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/nmea/framing.h"
#include "core/signals/signalreading.h"
#include "core/signals/signalsinks.h"
#include "core/signals/signalsurvey.h"
#include "core/sky/skystate.h"
#include "overlongsentence.h"

namespace {

using namespace zenitrax;

// The states are kept from run to run: fresh megabytes per run would make
// page faults, not the reading, the cost of each input.
struct Outcome {
  std::unique_ptr<SkyState> sky = std::make_unique<SkyState>();
  std::unique_ptr<SignalSurvey> signals = std::make_unique<SignalSurvey>();
};

// Each run frees what it made: libFuzzer runs an input a second time, and
// then looks for leaks, whenever a run ends having made more blocks than it
// freed. The surveys are therefore emptied at the end of a run; the sky,
// which holds no blocks of its own, at the start.
void emptysurvey(Outcome &outcome) {
  static const auto freshsignals = std::make_unique<SignalSurvey>();
  *outcome.signals = *freshsignals;
}

// Ticks of fixed size, or (fixed 0) of sizes drawn from a small generator
// seeded by the input, so that each input is also cut in its own way.
template <typename Sink>
void replay(Outcome &outcome, Sink &sink, std::string_view stream, std::size_t fixed, std::uint32_t seed) {
  static const auto freshsky = std::make_unique<SkyState>();
  *outcome.sky = *freshsky;
  SentenceStream framing(nullptr, sink);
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
  if constexpr (requires { sink.drain(); }) sink.drain();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char *>(data), size);
  std::uint32_t seed = 0;
  std::memcpy(&seed, data, std::min(size, sizeof seed));
  static Outcome whole, bytes, drawn;
  SurveySink wholesink(*whole.signals), bytessink(*bytes.signals);
  // The thread and its batches (three of a quarter megabyte) are kept from
  // run to run as well: it is drained and idle between runs, when its survey
  // is emptied. Its hints then name layers of the previous run's survey, which
  // must change nothing (each is checked before use): that is tested too.
  static ThreadedSurveySink drawnsink(*drawn.signals);
  replay(whole, wholesink, stream, stream.size() + 1, 0);
  replay(bytes, bytessink, stream, 1, 0);
  replay(drawn, drawnsink, stream, 0, seed);
  if (!hasoverlongsentence(stream) && (!(*whole.signals == *bytes.signals) || !(*whole.signals == *drawn.signals)))
    std::abort(); // the signal-aware survey depends on where the ticks were cut
  // What the site products read: the epoch under way closed, as
  // settledsurvey does it (in place, on a survey no longer needed).
  const std::uint64_t epochs = whole.signals->epochs + (whole.signals->epoch.open ? 1 : 0);
  closeepoch(*whole.signals);
  if (whole.signals->epoch.open || whole.signals->epochs != epochs)
    std::abort(); // closing the epoch under way lost it or left it open
  for (Outcome *outcome : {&whole, &bytes, &drawn}) emptysurvey(*outcome);
  return 0;
}
