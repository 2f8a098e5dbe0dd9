/*
 * Produces the NMEA text of an imagined receiver, one second at a time. Each second first moves
 * the receiver if it is driving, then works out which satellites stand above the horizon and how
 * strongly they arrive past the site's obstacles, and formats the sentences of the chosen receiver
 * type. Satellite places follow from the second counter alone, while noise, lost signals and
 * damaged characters come from one seeded generator. The order and number of its draws are
 * therefore part of the output: an added draw changes everything after it.
 */
#include "core/simulation/receiversim.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kEarthRadius = 6371.0;     // [km]
constexpr double kSiderealDay = 86164.0905; // [s]

} // namespace

// Circular orbits in evenly spread planes, with the satellites numbered across the planes in turn.
struct ReceiverSimulator::Constellation {
  int satellites;
  int planes;
  double inclination; // [deg]
  double radius;      // [km]
  double period;      // [s]
  // Applied by the single-band receiver only; the dual-band one lists whatever is above the mask.
  int maxlisted;      // the receiver lists at most this many
};

namespace {

using Constellation = ReceiverSimulator::Constellation;

constexpr Constellation kGps{30, 6, 55.0, 26560.0, 43082.0, 14};
constexpr Constellation kGlonass{24, 3, 64.8, 25510.0, 40544.0, 8};
constexpr Constellation kGalileo{24, 3, 56.0, 29600.0, 50680.0, 10};
constexpr Constellation kBeidou{24, 3, 55.0, 27906.0, 46380.0, 12};

// Here prn is the index within the constellation, counted from 0; the caller adds the system's
// first number when it reports the satellite.
struct Sighting {
  int prn;
  double elevation; // [deg]
  double azimuth;   // [deg]
};

// Topocentric elevation and azimuth of satellite `index` at time t.
// The dual-band receiver turns each system's planes and slots by its own
// offsets [deg], so that four systems do not start over the same points.
Sighting sight(const Constellation &c, const SiteGeometry &site, int index, double t, double planeturn = 0.0,
               double slotturn = 0.0) {
  // Index 7 of the 30 GPS satellites in 6 planes falls in plane 1, slot 1. With five to a plane
  // its node lies at 60 degrees and it starts at 72 + 15 = 87 degrees along the orbit, before the
  // turns are added.
  const int plane = index % c.planes;
  const int slot = index / c.planes;
  const int perplane = (c.satellites + c.planes - 1) / c.planes;
  const double raan = (360.0 / c.planes * plane + planeturn) * kDeg;
  const double u0 = (360.0 / perplane * slot + 15.0 * plane + slotturn) * kDeg;
  const double u = u0 + 2 * kPi * t / c.period;
  const double inc = c.inclination * kDeg;
  const double sx = c.radius * (std::cos(raan) * std::cos(u) - std::sin(raan) * std::sin(u) * std::cos(inc));
  const double sy = c.radius * (std::sin(raan) * std::cos(u) + std::cos(raan) * std::sin(u) * std::cos(inc));
  const double sz = c.radius * std::sin(u) * std::sin(inc);

  const double lat = site.latitude * kDeg;
  // The site turns with the Earth at the sidereal rate in the same non-rotating frame as the
  // satellites; at t = 0 the Greenwich meridian lies on the x axis.
  const double theta = site.longitude * kDeg + 2 * kPi * t / kSiderealDay;
  const double ox = kEarthRadius * std::cos(lat) * std::cos(theta);
  const double oy = kEarthRadius * std::cos(lat) * std::sin(theta);
  const double oz = kEarthRadius * std::sin(lat);
  const double dx = sx - ox, dy = sy - oy, dz = sz - oz;
  // The line of sight is split into east, north and up at the site. Taking atan2 of east over
  // north then counts azimuth clockwise from north, and a satellite below the horizon gets a
  // negative elevation.
  const double east = -std::sin(theta) * dx + std::cos(theta) * dy;
  const double north =
      -std::sin(lat) * std::cos(theta) * dx - std::sin(lat) * std::sin(theta) * dy + std::cos(lat) * dz;
  const double up = std::cos(lat) * std::cos(theta) * dx + std::cos(lat) * std::sin(theta) * dy + std::sin(lat) * dz;
  double azimuth = std::atan2(east, north) / kDeg;
  if (azimuth < 0) azimuth += 360.0;
  return {index, std::atan2(up, std::hypot(east, north)) / kDeg, azimuth};
}

// Looks at the low four bits only, so a caller may pass a whole byte: 0x4F gives F, and shifted
// right by four it gives 4.
int hexdigit(int value) { return "0123456789ABCDEF"[value & 15]; }

// "ddmm.mmmm" (latitude, degreedigits 2) or "dddmm.mmmm" (longitude, 3) of
// |degrees|, minutes rounded to `decimals` places and never shown as 60.
std::string nmeaangle(double degrees, int degreedigits, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  // Rounds once, in the smallest unit shown, and splits afterwards, so a carry reaches the
  // degrees. With 4 decimals 11.99999999 degrees becomes 7200000 units and prints as 1200.0000,
  // not 1160.0000. The sign is dropped here; positiontext turns it into a hemisphere letter.
  const long long total = std::llround(std::fabs(degrees) * 60.0 * static_cast<double>(scale));
  const long long perdegree = 60 * scale;
  char text[96]; // room for any three numbers the compiler can imagine
  std::snprintf(text, sizeof text, "%0*lld%02lld.%0*lld", degreedigits, total / perdegree, total % perdegree / scale,
                decimals, total % scale);
  return text;
}

struct PositionText {
  std::string latitude;  // ddmm.mmmm
  std::string longitude; // dddmm.mmmm
  char north = 'N';      // or 'S'
  char east = 'E';       // or 'W'
};

// Zero counts as north and east.
PositionText positiontext(double latitude, double longitude, int decimals) {
  return {nmeaangle(latitude, 2, decimals), nmeaangle(longitude, 3, decimals), latitude < 0 ? 'S' : 'N',
          longitude < 0 ? 'W' : 'E'};
}

// A knot is 1852 m per hour, so 12 m/s is about 23.3 knots.
constexpr double kKnotsPerMetrePerSecond = 3600.0 / 1852.0;

} // namespace

// Negative hours become zero, and the length is rounded to whole seconds. The position starts at
// the site even for a moving receiver.
ReceiverSimulator::ReceiverSimulator(const SimulationOptions &options)
    : totalseconds_(static_cast<long long>(std::llround(std::max(0.0, options.hours) * 3600.0))), state_(options.seed),
      site_(options.site), receiver_(options.receiver), mask_(options.elevationmask), moving_(options.moving),
      latitude_(sitegeometry(options.site).latitude), longitude_(sitegeometry(options.site).longitude) {}

// Names must match exactly; for an unknown one the caller's value is left as it was.
bool simulatedreceivernamed(std::string_view name, SimulatedReceiver &receiver) {
  if (name == "single") receiver = SimulatedReceiver::single;
  else if (name == "dual") receiver = SimulatedReceiver::dual;
  else return false;
  return true;
}

// Each call moves the state on by a fixed amount and mixes a copy, so the result depends only on
// the seed and the number of calls before it. The arithmetic relies on unsigned 64-bit wraparound.
std::uint64_t ReceiverSimulator::random() {
  // splitmix64: a fixed sequence on every platform, unlike std distributions.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result lies in 0 up to but not
// including 1. The index calculation in appendsentence depends on 1 never occurring.
double ReceiverSimulator::uniform() { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// Frames a body, given without its dollar sign and star, with the XOR of its characters as two hex
// digits. Every sentence costs one random draw, a damaged one two.
void ReceiverSimulator::appendsentence(std::string &out, const std::string &body) {
  unsigned char sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  std::string sentence;
  sentence.reserve(body.size() + 4);
  sentence += '$';
  sentence += body;
  sentence += '*';
  sentence += static_cast<char>(hexdigit(sum >> 4));
  sentence += static_cast<char>(hexdigit(sum));
  // Now and then a character is damaged on the line.
  if (uniform() < 0.002) {
    // The index runs from 1 to the last character, so the leading dollar sign survives and a
    // reader can still find the sentence.
    const std::size_t at = 1 + static_cast<std::size_t>(uniform() * static_cast<double>(sentence.size() - 1));
    // A 7 turns into 1 and anything else into 7, so the character really changes. The checksum was
    // computed before, so the sentence fails its check.
    sentence[at] = sentence[at] == '7' ? '1' : '7';
  }
  out += sentence;
  out += "\r\n";
}

// On a moving receiver the obstacles turn with the vehicle: azimuth 10 at heading 350 looks at 20
// on the skyline. Adding 720 keeps the argument of fmod positive.
double ReceiverSimulator::siteazimuth(double azimuth) const {
  if (!moving_) return azimuth;
  const double turned = std::fmod(azimuth - heading_ + 720.0, 360.0);
  return turned >= 360.0 ? 0.0 : turned;
}

// Returns a strength in dB-Hz, or 0 for a signal that is not tracked. At 30 degrees elevation L1
// starts from 38.5, give or take 3, before obstacles take their share. The number of random draws
// depends on the path taken.
double ReceiverSimulator::signalstrength(double elevation, double azimuth, bool l5) {
  // L5 is sent with more power than L1 C/A and reaches the antenna stronger.
  double snr = 27.0 + 23.0 * std::sin(elevation * kDeg) + (uniform() - 0.5) * 6.0 + (l5 ? 2.0 : 0.0);
  const double skyline = siteazimuth(azimuth);
  const double blocked = blockedbelowat(site_, skyline);
  // With an obstacle up to 20 degrees, a satellite below 18 is hidden and one between 18 and 20 is
  // only weakened.
  if (elevation < blocked - 2.0) snr = 0.0;              // hidden
  else if (elevation < blocked) snr -= l5 ? 12.0 : 14.0; // diffracted at the edge
  const double treetop = treetopat(site_, skyline);
  if (elevation < treetop) {
    if (hasfoliage(site_) || receiver_ == SimulatedReceiver::dual) {
      // Deeper into the crown more leaves and branches lie on the path; the
      // longer wavelength of L5 passes them better and holds lock longer.
      const double depth = std::clamp((treetop - elevation) / 6.0, 0.35, 1.0);
      // Three degrees below the treetop the depth is 0.5, which costs L1 between 3.5 and 7 dB and
      // L5 between 2.1 and 4.2. The chance of losing lock is then 20 percent on L1 and 9 on L5.
      // From 6 degrees down the depth stays at 1.
      snr -= (l5 ? 0.6 : 1.0) * depth * (7.0 + uniform() * 7.0);
      if (uniform() < (l5 ? 0.18 : 0.4) * depth) snr = 0.0; // lock lost
    } else {
      snr -= 8.0 + uniform() * 6.0; // trees weaken signals without hiding them
    }
  }
  // Also catches a hidden signal that the trees have pushed below zero, so no negative strength
  // leaves this method. Even a good signal drops out 2 percent of the time.
  if (snr < 12.0 || uniform() < 0.02) snr = 0.0; // not tracked: empty field
  return snr;
}

void ReceiverSimulator::move() {
  if (!moving_) return;
  constexpr double kMetresPerDegree = kEarthRadius * 1000.0 * kDeg;
  // The heading formula below swings by up to 115 degrees around 450, which is east plus a full
  // turn, so the argument of fmod stays positive and the heading lies in 0 to 360.
  const double t = static_cast<double>(second_);
  // A town drive: turns every few minutes, speed between 8 and 16 m/s.
  heading_ = std::fmod(450.0 + 80.0 * std::sin(2 * kPi * t / 600.0) + 35.0 * std::sin(2 * kPi * t / 137.0), 360.0);
  speed_ = 12.0 + 4.0 * std::sin(2 * kPi * t / 300.0);
  // The first second needs a heading and speed for its sentences, but is still reported at the
  // starting point.
  if (second_ == 0) return;
  // One call stands for one second, so the speed is also the distance in metres. A degree of
  // longitude shrinks with the cosine of the latitude, hence the extra divisor in the next line.
  latitude_ += speed_ * std::cos(heading_ * kDeg) / kMetresPerDegree;
  longitude_ += speed_ * std::sin(heading_ * kDeg) / (kMetresPerDegree * std::cos(latitude_ * kDeg));
}

void ReceiverSimulator::appendgsv(std::string &out, const char *talker, int firstprn, const Constellation &c) {
  const double t = static_cast<double>(second_);
  const SiteGeometry site = sitegeometry(site_);
  std::vector<Sighting> visible;
  for (int i = 0; i < c.satellites; ++i) {
    Sighting s = sight(c, site, i, t);
    // A negative mask does not bring in satellites below the horizon.
    if (s.elevation >= std::max(0.0, mask_)) visible.push_back(s);
  }
  // Sorting by elevation first makes the cut to maxlisted drop the lowest satellites; the second
  // sort puts the rest back in number order.
  std::sort(visible.begin(), visible.end(),
            [](const Sighting &a, const Sighting &b) { return a.elevation > b.elevation; });
  if (static_cast<int>(visible.size()) > c.maxlisted) visible.resize(static_cast<std::size_t>(c.maxlisted));
  std::sort(visible.begin(), visible.end(), [](const Sighting &a, const Sighting &b) { return a.prn < b.prn; });

  const int total = static_cast<int>(visible.size());
  // Four satellites to a sentence, rounded up: 11 need three. With none in view one sentence still
  // goes out, reporting 00.
  const int messages = std::max(1, (total + 3) / 4);
  for (int m = 1; m <= messages; ++m) {
    char head[48];
    std::snprintf(head, sizeof head, "%sGSV,%d,%d,%02d", talker, messages, m, total);
    std::string body = head;
    for (int k = (m - 1) * 4; k < std::min(total, m * 4); ++k) {
      const Sighting &s = visible[static_cast<std::size_t>(k)];
      const int elevation = static_cast<int>(std::lround(s.elevation));
      // An azimuth of 359.7 rounds to 360, which the remainder turns into 0.
      const int azimuth = static_cast<int>(std::lround(s.azimuth)) % 360;
      const double snr = signalstrength(s.elevation, s.azimuth, false);
      char block[40];
      // A satellite that is in view but not tracked keeps its place in the list, with the strength
      // field empty.
      if (snr > 0.0)
        std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", firstprn + s.prn, elevation, azimuth,
                      static_cast<int>(snr));
      else std::snprintf(block, sizeof block, ",%02d,%02d,%03d,", firstprn + s.prn, elevation, azimuth);
      body += block;
    }
    appendsentence(out, body);
  }
}

// The counter moves on last, because the movement, the clock and the satellite places all read it
// as the current second. Past the end nothing is appended.
void ReceiverSimulator::nextsecond(std::string &out) {
  if (done()) return;
  move();
  if (receiver_ == SimulatedReceiver::dual) nextdualsecond(out);
  else nextsinglesecond(out);
  ++second_;
}

void ReceiverSimulator::nextsinglesecond(std::string &out) {
  const long long daytime = second_ % 86400;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02lld%02lld%02lld.00", daytime / 3600, daytime / 60 % 60, daytime % 60);
  // Second 0 falls on day 16 of the month. The remainder keeps the day within 1 to 28, and the
  // month and year are fixed text.
  const long long day = 15 + second_ / 86400;
  char date[32];
  std::snprintf(date, sizeof date, "%02lld0126", day % 28 + 1);
  // The fix wanders by a few millimetres of arc.
  const double latitudejitter = uniform();
  // Both jitters are drawn before the branch, so the random sequence is the same whichever way the
  // position is written.
  const double longitudejitter = uniform();
  PositionText position;
  if (!moving_ && (site_ == SimulatedSite::rooftop || site_ == SimulatedSite::harbour)) {
    const bool harbour = site_ == SimulatedSite::harbour;
    char text[32];
    // The jitter picks one of 20 last-digit values, here 0380 to 0399. The other branch spreads
    // over the same 0.002 minutes.
    std::snprintf(text, sizeof text, harbour ? "3352.%04d" : "4807.%04d", 380 + static_cast<int>(latitudejitter * 20));
    position.latitude = text;
    std::snprintf(text, sizeof text, harbour ? "15112.%04d" : "01131.%04d", 5 + static_cast<int>(longitudejitter * 20));
    position.longitude = text;
    position.north = harbour ? 'S' : 'N';
  } else {
    position = positiontext(latitude_ + latitudejitter * 0.002 / 60.0, longitude_ + longitudejitter * 0.002 / 60.0, 4);
  }
  const char *latitude = position.latitude.c_str();
  const char *longitude = position.longitude.c_str();
  const char hemisphere = position.north;
  const char east = position.east;
  // Holds two RMC fields, speed and course. A still receiver has no course, so its comma is
  // followed by nothing.
  char motion[48] = "0.02,";
  if (moving_) std::snprintf(motion, sizeof motion, "%.2f,%.1f", speed_ * kKnotsPerMetrePerSecond, heading_);

  char line[160];
  std::snprintf(line, sizeof line, "GPGGA,%s,%s,%c,%s,%c,1,09,0.9,545.4,M,46.9,M,,", clock, latitude, hemisphere,
                longitude, east);
  appendsentence(out, line);
  // A fixed list, not taken from the satellites in view. Nine numbers and three empty fields fill
  // the twelve places, in step with the 09 in GGA.
  appendsentence(out, "GPGSA,A,3,02,05,07,09,12,15,20,24,29,,,,1.8,0.9,1.5");
  std::snprintf(line, sizeof line, "GPRMC,%s,A,%s,%c,%s,%c,%s,%s,,,A", clock, latitude, hemisphere, longitude, east,
                motion, date);
  appendsentence(out, line);
  std::snprintf(line, sizeof line, "GPGLL,%s,%c,%s,%c,%s,A,A", latitude, hemisphere, longitude, east, clock);
  appendsentence(out, line);
  appendgsv(out, "GP", 1, kGps);
  appendgsv(out, "GL", 65, kGlonass);
  // Galileo reports its satellites as numbers 1 to 36 under its own talker,
  // so they reach the grids beside GPS.
  if (site_ == SimulatedSite::harbour) appendgsv(out, "GA", 1, kGalileo);
}

namespace {

// One system of the dual-band receiver: its talker, the numbers its satellites
// take in NMEA 4.11 (they collide: Galileo and BeiDou reuse GPS's 1 to 32),
// its NMEA system ID for GSA, and the signal IDs of its two bands (0 where it
// has no second band).
struct DualSystem {
  const char *talker;
  // Points at the constants shared with the single-band receiver; only the turns below differ.
  const ReceiverSimulator::Constellation *orbits;
  int firstnumber;
  int systemid;
  int l1signal;     // GPS 1 L1 C/A, GLONASS 1 G1 C/A, Galileo 7 E1, BeiDou 1 B1I
  int l5signal;     // GPS 8 L5-Q, Galileo 1 E5a, BeiDou 5 B2a
  int l5every;      // of every 5 satellites, this many send the second band
  double planeturn; // [deg]
  double slotturn;  // [deg]
};

// GLONASS sends nothing in the L5 band, so an L1/L5 receiver tracks it on one.
constexpr DualSystem kDualSystems[] = {
    {"GP", &kGps, 1, 1, 1, 8, 3, 0.0, 0.0},
    {"GL", &kGlonass, 65, 2, 1, 0, 0, 25.0, 40.0},
    {"GA", &kGalileo, 1, 3, 7, 1, 5, 50.0, 95.0},
    {"GB", &kBeidou, 19, 4, 1, 5, 5, 75.0, 150.0},
};

// The difference between 0 and -1 in l5 decides the listing: 0 appears in the second band's GSV
// with an empty strength, -1 is left out of it.
struct DualSighting {
  int number;
  int elevation; // [deg], as reported
  int azimuth;   // [deg]
  int l1;        // [dB-Hz], 0 not tracked
  int l5;        // [dB-Hz], 0 not tracked, -1 no such signal
};

} // namespace

// Draws all strengths before writing the first sentence, because GGA, GSA and GSV must agree on
// which satellites are tracked this second.
void ReceiverSimulator::nextdualsecond(std::string &out) {
  const long long daytime = second_ % 86400;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02lld%02lld%02lld.00", daytime / 3600, daytime / 60 % 60, daytime % 60);
  const long long day = 15 + second_ / 86400;
  const int dayofmonth = static_cast<int>(day % 28 + 1);

  const double t = static_cast<double>(second_);
  const SiteGeometry site = sitegeometry(site_);
  std::vector<DualSighting> sightings[std::size(kDualSystems)];
  for (std::size_t k = 0; k < std::size(kDualSystems); ++k) {
    const DualSystem &system = kDualSystems[k];
    for (int i = 0; i < system.orbits->satellites; ++i) {
      const Sighting s = sight(*system.orbits, site, i, t, system.planeturn, system.slotturn);
      if (s.elevation < std::max(0.0, mask_)) continue;
      DualSighting d{system.firstnumber + i, static_cast<int>(std::lround(s.elevation)),
                     static_cast<int>(std::lround(s.azimuth)) % 360, 0, -1};
      d.l1 = static_cast<int>(signalstrength(s.elevation, s.azimuth, false));
      // For GPS, with 3 in 5, indices 0, 1, 2, 5, 6, 7 and so on send the second band, 18 of the
      // 30. The rest keep -1.
      if (system.l5signal != 0 && i % 5 < system.l5every)
        d.l5 = static_cast<int>(signalstrength(s.elevation, s.azimuth, true));
      sightings[k].push_back(d);
    }
  }

  const double jitter = (uniform() - 0.5) * 2e-7; // [deg], a centimetre or so
  // Five decimals of a minute are steps of about 1.9 cm, so the jitter changes the last digit by
  // one at most.
  const PositionText position = positiontext(latitude_ + jitter, longitude_ - jitter, 5);
  const char *latitude = position.latitude.c_str();
  const char *longitude = position.longitude.c_str();
  const double knots = speed_ * kKnotsPerMetrePerSecond;
  char course[16] = "";
  if (moving_) std::snprintf(course, sizeof course, "%.1f", heading_);
  int used = 0;
  for (const auto &system : sightings)
    for (const DualSighting &d : system) used += d.l1 > 0 ? 1 : 0;

  char line[200];
  std::snprintf(line, sizeof line, "GNRMC,%s,A,%s,%c,%s,%c,%.3f,%s,%02d0126,,,A,V", clock, latitude, position.north,
                longitude, position.east, moving_ ? knots : 0.012, course, dayofmonth);
  appendsentence(out, line);
  // The fixed values for a still receiver agree: 0.012 knots is about 0.022 km/h.
  std::snprintf(line, sizeof line, "GNVTG,%s,T,,M,%.3f,N,%.3f,K,A", course, moving_ ? knots : 0.012,
                moving_ ? speed_ * 3.6 : 0.022);
  appendsentence(out, line);
  std::snprintf(line, sizeof line, "GNGGA,%s,%s,%c,%s,%c,1,%02d,0.64,545.4,M,46.9,M,,", clock, latitude, position.north,
                longitude, position.east, std::min(used, 12));
  appendsentence(out, line);
  for (std::size_t k = 0; k < std::size(kDualSystems); ++k) {
    std::string body = "GNGSA,A,3";
    int listed = 0;
    for (const DualSighting &d : sightings[k])
      if (d.l1 > 0 && listed < 12) {
        char number[8];
        std::snprintf(number, sizeof number, ",%02d", d.number);
        body += number;
        ++listed;
      }
    // Carries on from the count above until twelve places are filled: seven satellites are
    // followed by five bare commas. The system ID after the dilution values tells readers whose
    // numbers these are, since the systems overlap.
    for (; listed < 12; ++listed) body += ',';
    body += ",1.05,0.64,0.83,";
    body += std::to_string(kDualSystems[k].systemid);
    appendsentence(out, body);
  }
  for (std::size_t k = 0; k < std::size(kDualSystems); ++k) {
    const DualSystem &system = kDualSystems[k];
    for (const bool l5 : {false, true}) {
      if (l5 && system.l5signal == 0) continue;
      std::vector<const DualSighting *> listed;
      // The first band lists every sighting, the second only satellites that send it. The pointers
      // stay valid because sightings no longer changes.
      for (const DualSighting &d : sightings[k])
        if (!l5 || d.l5 >= 0) listed.push_back(&d);
      const int total = static_cast<int>(listed.size());
      // A system with nothing in view still reports one sentence with 00 for each of its bands.
      const int messages = std::max(1, (total + 3) / 4);
      for (int m = 1; m <= messages; ++m) {
        char head[48];
        std::snprintf(head, sizeof head, "%sGSV,%d,%d,%02d", system.talker, messages, m, total);
        std::string body = head;
        for (int j = (m - 1) * 4; j < std::min(total, m * 4); ++j) {
          const DualSighting &d = *listed[static_cast<std::size_t>(j)];
          const int snr = l5 ? d.l5 : d.l1;
          char block[40];
          if (snr > 0)
            std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", d.number, d.elevation, d.azimuth, snr);
          else std::snprintf(block, sizeof block, ",%02d,%02d,%03d,", d.number, d.elevation, d.azimuth);
          body += block;
        }
        // NMEA 4.11 closes every GSV with the signal it reports.
        body += ',';
        body += static_cast<char>(hexdigit(l5 ? system.l5signal : system.l1signal));
        appendsentence(out, body);
      }
    }
  }
  std::snprintf(line, sizeof line, "GNGLL,%s,%c,%s,%c,%s,A,A", latitude, position.north, longitude, position.east,
                clock);
  appendsentence(out, line);
  std::snprintf(line, sizeof line, "GNZDA,%s,%02d,01,2026,00,00", clock, dayofmonth);
  appendsentence(out, line);
}

std::string simulatelog(const SimulationOptions &options) {
  ReceiverSimulator simulator(options);
  std::string out;
  // An estimate to avoid repeated reallocation; the string still grows if a second needs more.
  out.reserve(static_cast<std::size_t>(simulator.totalseconds()) * 1100);
  while (!simulator.done()) simulator.nextsecond(out);
  return out;
}

} // namespace zenitrax
