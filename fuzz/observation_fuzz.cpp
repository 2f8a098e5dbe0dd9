// The RINEX observation reader, any bytes as lines: no crash, no undefined
// behaviour, epochs whose satellites and values agree with the header's
// types, and the same epochs and error however the bytes are cut.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/station/observationreader.h"

namespace {

using namespace zenitrax;

// Folds what was handed on into one number, checking each epoch's shape.
class DigestSink : public StationSink {
public:
  std::uint64_t digest = 1469598103934665603ull;

  void stationheader(const StationHeader &header) override {
    mix(0x68);
    for (const SystemObservationTypes &types : header.types) mix(types.codes.size());
  }
  void stationepoch(const StationHeader &header, const ObservationEpoch &epoch) override {
    if (epoch.flag != EpochFlag::ok && epoch.flag != EpochFlag::powerfailure && epoch.flag != EpochFlag::cycleslips)
      std::abort(); // an event or a flag out of range handed on as observations
    std::size_t next = 0;
    for (const SatelliteObservations &satellite : epoch.satellites) {
      if (satellite.first != next || satellite.count != typesof(header, satellite.system)) std::abort();
      next += satellite.count;
      mix(static_cast<std::uint64_t>(satellite.number));
    }
    if (next != epoch.values.size()) std::abort(); // values that belong to no satellite
    for (const ObservationValue &value : epoch.values) {
      if (value.lli > 9 || value.ssi > 9 || (!value.present && value.value != 0.0)) std::abort();
      std::uint64_t bits = 0;
      std::memcpy(&bits, &value.value, sizeof bits);
      mix(bits ^ value.lli ^ (static_cast<std::uint64_t>(value.ssi) << 8));
    }
    std::uint64_t time = 0;
    std::memcpy(&time, &epoch.gpstime, sizeof time);
    mix(time);
  }
  void stationevent(const StationHeader &, const ObservationEpoch &epoch) override {
    const auto flag = static_cast<int>(epoch.flag);
    if (flag < 2 || flag > 5 || !epoch.satellites.empty()) std::abort();
    mix(0x76 + static_cast<std::uint64_t>(flag));
  }

private:
  void mix(std::uint64_t value) { digest = (digest ^ value) * 1099511628211ull; }
  static std::size_t typesof(const StationHeader &header, GnssSystem system) {
    for (const SystemObservationTypes &types : header.types)
      if (types.system == system) return types.codes.size();
    std::abort(); // a satellite of a system without types handed on
  }
};

struct Outcome {
  std::uint64_t digest = 0;
  std::uint64_t epochs = 0;
  std::string error;
};

Outcome readinpieces(std::string_view bytes, std::size_t piece) {
  DigestSink sink;
  ObservationReader reader(sink);
  LineSplitter splitter;
  for (std::size_t at = 0; at < bytes.size(); at += piece) splitter.take(bytes.substr(at, piece), reader);
  splitter.finish(reader);
  reader.finish();
  if (reader.failed() && reader.error().rfind("line ", 0) != 0 && reader.lines() > 0)
    std::abort(); // an error that does not say where
  return {sink.digest, reader.epochs(), reader.error()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  const Outcome whole = readinpieces(bytes, bytes.size() + 1);
  const Outcome single = readinpieces(bytes, 1);
  if (whole.digest != single.digest || whole.epochs != single.epochs || whole.error != single.error)
    std::abort(); // the epochs depend on where the bytes were cut
  return 0;
}
