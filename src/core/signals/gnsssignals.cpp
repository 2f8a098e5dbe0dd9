/*
 * Names systems and signals, reads signal IDs and tells which signals are in the upper band. Names
 * and bands come from the systems table; a system without a row there gets a fallback answer.
 */
#include "core/signals/gnsssignals.h"

namespace zenitrax {

std::string systemname(GnssSystem system, const std::array<char, 2> &talker) {
  if (system == GnssSystem::all) return "all";
  if (const SystemRow *row = systemrow(system)) return std::string(row->name);
  // A talker is whatever two bytes stood there: only printable ones are shown.
  std::string name = "talker ";
  for (const char c : talker) name += c > ' ' && c < 127 ? c : '?';
  return name;
}

std::string systemname(const LayerKey &key) { return systemname(key.system, key.talker); }

std::string signalname(GnssSystem system, std::uint8_t signal) {
  if (signal == kUnspecifiedSignal) return "unspecified";
  const SystemRow *row = systemrow(system);
  if (row != nullptr && signal < row->bands.size() && !row->bands[signal].empty())
    return std::string(row->bands[signal]);
  return "signal " + std::to_string(signal);
}

bool readsignalid(std::string_view field, std::uint8_t &signal) {
  if (field.empty()) {
    signal = kUnspecifiedSignal;
    return true;
  }
  if (field.size() != 1) return false;
  const char c = field[0];
  // 'B' gives 11; lower-case letters are refused, and signal then keeps its old value.
  if (c >= '0' && c <= '9') signal = static_cast<std::uint8_t>(c - '0');
  else if (c >= 'A' && c <= 'F') signal = static_cast<std::uint8_t>(c - 'A' + 10);
  else return false;
  return true;
}

bool upperband(GnssSystem system, std::uint8_t signal) {
  const SystemRow *row = systemrow(system);
  if (row == nullptr) return true;
  // Bit n of the mask stands for signal n: a mask of 6 (binary 110) holds signals 1 and 2. The
  // bound is tested before the shift.
  return signal < 16 && (row->upperband >> signal & 1U) != 0;
}

} // namespace zenitrax
