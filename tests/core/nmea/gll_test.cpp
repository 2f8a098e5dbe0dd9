#include <memory>

#include <gtest/gtest.h>

#include "core/nmea/gll.h"
#include "support/sentencetext.h"

namespace zenitrax {
namespace {

using testsupport::sentence;

TEST(Gll, ValidSentencesSetBothTexts) {
  struct Row {
    const char *body;
    const char *latitude;
    const char *longitude;
  };
  const Row rows[] = {
      {"GPGLL,4916.45,N,12311.12,W,225444,A", "N49\xB0 16.45'", "W123\xB0 11.12'"},
      {"GPGLL,4916.45,N,12311.12,W,225444,A,A", "N49\xB0 16.45'", "W123\xB0 11.12'"},
      {"GNGLL,4916.45,S,12311.12,E,,A", "S49\xB0 16.45'", "E123\xB0 11.12'"},
      {"GPGLL,4916.4567,N,00042.25,E,225444,A", "N49\xB0 16.4567'", "E000\xB0 42.25'"},
      {"GPGLL,4916.45678,N,00042.25,E,225444,A", "N49\xB0 16.4567'", "E000\xB0 42.25'"},
      {"GPGLL,49,N,123,E,225444,A", "N49\xB0 '", "E123\xB0 '"},
      {"GPGLL,4,N,1,E,225444,A", "N4\xB0 '", "E1\xB0 '"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.body);
    auto sky = std::make_unique<SkyState>();
    parsegll(*sky, sentence(row.body));
    EXPECT_EQ(sky->latitudetext, row.latitude);
    EXPECT_EQ(sky->longitudetext, row.longitude);
  }
}

TEST(Gll, FailedTestsLeaveBothTextsAlone) {
  const char *bodies[] = {
      "GPGLL,,,,,225444,V",                  // no fix yet
      "GPGLL,4916.45,N,12311.12,W,225444,V", // invalid data
      "GPGLL,4916.45,n,12311.12,W,225444,A", // lower-case hemisphere
      "GPGLL,4916.45,N,12311.12,X,225444,A",
      "GPGLL,4916.45,N,12311.12,W", // older form without time and status
      "GPGLL,4916.45,N,12311.12,W,225444",
      "GPGLL,49x6.45,N,12311.12,W,225444,A", // not digits
      "GPGLL,4916.4.,N,12311.12,W,225444,A", // two points in the minutes
      "GPGLL,4916.45,N,-2311.12,W,225444,A",
      "GPGLL,4916,45,N,12311.12,W,225444,A",
      "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
  };
  for (const char *body : bodies) {
    SCOPED_TRACE(body);
    auto sky = std::make_unique<SkyState>();
    sky->latitudetext = "old lat";
    sky->longitudetext = "old lon";
    parsegll(*sky, sentence(body));
    EXPECT_EQ(sky->latitudetext, "old lat");
    EXPECT_EQ(sky->longitudetext, "old lon");
  }
}

TEST(Gll, OnlyTheCharactersShownAreChecked) {
  // Minutes beyond the seventh character are not shown, so they are not tested.
  auto sky = std::make_unique<SkyState>();
  parsegll(*sky, sentence("GPGLL,4916.4567xyz,N,12311.12,W,225444,A"));
  EXPECT_EQ(sky->latitudetext, "N49\xB0 16.4567'");
}

} // namespace
} // namespace zenitrax
