#include "nmea/gsv.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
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
  const std::int32_t shifted = snr > 0 ? wrappingadd(wrappingsub(snr, sky.lowestSNR), 1) : snr;
  const int cell = cellindex(report.elevation, report.azimuth);
  sky.SNRarray[cell] = wrappingadd(sky.SNRarray[cell], shifted);
  sky.coveragearray[cell] = wrappingadd(sky.coveragearray[cell], 1);
  if (sky.coveragearray[cell] > sky.maxcoverage) sky.maxcoverage = sky.coveragearray[cell];
}

// One field of a block, scanned once: where it ends and, for the plain digit
// runs that make up nearly every field, its value on the way.
struct FieldScan {
  int comma = 0;      // position of the "," that ends the field; 0: none before the "*"
  bool plain = false; // 1..9 digits and nothing else
  std::int32_t value = 0;
};

FieldScan scanfieldbytes(std::string_view s, int from, int star) {
  FieldScan field;
  std::uint32_t value = 0;
  int digits = 0;
  bool onlydigits = true;
  for (int p = from; p < star; ++p) {
    const char c = s[static_cast<std::size_t>(p) - 1];
    if (c == ',') {
      field.comma = p;
      break;
    }
    const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
    if (digit > 9) {
      onlydigits = false;
    } else {
      value = value * 10 + digit;
      ++digits;
    }
  }
  field.plain = onlydigits && digits > 0 && digits <= 9;
  field.value = static_cast<std::int32_t>(value);
  return field;
}

// The same eight bytes at a time: the comma found in one step, then the
// digits of the field. Falls back to the byte loop where eight bytes would
// reach past the text or hold no end of the field.
inline FieldScan scanfield(std::string_view s, int from, int star) {
  const auto index = static_cast<std::size_t>(from) - 1;
  const int before = star - from; // bytes of the text before the "*"
  if (from < 1 || before < 0 || index + 8 > s.size()) return scanfieldbytes(s, from, star);
  std::uint64_t word;
  std::memcpy(&word, s.data() + index, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  // The lowest byte equal to ',' is exact in this test (higher ones may be false).
  const std::uint64_t commas = ((word ^ (kOnes * ',')) - kOnes) & ~(word ^ (kOnes * ',')) & kHigh;
  const int comma = commas != 0 ? std::countr_zero(commas) / 8 : 8;
  int length = 0;
  FieldScan field;
  if (comma < before && comma < 8) {
    length = comma;
    field.comma = from + comma;
  } else if (before <= 8) {
    length = before; // runs up to the "*"
  } else {
    return scanfieldbytes(s, from, star);
  }
  std::uint32_t value = 0;
  bool onlydigits = true;
  for (int at = 0; at < length; ++at) {
    const unsigned digit = static_cast<unsigned>((word >> (8 * at)) & 0xFF) - unsigned{'0'};
    if (digit > 9) onlydigits = false;
    else value = value * 10 + digit;
  }
  field.plain = onlydigits && length > 0;
  field.value = static_cast<std::int32_t>(value);
  assert(field.comma == scanfieldbytes(s, from, star).comma && field.plain == scanfieldbytes(s, from, star).plain &&
         (!field.plain || field.value == scanfieldbytes(s, from, star).value));
  return field;
}

// The field's number by the GSV rules; text is positions from..to. Returns
// false when it does not convert. (An out-parameter, not std::optional: the
// optional's two halves cost a store-forwarding stall per field here.)
inline bool fieldvalue(const FieldScan &field, std::string_view s, int from, int to, std::int32_t &out) {
  if (field.plain) {
    out = field.value;
    return true;
  }
  const auto value = gsvfieldtoint(substring(s, from, to));
  if (!value) return false;
  out = *value;
  return true;
}

} // namespace

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,,13,06,292,00*74
//   1    2 3 4  5  6  7   8  ...
// 1 address, 2 messages in cycle (unused), 3 message number (position 10),
// 4 satellites in view, then blocks of PRN, elevation, azimuth, SNR. A block
// may have an empty SNR (not tracked) or empty position (not yet known);
// NMEA 4.10 appends a signal identifier ("...,25,12,300,30,1*6D"); a receiver
// with nothing in view sends "$GPGSV,1,1,00*79".
int parsegsv(SkyState &sky, std::string_view s) { return parsegsv(sky, s, s.find('*')); }

int parsegsv(SkyState &sky, std::string_view s, std::size_t starindex) {
  assert(starindex == s.find('*'));
  if (starindex == std::string_view::npos) return 0;
  const int star = static_cast<int>(starindex) + 1;

  const char messagedigit = charat(s, 10);
  if (messagedigit < '0' || messagedigit > '9') return 0;
  const int message = messagedigit - '0';
  const bool recordsblocks = message >= 1 && message <= kGsvMessages;

  const FieldScan inviewfield = scanfield(s, 12, star);
  const int q = inviewfield.comma;
  if (q == 12) return 0;
  if (q == 0) {
    // Nothing but the count before the "*": no satellite in view.
    const std::string_view field = substring(s, 12, star - 1);
    if (field.empty()) return 0;
    const auto inview = gsvfieldtoint(field);
    if (!inview) return 0;
    sky.satsinview = *inview;
    if (recordsblocks) sky.msgsatcount[static_cast<std::size_t>(message)] = 0;
    return 0;
  }
  if (!fieldvalue(inviewfield, s, 12, q - 1, sky.satsinview)) return 0;

  const std::int64_t base = baseindex(sky, message);
  std::int32_t blocks = 0;
  int reports = 0;
  int p = q + 1;
  bool lastblock = false;
  while (!lastblock) {
    // No comma left before the "*": only a signal identifier (or nothing) remains.
    const int prnstart = p;
    const FieldScan prnfield = scanfield(s, p, star);
    if (prnfield.comma == 0) break;
    p = prnfield.comma + 1;

    const int elevationstart = p;
    const FieldScan elevationfield = scanfield(s, p, star);
    if (elevationfield.comma == 0) return reports; // block cut short
    p = elevationfield.comma + 1;

    const int azimuthstart = p;
    const FieldScan azimuthfield = scanfield(s, p, star);
    if (azimuthfield.comma == 0) return reports;
    p = azimuthfield.comma + 1;

    // The last block's SNR has no comma after it and runs up to the "*"
    // (normally two digits); an empty SNR field means "not tracked".
    const int snrstart = p;
    const FieldScan snrfield = scanfield(s, p, star);
    lastblock = snrfield.comma == 0;
    const int snrend = lastblock ? star : snrfield.comma;
    p = lastblock ? star : snrfield.comma + 1;

    if (prnfield.comma == prnstart) continue; // padding block: stepped over, not counted

    SatEntry entry;
    if (!fieldvalue(prnfield, s, prnstart, prnfield.comma - 1, entry.prn)) return reports;
    const bool elevationknown = elevationfield.comma > elevationstart;
    const bool azimuthknown = azimuthfield.comma > azimuthstart;
    if (elevationknown &&
        !fieldvalue(elevationfield, s, elevationstart, elevationfield.comma - 1, entry.elevation))
      return reports;
    if (azimuthknown && !fieldvalue(azimuthfield, s, azimuthstart, azimuthfield.comma - 1, entry.azimuth))
      return reports;
    entry.positionknown = elevationknown && azimuthknown;
    if (snrend > snrstart && !fieldvalue(snrfield, s, snrstart, snrend - 1, entry.snr)) return reports;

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
