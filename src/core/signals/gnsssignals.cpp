#include "core/signals/gnsssignals.h"

#include <array>

namespace zenitrax {
namespace {

// Index = signal ID 1..15, per system; "" where the table names none.
using SignalNames = std::array<std::string_view, 16>;
constexpr SignalNames kGpsSignals{"", "L1 C/A", "L1 P(Y)", "L1 M", "L2 P(Y)", "L2C-M", "L2C-L", "L5-I", "L5-Q"};
constexpr SignalNames kGlonassSignals{"", "G1 C/A", "G1 P", "G2 C/A", "G2 P"};
constexpr SignalNames kGalileoSignals{"", "E5a", "E5b", "E5 a+b", "E6-A", "E6-BC", "E1-A", "E1"};
constexpr SignalNames kBeidouSignals{"",      "B1I", "B1Q", "B1C", "B1A", "B2a", "B2b",
                                     "B2a+b", "B3I", "B3Q", "B3A", "B2I", "B2Q"};
constexpr SignalNames kQzssSignals{"",      "L1 C/A", "L1C (D)", "L1C (P)", "LIS", "L2C-M",
                                   "L2C-L", "L5-I",   "L5-Q",    "L6D",     "L6E"};
constexpr SignalNames kNavicSignals{"", "L5-SPS", "S-SPS", "L5-RS", "S-RS", "L1-SPS"};
constexpr SignalNames kNoSignals{};

const SignalNames &signalnames(GnssSystem system) {
  switch (system) {
  case GnssSystem::gps: return kGpsSignals;
  case GnssSystem::glonass: return kGlonassSignals;
  case GnssSystem::galileo: return kGalileoSignals;
  case GnssSystem::beidou: return kBeidouSignals;
  case GnssSystem::qzss: return kQzssSignals;
  case GnssSystem::navic: return kNavicSignals;
  case GnssSystem::all:
  case GnssSystem::sbas:
  case GnssSystem::other: break;
  }
  return kNoSignals;
}

} // namespace

std::string systemname(GnssSystem system, const std::array<char, 2> &talker) {
  switch (system) {
  case GnssSystem::all: return "all";
  case GnssSystem::gps: return "GPS";
  case GnssSystem::glonass: return "GLONASS";
  case GnssSystem::galileo: return "Galileo";
  case GnssSystem::beidou: return "BeiDou";
  case GnssSystem::qzss: return "QZSS";
  case GnssSystem::navic: return "NavIC";
  case GnssSystem::sbas: return "SBAS";
  case GnssSystem::other: break;
  }
  // A talker is whatever two bytes stood there: only printable ones are shown.
  std::string name = "talker ";
  for (const char c : talker) name += c > ' ' && c < 127 ? c : '?';
  return name;
}

std::string systemname(const LayerKey &key) { return systemname(key.system, key.talker); }

std::string signalname(GnssSystem system, std::uint8_t signal) {
  if (signal == kUnspecifiedSignal) return "unspecified";
  if (signal < 16 && !signalnames(system)[signal].empty()) return std::string(signalnames(system)[signal]);
  return "signal " + std::to_string(signal);
}

bool readsignalid(std::string_view field, std::uint8_t &signal) {
  if (field.empty()) {
    signal = kUnspecifiedSignal;
    return true;
  }
  if (field.size() != 1) return false;
  const char c = field[0];
  if (c >= '0' && c <= '9') signal = static_cast<std::uint8_t>(c - '0');
  else if (c >= 'A' && c <= 'F') signal = static_cast<std::uint8_t>(c - 'A' + 10);
  else return false;
  return true;
}

bool upperband(GnssSystem system, std::uint8_t signal) {
  switch (system) {
  case GnssSystem::gps: return signal <= 3;
  case GnssSystem::glonass: return signal <= 2;
  case GnssSystem::galileo: return signal == kUnspecifiedSignal || signal == 6 || signal == 7;
  case GnssSystem::beidou: return signal <= 4;
  case GnssSystem::qzss: return signal <= 4;
  case GnssSystem::navic: return signal == kUnspecifiedSignal || signal == 5;
  case GnssSystem::all:
  case GnssSystem::sbas:
  case GnssSystem::other: break;
  }
  return true;
}

} // namespace zenitrax
