#include "core/nmea/gsv.h"

#include <cassert>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/nmea/scan.h"
#include "core/sky/numbertext.h"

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

inline FieldScan scanfield(std::string_view s, int from, int star) {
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

enum class BlockOutcome {
  none,    // (the common layout only) not that layout: read it field by field
  block,   // a satellite's block
  padding, // an empty satellite number: stepped over, not counted
  end,     // no comma left before the "*": only a signal identifier (or nothing) remains
  stop,    // cut short, or a field that does not convert: the sentence ends here
};

struct BlockRead {
  BlockOutcome outcome = BlockOutcome::none;
  SatEntry entry;
  bool lastblock = false; // its SNR ran up to the "*"
  int next = 0;           // position after the block

  bool operator==(const BlockRead &other) const {
    const bool sameentry = entry.prn == other.entry.prn && entry.elevation == other.entry.elevation &&
                           entry.azimuth == other.entry.azimuth && entry.snr == other.entry.snr &&
                           entry.positionknown == other.entry.positionknown;
    return outcome == other.outcome && lastblock == other.lastblock && next == other.next &&
           (outcome != BlockOutcome::block || sameentry);
  }
};

// The block of four fields (satellite number, elevation, azimuth, SNR) that
// starts at position p, field by field.
BlockRead readblock(std::string_view s, int p, int star) {
  BlockRead block;
  const int prnstart = p;
  const FieldScan prnfield = scanfield(s, p, star);
  if (prnfield.comma == 0) {
    block.outcome = BlockOutcome::end;
    return block;
  }
  p = prnfield.comma + 1;
  block.outcome = BlockOutcome::stop;

  const int elevationstart = p;
  const FieldScan elevationfield = scanfield(s, p, star);
  if (elevationfield.comma == 0) return block; // block cut short
  p = elevationfield.comma + 1;

  const int azimuthstart = p;
  const FieldScan azimuthfield = scanfield(s, p, star);
  if (azimuthfield.comma == 0) return block;
  p = azimuthfield.comma + 1;

  // The last block's SNR has no comma after it and runs up to the "*"
  // (normally two digits); an empty SNR field means "not tracked".
  const int snrstart = p;
  const FieldScan snrfield = scanfield(s, p, star);
  block.lastblock = snrfield.comma == 0;
  const int snrend = block.lastblock ? star : snrfield.comma;
  block.next = block.lastblock ? star : snrfield.comma + 1;

  if (prnfield.comma == prnstart) {
    block.outcome = BlockOutcome::padding;
    return block;
  }
  SatEntry &entry = block.entry;
  if (!fieldvalue(prnfield, s, prnstart, prnfield.comma - 1, entry.prn)) return block;
  const bool elevationknown = elevationfield.comma > elevationstart;
  const bool azimuthknown = azimuthfield.comma > azimuthstart;
  if (elevationknown && !fieldvalue(elevationfield, s, elevationstart, elevationfield.comma - 1, entry.elevation))
    return block;
  if (azimuthknown && !fieldvalue(azimuthfield, s, azimuthstart, azimuthfield.comma - 1, entry.azimuth)) return block;
  entry.positionknown = elevationknown && azimuthknown;
  if (snrend > snrstart && !fieldvalue(snrfield, s, snrstart, snrend - 1, entry.snr)) return block;
  block.outcome = BlockOutcome::block;
  return block;
}

inline bool isdigitchar(char c) { return static_cast<unsigned char>(c) - unsigned{'0'} <= 9; }
inline int twodigits(const char *d) { return (d[0] - '0') * 10 + (d[1] - '0'); }

// Nearly every block a receiver sends is laid out "PP,EE,AAA,SS," (or with
// an empty SNR, or the "*" in place of the last comma): read in one step,
// exactly as readblock reads it. Anything else is left to readblock.
BlockRead readcommonblock(std::string_view s, int p, int star) {
  BlockRead block;
  const auto index = static_cast<std::size_t>(p) - 1;
  if (p < 1 || p + 11 > star || index + 13 > s.size()) return block;
  const char *b = s.data() + index;
  int snrlength = 0;
#if defined(__SSE2__)
  if (index + 16 <= s.size()) {
    // The layout of all thirteen characters at once: which are digits,
    // which end a field.
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b));
    const auto digits = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(text, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(text, _mm_set1_epi8('9' + 1)))));
    const auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8(','))));
    const auto ends = commas | static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, _mm_set1_epi8('*'))));
    constexpr unsigned kDigits = 0b1'1101'1011; // PP,EE,AAA
    constexpr unsigned kCommas = 0b10'0010'0100;
    if ((digits & kDigits) != kDigits || (commas & kCommas) != kCommas) return block;
    if ((digits >> 10 & 3U) == 3U && (ends >> 12 & 1U) != 0) snrlength = 2;
    else if ((ends >> 10 & 1U) == 0) return block;
  } else
#endif
  {
    if (!(isdigitchar(b[0]) && isdigitchar(b[1]) && b[2] == ',' && isdigitchar(b[3]) && isdigitchar(b[4]) &&
          b[5] == ',' && isdigitchar(b[6]) && isdigitchar(b[7]) && isdigitchar(b[8]) && b[9] == ','))
      return block;
    if (isdigitchar(b[10]) && isdigitchar(b[11]) && (b[12] == ',' || b[12] == '*')) snrlength = 2;
    else if (b[10] != ',' && b[10] != '*') return block;
  }
  const char end = b[10 + snrlength]; // the "," after the SNR, or the "*"
  block.outcome = BlockOutcome::block;
  block.entry.prn = twodigits(b);
  block.entry.elevation = twodigits(b + 3);
  block.entry.azimuth = (b[6] - '0') * 100 + twodigits(b + 7);
  block.entry.snr = snrlength == 2 ? twodigits(b + 10) : 0;
  block.entry.positionknown = true;
  block.lastblock = end == '*';
  block.next = block.lastblock ? star : p + 11 + snrlength;
  return block;
}

// signalblock for a block readcommonblock read: its numbers have two or
// three digits and its position is known, so that only the position's range
// is left to check.
inline SignalBlock commonsignalblock(const SatEntry &entry) {
  const bool incell = (entry.elevation <= 90) & (entry.azimuth <= 359);
  SignalBlock block;
  block.prn = static_cast<std::uint16_t>(entry.prn);
  block.azimuth = static_cast<std::uint16_t>(incell ? entry.azimuth : 0);
  block.elevation = static_cast<std::uint8_t>(incell ? entry.elevation : SignalBlock::kNoCell);
  block.snr = static_cast<std::uint8_t>(entry.snr);
  [[maybe_unused]] const SignalBlock checked = signalblock(entry);
  assert(block.prn == checked.prn && block.azimuth == checked.azimuth && block.elevation == checked.elevation &&
         block.snr == checked.snr);
  return block;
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

int parsegsv(SkyState &sky, std::string_view s, std::size_t starindex) { return parsegsv(sky, s, starindex, nullptr); }

int parsegsv(SkyState &sky, std::string_view s, std::size_t starindex, GsvReading *reading) {
  assert(starindex == s.find('*'));
  if (reading != nullptr) {
    reading->whole = false;
    reading->count = 0;
    reading->signal = {};
  }
  if (starindex == std::string_view::npos) return 0;
  const int star = static_cast<int>(starindex) + 1;

  const char messagedigit = charat(s, 10);
  if (messagedigit < '0' || messagedigit > '9') return 0;
  const int message = messagedigit - '0';
  if (reading != nullptr) {
    reading->talker = {charat(s, 2), charat(s, 3)};
    reading->message = message;
  }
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
    if (reading != nullptr) reading->whole = true;
    return 0;
  }
  if (!fieldvalue(inviewfield, s, 12, q - 1, sky.satsinview)) return 0;

  const std::int64_t base = baseindex(sky, message);
  std::int32_t blocks = 0;
  int reports = 0;
  int p = q + 1;
  bool lastblock = false;
  while (!lastblock) {
    BlockRead block = readcommonblock(s, p, star);
    assert(block.outcome == BlockOutcome::none || block == readblock(s, p, star));
    const bool common = block.outcome != BlockOutcome::none;
    if (!common) block = readblock(s, p, star);
    if (block.outcome == BlockOutcome::end) {
      if (reading != nullptr) reading->signal = substring(s, p, star - 1);
      break;
    }
    if (block.outcome == BlockOutcome::stop) return reports; // the reading stays not whole
    lastblock = block.lastblock;
    p = block.next;
    if (block.outcome == BlockOutcome::padding) continue;
    const SatEntry &entry = block.entry;

    ++blocks;
    if (reading != nullptr) {
      if (reading->count < GsvReading::kMaxBlocks)
        reading->blocks[static_cast<std::size_t>(reading->count)] =
            common ? commonsignalblock(entry) : signalblock(entry);
      ++reading->count;
    }
    const std::int64_t slot = base + blocks;
    if (slot <= kSatListEntries) sky.sat(static_cast<int>(slot)) = entry;

    if (!entry.positionknown) continue;
    if (!insidegrid(entry.elevation, entry.azimuth)) {
      sky.positionoutofrange = true;
      continue;
    }
    if (entry.prn >= 1 && entry.prn <= 32) {
      accumulate(sky, entry);
      ++reports;
    }
  }
  if (recordsblocks) sky.msgsatcount[static_cast<std::size_t>(message)] = blocks;
  if (reading != nullptr) {
    reading->whole = reading->count <= GsvReading::kMaxBlocks;
    if (!reading->whole) reading->count = 0;
  }
  return reports;
}

} // namespace zenitrax
