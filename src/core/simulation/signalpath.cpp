#include "core/simulation/signalpath.h"

#include <cmath>

#include "core/sky/angles.h"

namespace zenitrax {
namespace {

constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1.0 / 298.257223563;
constexpr double kWgs84E2 = kWgs84F * (2.0 - kWgs84F);

} // namespace

EcefVector ecefof(double latitude, double longitude, double height) {
  const double lat = latitude * kDeg, lon = longitude * kDeg;
  const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * std::sin(lat) * std::sin(lat));
  return {(n + height) * std::cos(lat) * std::cos(lon), (n + height) * std::cos(lat) * std::sin(lon),
          (n * (1.0 - kWgs84E2) + height) * std::sin(lat)};
}

StationFrame stationframe(const EcefVector &position) {
  StationFrame frame;
  frame.position = position;
  const double p = std::hypot(position[0], position[1]);
  double lat = std::atan2(position[2], p * (1.0 - kWgs84E2));
  double n = kWgs84A;
  for (int i = 0; i < 10; ++i) {
    n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * std::sin(lat) * std::sin(lat));
    lat = std::atan2(position[2] + kWgs84E2 * n * std::sin(lat), p);
  }
  frame.latitude = lat;
  frame.longitude = std::atan2(position[1], position[0]);
  frame.height = p / std::cos(lat) - n;
  return frame;
}

SignalPath signalpath(const SimulatedSatellite &satellite, const StationFrame &station, double t) {
  SignalPath path;
  double travel = 0.075;
  EcefVector turned{};
  for (int i = 0; i < 4; ++i) {
    path.transmission = t - travel;
    const EcefVector at = satelliteposition(satellite, path.transmission);
    // The Earth-fixed frame of transmission, turned into that of reception.
    const double angle = kWgs84EarthRotation * travel;
    turned = {std::cos(angle) * at[0] + std::sin(angle) * at[1], -std::sin(angle) * at[0] + std::cos(angle) * at[1],
              at[2]};
    const double dx = turned[0] - station.position[0], dy = turned[1] - station.position[1],
                 dz = turned[2] - station.position[2];
    path.range = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double next = path.range / kLightSpeed;
    const bool settled = std::fabs(next - travel) < 1e-12;
    travel = next;
    if (settled) break;
  }
  path.transmission = t - travel;
  path.record = nearestrecord(satellite, path.transmission);
  const double dx = turned[0] - station.position[0], dy = turned[1] - station.position[1],
               dz = turned[2] - station.position[2];
  const double sl = std::sin(station.latitude), cl = std::cos(station.latitude);
  const double so = std::sin(station.longitude), co = std::cos(station.longitude);
  const double east = -so * dx + co * dy;
  const double north = -sl * co * dx - sl * so * dy + cl * dz;
  const double up = cl * co * dx + cl * so * dy + sl * dz;
  path.azimuth = std::atan2(east, north) / kDeg;
  if (path.azimuth < 0) path.azimuth += 360.0;
  path.elevation = std::atan2(up, std::hypot(east, north)) / kDeg;
  return path;
}

double ionosphericdelayl1(const StationFrame &station, double azimuth, double elevation, double t) {
  // The broadcast model in the units it is defined in: semicircles.
  const double e = elevation / 180.0;
  const double a = azimuth * kDeg;
  const double psi = 0.0137 / (e + 0.11) - 0.022;
  double phi = station.latitude / kPi + psi * std::cos(a);
  phi = std::fmax(-0.416, std::fmin(0.416, phi));
  const double lambda = station.longitude / kPi + psi * std::sin(a) / std::cos(phi * kPi);
  const double magnetic = phi + 0.064 * std::cos((lambda - 1.617) * kPi);
  double local = 43200.0 * lambda + t;
  local -= std::floor(local / 86400.0) * 86400.0;
  const double f = 1.0 + 16.0 * std::pow(0.53 - e, 3.0);
  double amplitude = 0.0, period = 0.0, power = 1.0;
  for (int n = 0; n < 4; ++n) {
    amplitude += kSimulatedIonosphere.alpha[n] * power;
    period += kSimulatedIonosphere.beta[n] * power;
    power *= magnetic;
  }
  amplitude = std::fmax(0.0, amplitude);
  period = std::fmax(72000.0, period);
  const double x = 2.0 * kPi * (local - 50400.0) / period;
  double delay = 5e-9;
  if (std::fabs(x) < 1.57) delay += amplitude * (1.0 - x * x / 2.0 + x * x * x * x / 24.0);
  return kLightSpeed * f * delay;
}

double troposphericdelay(const StationFrame &station, double elevation) {
  if (elevation <= 0.0) elevation = 0.1;
  const double h = std::fmax(0.0, station.height);
  const double pressure = 1013.25 * std::pow(1.0 - 2.2557e-5 * h, 5.2568); // [hPa]
  const double temperature = 15.0 - 6.5e-3 * h + 273.16;                   // [K]
  const double humidity = 0.7;
  const double vapour = 6.108 * humidity * std::exp((17.15 * temperature - 4684.0) / (temperature - 38.45)); // [hPa]
  const double zenith = kPi / 2.0 - elevation * kDeg;
  const double dry =
      0.0022768 * pressure / (1.0 - 0.00266 * std::cos(2.0 * station.latitude) - 0.00028 * h / 1e3) / std::cos(zenith);
  const double wet = 0.002277 * (1255.0 / temperature + 0.05) * vapour / std::cos(zenith);
  return dry + wet;
}

} // namespace zenitrax
