#pragma once
// What a survey holds per satellite system and band, in words and numbers
// for --stats and the report.

#include <cstdint>
#include <string>
#include <vector>

#include "core/signals/signalsurvey.h"

namespace zenitrax {

struct BandSummary {
  std::uint8_t signal = kUnspecifiedSignal;
  std::string name; // "L1 C/A", "unspecified"
  int satellites = 0;
  std::uint64_t reports = 0;
  double trackedshare = 0.0; // [0, 1] of the reports
  double meancn0 = 0.0;      // [dB-Hz] of the tracked reports; 0 when none
};

struct SystemSummary {
  GnssSystem system = GnssSystem::gps;
  std::array<char, 2> talker{};   // GnssSystem::other only
  std::string name;               // "GPS", "talker GX"
  int satellites = 0;             // distinct satellites over all its bands
  std::vector<BandSummary> bands; // in signal ID order
};

// Every system with a report, in the order GPS, GLONASS, Galileo, BeiDou,
// QZSS, NavIC, SBAS, then other talkers.
std::vector<SystemSummary> systemsummaries(const SignalSurvey &survey);

// "GPS 31, GLONASS 24, Galileo 24, BeiDou 24"; "none" without reports.
std::string satellitestext(const std::vector<SystemSummary> &systems);
// "GPS L1 C/A, L5-Q; GLONASS G1 C/A"; "none" without reports.
std::string signalstext(const std::vector<SystemSummary> &systems);

} // namespace zenitrax
