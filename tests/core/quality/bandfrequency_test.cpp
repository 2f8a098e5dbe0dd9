/*
 * Checks the carrier frequency given for a system, band and channel, and the order in which a
 * system's bands are taken. The first test compares bandfrequency with a fixed table, including
 * combinations that must give 0. The second walks kSystems and passes what bandorder lists back to
 * bandfrequency, so that the two cannot drift apart.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/quality/bandfrequency.h"

namespace zenitrax {
namespace {

TEST(BandFrequency, CarriersOfEachSystemsBands) {
  struct Case {
    GnssSystem system;
    char band;
    int channel;
    double megahertz; // 0: no such carrier
  };
  // GLONASS bands 1 and 2 move with the channel, by 0.5625 and 0.4375 MHz a step: 1602 - 7 *
  // 0.5625 = 1598.0625. Channels 7 and 99 give no carrier there, while band 3 has a fixed one and
  // gives it even with channel 99.
  const Case cases[] = {
      {GnssSystem::gps, '1', 0, 1575.42},        {GnssSystem::gps, '2', 0, 1227.60},
      {GnssSystem::gps, '5', 0, 1176.45},        {GnssSystem::gps, '7', 0, 0.0},
      {GnssSystem::glonass, '1', -7, 1598.0625}, {GnssSystem::glonass, '1', 0, 1602.0},
      {GnssSystem::glonass, '1', 6, 1605.375},   {GnssSystem::glonass, '2', -7, 1242.9375},
      {GnssSystem::glonass, '2', 6, 1248.625},   {GnssSystem::glonass, '1', 99, 0.0},
      {GnssSystem::glonass, '2', 7, 0.0},        {GnssSystem::glonass, '3', 99, 1202.025},
      {GnssSystem::glonass, '4', 0, 1600.995},   {GnssSystem::glonass, '6', 0, 1248.06},
      {GnssSystem::galileo, '1', 0, 1575.42},    {GnssSystem::galileo, '5', 0, 1176.45},
      {GnssSystem::galileo, '7', 0, 1207.14},    {GnssSystem::galileo, '8', 0, 1191.795},
      {GnssSystem::galileo, '6', 0, 1278.75},    {GnssSystem::galileo, '2', 0, 0.0},
      {GnssSystem::beidou, '2', 0, 1561.098},    {GnssSystem::beidou, '1', 0, 1575.42},
      {GnssSystem::beidou, '7', 0, 1207.14},     {GnssSystem::beidou, '6', 0, 1268.52},
      {GnssSystem::qzss, '6', 0, 1278.75},       {GnssSystem::navic, '9', 0, 2492.028},
      {GnssSystem::navic, '5', 0, 1176.45},      {GnssSystem::sbas, '5', 0, 1176.45},
      {GnssSystem::sbas, '2', 0, 0.0},           {GnssSystem::other, '1', 0, 0.0},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(row.system)) + " band " + row.band + " channel " +
                 std::to_string(row.channel));
    // The table is in megahertz and the function answers in hertz; the bound is 1 Hz.
    EXPECT_NEAR(bandfrequency(row.system, row.band, row.channel), row.megahertz * 1.0e6, 1.0);
  }
}

// Every band a system is ordered by has a carrier; BeiDou's B1I, which all
// its satellites send, comes before B1C.
TEST(BandFrequency, EveryOrderedBandHasACarrier) {
  for (const SystemRow &row : kSystems) {
    SCOPED_TRACE(std::string(row.name));
    // An empty order would let the loop below pass without a check.
    ASSERT_FALSE(bandorder(row.system).empty());
    // Channel 0 is a valid GLONASS channel, and a missing carrier would come back as 0, far below
    // this bound.
    for (const char band : bandorder(row.system)) EXPECT_GT(bandfrequency(row.system, band, 0), 1.0e9) << band;
  }
  EXPECT_EQ(bandorder(GnssSystem::beidou).front(), '2');
  EXPECT_EQ(bandorder(GnssSystem::gps).front(), '1');
}

} // namespace
} // namespace zenitrax
