// Reading a station day: a 24-hour, 30-second, four-system day of plain
// RINEX 3 (about 35 MB, made here) through the line splitter and the
// observation reader, in memory. The goal is some 200 MB/s or more, so
// that the reading is a small part of a replay of a day.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "core/station/observationreader.h"

namespace {

using namespace zenitrax;

struct SystemPlan {
  char letter;
  int satellites;
  const char *types; // as SYS / # / OBS TYPES lists them
  int count;
};

// Four systems of a geodetic receiver: what the stations in view of a
// mid-latitude site track at once.
constexpr std::array<SystemPlan, 4> kPlan{{
    {'G', 12, "C1C L1C D1C S1C C2W L2W D2W S2W C5Q L5Q D5Q S5Q C2L L2L D2L S2L", 16},
    {'R', 8, "C1C L1C D1C S1C C1P L1P D1P S1P C2C L2C D2C S2C C2P L2P D2P S2P", 16},
    {'E', 10, "C1C L1C D1C S1C C5Q L5Q D5Q S5Q C6C L6C D6C S6C C7Q L7Q D7Q S7Q C8Q L8Q D8Q S8Q", 20},
    {'C', 12, "C2I L2I D2I S2I C6I L6I D6I S6I C7I L7I D7I S7I C5P L5P D5P S5P", 16},
}};

std::string headerline(const std::string &content, const char *label) {
  std::string line = content;
  line.resize(60, ' ');
  return line + label + "\n";
}

std::string makeday() {
  std::string text = headerline("     3.04           OBSERVATION DATA    M: MIXED", "RINEX VERSION / TYPE");
  text += headerline("BNCH", "MARKER NAME");
  text += headerline("  4000000.0000   300000.0000  5000000.0000", "APPROX POSITION XYZ");
  for (const SystemPlan &plan : kPlan) {
    std::string types = plan.types;
    char head[8];
    std::snprintf(head, sizeof head, "%c  %3d", plan.letter, plan.count);
    // thirteen codes a line
    for (std::size_t at = 0, line = 0; at < types.size(); at += 13 * 4, ++line) {
      const std::string part = types.substr(at, 13 * 4 - 1);
      text += headerline((line == 0 ? std::string(head) : std::string(6, ' ')) + " " + part, "SYS / # / OBS TYPES");
    }
  }
  text += headerline("    30.000", "INTERVAL");
  text += headerline("  2024    05    06    00    00    0.0000000     GPS", "TIME OF FIRST OBS");
  text += headerline("", "END OF HEADER");
  std::uint32_t seed = 12345;
  const auto draw = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  char field[32];
  int total = 0;
  for (const SystemPlan &plan : kPlan) total += plan.satellites;
  for (int epoch = 0; epoch < 2880; ++epoch) {
    char line[64];
    std::snprintf(line, sizeof line, "> 2024 05 06 %02d %02d %10.7f  0 %2d\n", epoch / 120, epoch / 2 % 60,
                  (epoch % 2) * 30.0, total);
    text += line;
    for (const SystemPlan &plan : kPlan) {
      for (int satellite = 1; satellite <= plan.satellites; ++satellite) {
        std::snprintf(line, sizeof line, "%c%02d", plan.letter, satellite);
        text += line;
        for (int k = 0; k < plan.count; ++k) {
          const std::uint32_t r = draw();
          if (r % 10 == 0) { // a signal not tracked
            text.append(16, ' ');
            continue;
          }
          const double magnitude = k % 4 == 0 ? 2.0e7 : k % 4 == 1 ? 1.1e8 : k % 4 == 2 ? 3.0e3 : 40.0;
          const double value = magnitude * (1.0 + static_cast<double>(r % 100000) / 1e6);
          std::snprintf(field, sizeof field, "%14.3f%c%c", k % 4 == 2 ? value - 3.2e3 : value, r % 97 == 0 ? '1' : ' ',
                        k % 4 == 1 ? static_cast<char>('4' + r % 6) : ' ');
          text += field;
        }
        while (text.back() == ' ') text.pop_back();
        text += '\n';
      }
    }
  }
  return text;
}

const std::string &day() {
  static const std::string text = makeday();
  return text;
}

class CountingSink : public StationSink {
public:
  std::uint64_t values = 0;
  void stationheader(const StationHeader &) override {}
  void stationepoch(const StationHeader &, const ObservationEpoch &epoch) override {
    for (const ObservationValue &value : epoch.values) values += value.present ? 1 : 0;
  }
};

void BM_ReadObservationDay(benchmark::State &state) {
  const std::string &text = day();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::uint64_t epochs = 0;
  for (auto _ : state) {
    CountingSink sink;
    ObservationReader reader(sink);
    LineSplitter splitter;
    for (std::size_t at = 0; at < text.size(); at += chunk)
      splitter.take(std::string_view(text).substr(at, chunk), reader);
    splitter.finish(reader);
    reader.finish();
    if (reader.failed()) state.SkipWithError(reader.error().c_str());
    epochs += reader.epochs();
    benchmark::DoNotOptimize(sink.values);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["epochs_per_s"] = benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadObservationDay)->Arg(1 << 16)->Unit(benchmark::kMillisecond);

} // namespace
