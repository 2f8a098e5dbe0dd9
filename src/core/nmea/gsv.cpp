#include "nmea/gsv.h"

#include <cstdint>
#include <optional>

#include "nmea/scan.h"
#include "sky/numbertext.h"

namespace zenitrax {
namespace {

// Where message m's satellites start in satlist, less one. Messages beyond the
// three that msgsatcount records are taken as carrying four blocks each.
std::int64_t baseindex(const SkyState &sky, int message) {
  std::int64_t base = 0;
  for (int earlier = 1; earlier < message; ++earlier)
    base += earlier <= kGsvMessages ? sky.msgsatcount[static_cast<std::size_t>(earlier)] : 4;
  return base;
}

void accumulate(SkyState &sky, const SatEntry &report) {
  const std::int32_t snr = report.snr;
  if (snr > 0 && snr < sky.lowestSNR) sky.lowestSNR = snr;
  if (snr > sky.highestSNR) sky.highestSNR = snr;
  // The shift uses the bound as just updated, so a positive report adds at least 1.
  const std::int32_t shifted = snr > 0 ? wrappingadd(wrappingadd(snr, -sky.lowestSNR), 1) : snr;
  const int cell = cellindex(report.elevation, report.azimuth);
  sky.SNRarray[cell] = wrappingadd(sky.SNRarray[cell], shifted);
  sky.coveragearray[cell] = wrappingadd(sky.coveragearray[cell], 1);
  if (sky.coveragearray[cell] > sky.maxcoverage) sky.maxcoverage = sky.coveragearray[cell];
}

} // namespace

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,,13,06,292,00*74
//   1    2 3 4  5  6  7   8  ...
// 1 address, 2 messages in cycle (unused), 3 message number (position 10),
// 4 satellites in view, then blocks of PRN, elevation, azimuth, SNR. A block
// may have an empty SNR (not tracked) or empty position (not yet known);
// NMEA 4.10 appends a signal identifier ("...,25,12,300,30,1*6D"); a receiver
// with nothing in view sends "$GPGSV,1,1,00*79".
int parsegsv(SkyState &sky, std::string_view s) {
  const std::size_t starindex = s.find('*');
  if (starindex == std::string_view::npos) return 0;
  const int star = static_cast<int>(starindex) + 1;

  const char messagedigit = charat(s, 10);
  if (messagedigit < '0' || messagedigit > '9') return 0;
  const int message = messagedigit - '0';
  const bool recordsblocks = message >= 1 && message <= kGsvMessages;

  int q = findkomma(s, 12);
  if (q == 12) return 0;
  if (q == 0 || q > star) {
    // Nothing but the count before the "*": no satellite in view.
    const std::string_view field = substring(s, 12, star - 1);
    if (field.empty()) return 0;
    const auto inview = gsvfieldtoint(field);
    if (!inview) return 0;
    sky.satsinview = *inview;
    if (recordsblocks) sky.msgsatcount[static_cast<std::size_t>(message)] = 0;
    return 0;
  }
  const auto inview = gsvfieldtoint(substring(s, 12, q - 1));
  if (!inview) return 0;
  sky.satsinview = *inview;

  const std::int64_t base = baseindex(sky, message);
  std::int32_t blocks = 0;
  int reports = 0;
  int p = q + 1;
  bool lastblock = false;
  while (!lastblock) {
    // No comma left before the "*": only a signal identifier (or nothing) remains.
    q = findkomma(s, p);
    if (q == 0 || q > star) break;
    const std::string_view prnfield = substring(s, p, q - 1);
    p = q + 1;

    q = findkomma(s, p);
    if (q == 0 || q > star) return reports; // block cut short
    const std::string_view elevationfield = substring(s, p, q - 1);
    p = q + 1;

    q = findkomma(s, p);
    if (q == 0 || q > star) return reports;
    const std::string_view azimuthfield = substring(s, p, q - 1);
    p = q + 1;

    q = findkomma(s, p);
    std::string_view snrfield;
    if (q == p) {
      snrfield = {};
    } else if (q == 0 || q > star) {
      // The last block's SNR runs up to the "*" (normally two digits).
      snrfield = substring(s, p, star - 1);
      lastblock = true;
    } else {
      snrfield = substring(s, p, q - 1);
    }
    p = q > 0 ? q + 1 : star;

    if (prnfield.empty()) continue; // padding block: stepped over, not counted

    SatEntry entry;
    const auto prn = gsvfieldtoint(prnfield);
    if (!prn) return reports;
    entry.prn = *prn;
    if (!elevationfield.empty()) {
      const auto elevation = gsvfieldtoint(elevationfield);
      if (!elevation) return reports;
      entry.elevation = *elevation;
    }
    if (!azimuthfield.empty()) {
      const auto azimuth = gsvfieldtoint(azimuthfield);
      if (!azimuth) return reports;
      entry.azimuth = *azimuth;
    }
    entry.positionknown = !elevationfield.empty() && !azimuthfield.empty();
    if (!snrfield.empty()) {
      const auto snr = gsvfieldtoint(snrfield);
      if (!snr) return reports;
      entry.snr = *snr;
    }

    ++blocks;
    const std::int64_t slot = base + blocks;
    if (slot <= kSatListEntries) sky.sat(static_cast<int>(slot)) = entry;

    if (!entry.positionknown) continue;
    if (entry.elevation < 0 || entry.elevation > 90 || entry.azimuth < 0 || entry.azimuth > 359) {
      sky.positionoutofrange = true;
      continue;
    }
    if (entry.prn >= 1 && entry.prn <= 32) {
      accumulate(sky, entry);
      ++reports;
    }
  }
  if (recordsblocks) sky.msgsatcount[static_cast<std::size_t>(message)] = blocks;
  return reports;
}

} // namespace zenitrax
