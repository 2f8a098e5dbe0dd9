#include "support/syntheticstation.h"

#include <cmath>

#include "core/quality/bandfrequency.h"

namespace zenitrax::testing {

StationHeader stationheader(std::initializer_list<std::pair<GnssSystem, std::string_view>> types, double interval) {
  StationHeader header;
  header.version = 3.04;
  header.interval = interval;
  header.receivertype = "TEST RECEIVER";
  header.antennatype = "TEST ANTENNA";
  for (const auto &[system, codes] : types) {
    SystemObservationTypes &row = header.types.emplace_back();
    row.system = system;
    for (std::size_t at = 0; at + 3 <= codes.size(); at += 4)
      row.codes.push_back(ObservationCode{{codes[at], codes[at + 1], codes[at + 2]}});
  }
  return header;
}

SyntheticEpoch syntheticepoch(const StationHeader &header, double gpstime, const std::vector<SatelliteTruth> &truths) {
  SyntheticEpoch synthetic;
  synthetic.epoch.gpstime = gpstime;
  for (const SatelliteTruth &truth : truths) {
    const SystemObservationTypes *types = nullptr;
    for (const SystemObservationTypes &row : header.types)
      if (row.system == truth.system) types = &row;
    if (types == nullptr) continue;
    SatelliteObservations &record = synthetic.epoch.satellites.emplace_back();
    record.system = truth.system;
    record.number = truth.number;
    record.first = synthetic.epoch.values.size();
    record.count = types->codes.size();
    const int channel = truth.channel != kHeaderChannel ? truth.channel
                        : truth.system == GnssSystem::glonass
                            ? header.glonasschannel[static_cast<std::size_t>(truth.number)]
                            : 0;
    for (const ObservationCode &code : types->codes) {
      ObservationValue &value = synthetic.epoch.values.emplace_back();
      const auto band = static_cast<std::size_t>(code.band() - '0');
      const double frequency = bandfrequency(truth.system, code.band(), channel);
      if (truth.missing[band] || frequency <= 0.0) continue;
      const double scale = (1575.42e6 / frequency) * (1575.42e6 / frequency);
      value.present = true;
      switch (code.type()) {
      case 'C': value.value = truth.range + truth.ionosphere * scale + truth.codeerror[band]; break;
      case 'L':
        value.value = (truth.range - truth.ionosphere * scale + truth.phaseerror[band]) * frequency / kSpeedOfLight +
                      truth.ambiguity[band];
        value.lli = truth.lli[band];
        break;
      case 'S': value.value = truth.strength; break;
      default: value.present = false;
      }
    }
    synthetic.geometry.push_back({truth.answer, truth.angles});
    if (truth.answer == OrbitAnswer::ok && truth.angles.elevation >= 0.0)
      synthetic.expected.push_back({truth.system, truth.number, true, truth.angles});
  }
  return synthetic;
}

void feed(StationQuality &quality, const StationHeader &header, const SyntheticEpoch &synthetic) {
  takeepoch(quality, header, synthetic.epoch, synthetic.geometry, synthetic.expected);
}

SatelliteTruth passat(GnssSystem system, int number, double seconds) {
  SatelliteTruth truth;
  truth.system = system;
  truth.number = number;
  truth.range = 2.3e7 - 800.0 * seconds + 1.0e-2 * seconds * seconds / 2.0 + 1.0e5 * number;
  // A quiet day's ionosphere: metres, changing by centimetres a minute.
  truth.ionosphere = 4.0 + 1.5 * std::sin(seconds / 7200.0 + number);
  truth.ambiguity = {0, 1.0e6 + number, 2.0e6 - number, 0, 0, 3.0e6, 0, 4.0e6, 0, 0};
  return truth;
}

double Repeatable::next() {
  // SplitMix64: the same numbers on every platform.
  state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  z ^= z >> 31U;
  return static_cast<double>(z >> 11U) / static_cast<double>(1ULL << 52U) - 1.0;
}

} // namespace zenitrax::testing
